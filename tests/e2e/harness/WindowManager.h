#pragma once

#include "PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace E2e {

class XDisplay;

// The window managers the suites run the program under. All but twm follow EWMH, and tell a client
// its frame before they map it.
enum class WindowManagerKind { Openbox, Xfwm4, IceWM, Metacity, Twm };

// A real window manager with a small configuration of its own (one desktop, no panels, no
// compositing, no animation) and, where it wants one, a private D-Bus session bus; stopped with its
// owner.
class WindowManager {
public:
    static QString name(WindowManagerKind kind);

    // Returns once the manager frames new windows.
    // With titleBarMoves, a drag of the title bar moves the window, under every manager.
    static std::unique_ptr<WindowManager> start(WindowManagerKind kind, const QString &displayName,
        XDisplay &display, QString *error, bool titleBarMoves = false);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    WindowManager() = default;
    bool startBus(QProcessEnvironment &environment, QString *error);

    QTemporaryDir m_home;
    // Declared in start-up order, so that they stop in reverse.
    std::unique_ptr<PrivateBus> m_bus;
    QProcess m_process;
};

} // namespace E2e
