#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Wayland {

// A headless weston with a runtime directory of its own, rendering with pixman so that its
// screenshooter has pixels to give; stopped with its owner.
class WestonCompositor {
public:
    static QString program();
    static std::unique_ptr<WestonCompositor> start(QString *error);
    ~WestonCompositor();
    WestonCompositor(const WestonCompositor &) = delete;
    WestonCompositor &operator=(const WestonCompositor &) = delete;

    // XDG_RUNTIME_DIR and WAYLAND_DISPLAY for its clients.
    QString runtimeDirectory() const { return m_runtime.path(); }
    QString socketName() const { return QStringLiteral("project1-test"); }
    QProcessEnvironment clientEnvironment() const;

    // The whole output as weston-screenshooter saves it; null when it cannot.
    QImage screenshot(QString *error) const;
    QString log() const;

private:
    WestonCompositor() = default;

    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    QProcess m_process;
};

} // namespace Wayland
