#pragma once

#include "Compositor.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace Wayland {

enum class Decorations { ServerSide, ClientSide };

// A headless sway with one 1024 x 768 output and a seat, rendering with pixman, on a runtime
// directory of its own; stopped with its owner. It places the window "Form1" floating at a known
// point: with server-side decorations it draws none around it, with client-side ones Qt draws
// its own.
class SwayCompositor : public Compositor {
public:
    static QString program();
    static std::unique_ptr<SwayCompositor> start(Decorations decorations, QString *error);
    ~SwayCompositor() override;
    SwayCompositor(const SwayCompositor &) = delete;
    SwayCompositor &operator=(const SwayCompositor &) = delete;

    static constexpr QSize screenSize {1024, 768};
    // Where the window's surface goes on the output.
    static constexpr QPoint windowPlace {100, 100};

    QString name() const override { return QStringLiteral("sway"); }
    QSize outputSize() const override { return screenSize; }
    bool drawsTitleBar() const override { return m_decorations == Decorations::ServerSide; }
    QString socketPath() const override { return m_socketPath; }
    QProcessEnvironment clientEnvironment(const QString &runtimeDirectory) const override;
    QRect windowRect(qint64 pid, QSize surfaceSize) override;
    // Once the window rule has moved the window to windowPlace.
    bool isPlaced(const QRect &rect) const override { return rect.topLeft() == windowPlace; }
    // Through grim.
    QImage grab(const QRect &rect, QString *error = nullptr) override;
    std::unique_ptr<InputDevices> connectInput(QString *error) override;
    bool resizeWindow(qint64 pid, QSize size) override;
    void focus(qint64 pid) override;
    void close(qint64 pid) override;
    // Runs an IPC message through swaymsg (`-t type`, then the payload) and returns its reply.
    QByteArray message(const QString &type, const QString &payload = {}) const;
    QString log() const override;

private:
    SwayCompositor() = default;

    QTemporaryDir m_base;
    QString m_runtimeDirectory;
    QString m_socketPath;
    QString m_ipcPath;
    QProcess m_process;
    Decorations m_decorations = Decorations::ServerSide;
};

} // namespace Wayland
