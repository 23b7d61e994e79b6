/*
 * Carries out the shared scroll cases on an X display. Box points become screen points through the
 * program, pointer actions go through the session's pointer, and keys, focus and mapping go
 * straight to the display. Those last ones bypass the pointer, so each is followed by the
 * program's settle before the case goes on.
 */
#include "XDesk.h"

#include "Wait.h"

#include <X11/keysym.h>

namespace E2e {

namespace {

unsigned long keysymOf(Key key)
{
    switch (key) {
    case Key::Down:
        return XK_Down;
    case Key::Right:
        return XK_Right;
    case Key::PageDown:
        return XK_Page_Down;
    case Key::PageUp:
        return XK_Page_Up;
    case Key::End:
        return XK_End;
    case Key::Home:
        return XK_Home;
    case Key::Tab:
        return XK_Tab;
    case Key::Space:
        return XK_space;
    }
    return XK_VoidSymbol;
}

} // namespace

XDesk::XDesk(Session &session, XDisplay &display)
    : m_session(session)
    , m_display(display)
{
}

QPoint XDesk::pointer() const
{
    // The reverse of moveTo: the box's origin on the screen is taken off again.
    return m_session.pointer().position() - m_session.program().boxToScreen({});
}

void XDesk::moveTo(QPoint boxPoint)
{
    m_session.pointer().moveTo(m_session.program().boxToScreen(boxPoint));
}

void XDesk::press(Button button)
{
    m_session.pointer().press(button);
}

void XDesk::release(Button button)
{
    m_session.pointer().release(button);
}

void XDesk::turn(Button wheel)
{
    // X has core button events for the wheel, so one turn is a press and a release.
    m_session.pointer().click(wheel);
}

WindowShot XDesk::shot()
{
    return WindowShot(m_session.program().grabClient());
}

CursorImage XDesk::cursor()
{
    return m_display.cursorImage();
}

QByteArray XDesk::changeWindow(Action action)
{
    const WindowId window = m_session.program().window();
    if (action == Action::Map)
        m_display.mapWindow(window);
    else if (action == Action::Unmap)
        m_display.unmapWindow(window);
    else
        m_display.iconifyWindow(window);
    const bool shown = action == Action::Map;
    // The request has only been sent at this point; the window's state changes later. Unmapping
    // and minimising both end with the window not viewable.
    if (!waitUntil([&] { return m_display.isViewable(window) == shown; }, 5s))
        return shown ? "the window did not come back" : "the window is still on the screen";
    // The server's map state does not tell whether the program has dealt with the change.
    m_session.program().settle();
    return {};
}

bool XDesk::windowShown()
{
    // Asks the server at this moment, without waiting.
    return m_display.isViewable(m_session.program().window());
}

bool XDesk::resizeClient(QSize size)
{
    return m_session.program().resizeClient(size);
}

void XDesk::focus()
{
    m_display.focusWindow(m_session.program().window());
    m_session.program().settle();
}

void XDesk::typeKey(Key key)
{
    m_display.fakeKey(keysymOf(key), true);
    m_display.fakeKey(keysymOf(key), false);
    m_session.program().settle();
}

} // namespace E2e
