/*
 * Starts the X server, then the connection to it, then a window manager if asked for; each needs
 * the one before. When one fails the result is null, and what had started goes with the half-built
 * desktop.
 */
#include "Desktop.h"

namespace E2e {

std::unique_ptr<Desktop> Desktop::start(const DesktopOptions &options, QString *error)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Desktop> desktop(new Desktop);
    desktop->m_server = XvfbServer::start(
        {.dotsPerInch = options.dotsPerInch, .screenSize = options.screenSize}, error);
    if (!desktop->m_server)
        return nullptr;
    desktop->m_display = XDisplay::open(desktop->m_server->displayName(), error);
    if (!desktop->m_display)
        return nullptr;
    if (options.windowManager) {
        desktop->m_windowManager = WindowManager::start(*options.windowManager,
            desktop->displayName(), *desktop->m_display, error, options.titleBarMoves);
        if (!desktop->m_windowManager)
            return nullptr;
    }
    return desktop;
}

Desktop::~Desktop() = default;

} // namespace E2e
