#pragma once

#include "WindowManager.h"
#include "XDisplay.h"
#include "XvfbServer.h"

#include <QSize>

#include <memory>
#include <optional>

namespace E2e {

struct DesktopOptions {
    int dotsPerInch = 96;
    QSize screenSize {1024, 768};
    std::optional<WindowManagerKind> windowManager {};
    // A drag of the title bar moves the window (openbox is otherwise given no mouse bindings).
    bool titleBarMoves = false;
};

// A private X server with the harness's connection to it and, if asked for, a window manager.
class Desktop {
public:
    static std::unique_ptr<Desktop> start(const DesktopOptions &options, QString *error);
    ~Desktop();

    QString displayName() const { return m_server->displayName(); }
    XDisplay &display() const { return *m_display; }

private:
    Desktop() = default;

    // Declared in start-up order, so that they stop in reverse.
    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<WindowManager> m_windowManager;
};

} // namespace E2e
