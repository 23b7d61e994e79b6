/*
 * Moves and resizes another client's window over an X connection that the object holds from open()
 * until its destruction.
 */
#include "WindowMover.h"

#include <X11/Xlib.h>

namespace E2e {

std::unique_ptr<WindowMover> WindowMover::open(const QString &displayName, QString *error)
{
    Display *display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display) {
        *error = QStringLiteral("cannot open display %1").arg(displayName);
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<WindowMover>(new WindowMover(display));
}

WindowMover::WindowMover(Display *display)
    : m_display(display)
{
}

WindowMover::~WindowMover()
{
    XCloseDisplay(m_display);
}

void WindowMover::place(WindowId window, const QRect &rect)
{
    XMoveResizeWindow(
        m_display, window, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
    // Flushes the request and waits for the server to process it; a window manager may still apply
    // it later or differently.
    XSync(m_display, False);
}

} // namespace E2e
