/*
 * Acts on a window through Xlib, over a connection that open() makes and the destructor closes.
 * Each action ends in XSync, so the server has processed the request when the method returns; a
 * window manager's response to it may still be to come.
 */
#include "OtherClient.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace E2e {

std::unique_ptr<OtherClient> OtherClient::open(const QString &displayName, QString *error)
{
    Display *display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display) {
        *error = QStringLiteral("cannot open display %1").arg(displayName);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<OtherClient>(new OtherClient(display));
}

OtherClient::OtherClient(Display *display)
    : m_display(display)
{
}

OtherClient::~OtherClient()
{
    XCloseDisplay(m_display);
}

void OtherClient::place(WindowId window, const QRect &rect)
{
    XMoveResizeWindow(
        m_display, window, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
    XSync(m_display, False);
}

void OtherClient::unmap(WindowId window)
{
    XUnmapWindow(m_display, window);
    XSync(m_display, False);
}

void OtherClient::map(WindowId window)
{
    XMapWindow(m_display, window);
    XSync(m_display, False);
}

void OtherClient::minimise(WindowId window)
{
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    XSync(m_display, False);
}

void OtherClient::restore(WindowId window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager or taskbar: the manager does as it is told
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root window with these masks, the message reaches the window manager, which
    // selects substructure redirection there, and not the program that owns the window.
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

} // namespace E2e
