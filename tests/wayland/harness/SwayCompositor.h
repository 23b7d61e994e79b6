#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Wayland {

enum class Decorations { ServerSide, ClientSide };

// A headless sway with one 1024 x 768 output and a seat, rendering with pixman, on a runtime
// directory of its own; stopped with its owner. It places the window "Form1" floating at a known
// point: with server-side decorations it draws none around it, with client-side ones Qt draws
// its own.
class SwayCompositor {
public:
    static QString program();
    static std::unique_ptr<SwayCompositor> start(Decorations decorations, QString *error);
    ~SwayCompositor();
    SwayCompositor(const SwayCompositor &) = delete;
    SwayCompositor &operator=(const SwayCompositor &) = delete;

    static constexpr QSize outputSize {1024, 768};
    // Where the window's surface goes on the output.
    static constexpr QPoint windowPlace {100, 100};

    // An absolute path, which libwayland takes as it stands in WAYLAND_DISPLAY.
    QString socketPath() const { return m_socketPath; }
    // For a client: the compositor's socket and a private runtime directory of the client's own.
    QProcessEnvironment clientEnvironment(const QString &runtimeDirectory) const;

    // The output's pixels inside the rectangle, as RGB32; null when grim fails.
    QImage grab(const QRect &rect, QString *error = nullptr) const;
    // Runs an IPC message through swaymsg (`-t type`, then the payload) and returns its reply.
    QByteArray message(const QString &type, const QString &payload = {}) const;
    QString log() const;

private:
    SwayCompositor() = default;

    QTemporaryDir m_base;
    QString m_runtimeDirectory;
    QString m_socketPath;
    QString m_ipcPath;
    QProcess m_process;
};

} // namespace Wayland
