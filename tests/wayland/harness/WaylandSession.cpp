#include "WaylandSession.h"

#include "Wait.h"

#include <linux/input-event-codes.h>

namespace Wayland {

using namespace std::chrono_literals;

namespace {

// Far from where the window opens: the bottom right corner.
QPoint parking(const Compositor &compositor)
{
    return QPoint(compositor.outputSize().width() - 24, compositor.outputSize().height() - 28);
}

uint32_t linuxKey(E2e::Key key)
{
    switch (key) {
    case E2e::Key::Down:
        return KEY_DOWN;
    case E2e::Key::Right:
        return KEY_RIGHT;
    case E2e::Key::PageDown:
        return KEY_PAGEDOWN;
    case E2e::Key::PageUp:
        return KEY_PAGEUP;
    case E2e::Key::End:
        return KEY_END;
    case E2e::Key::Home:
        return KEY_HOME;
    case E2e::Key::Tab:
        return KEY_TAB;
    case E2e::Key::Space:
        return KEY_SPACE;
    }
    return KEY_RESERVED;
}

} // namespace

WaylandSession::WaylandSession(Compositor &compositor, const E2e::ProgramOptions &options)
    : m_program(compositor, options)
{
}

std::unique_ptr<WaylandSession> WaylandSession::start(
    Compositor &compositor, const E2e::ProgramOptions &options, QString *error)
{
    std::unique_ptr<WaylandSession> session(new WaylandSession(compositor, options));
    // The pointer first: the seat gets its pointer capability before the program looks for it.
    session->m_input = compositor.connectInput(error);
    if (!session->m_input)
        return nullptr;
    // The compositor draws the pointer into its screenshots: out of the window's way.
    session->m_input->moveTo(parking(compositor));
    if (!session->m_program.start(error))
        return nullptr;
    return session;
}

WaylandSession::~WaylandSession()
{
    if (m_input) {
        for (const E2e::Button button : std::as_const(m_held))
            m_input->release(button);
    }
}

bool WaylandSession::hasPointer() const
{
    return m_program.wire().dispatched(QStringLiteral("wl_pointer.enter"))
        > m_program.wire().dispatched(QStringLiteral("wl_pointer.leave"));
}

int WaylandSession::interactiveRequests() const
{
    return m_program.wire().requested(QStringLiteral("xdg_toplevel.move"))
        + m_program.wire().requested(QStringLiteral("xdg_toplevel.resize"));
}

bool WaylandSession::compositorHoldsPointer() const
{
    return !m_held.isEmpty() && interactiveRequests() > m_requestsBeforePress;
}

template <typename Send> void WaylandSession::pointerInput(Send send)
{
    const QString frame = QStringLiteral("wl_pointer.frame");
    m_program.wire().update();
    const int before = m_program.wire().dispatched(frame);
    const bool due = send();
    m_program.settle(frame, before + 1, due);
}

QPoint WaylandSession::pointer() const
{
    return m_input->position() - m_program.boxToScreen({});
}

void WaylandSession::moveTo(QPoint boxPoint)
{
    moveToScreen(m_program.boxToScreen(boxPoint));
}

void WaylandSession::moveToScreen(QPoint screenPoint)
{
    // The window hears of the motion while it has the pointer, and of the pointer coming onto
    // it unless a button pressed elsewhere holds the pointer there; a move to where the pointer
    // is already moves nothing.
    pointerInput([&] {
        const QPoint from = m_input->position();
        m_input->moveTo(screenPoint);
        const QPoint to = m_input->position();
        const bool heldElsewhere = !m_held.isEmpty() && (!m_grabbed || compositorHoldsPointer());
        return to != from && !compositorHoldsPointer()
            && (hasPointer() || (m_program.surfaceRect().contains(to) && !heldElsewhere));
    });
}

void WaylandSession::press(E2e::Button button)
{
    if (m_held.isEmpty()) {
        m_grabbed = hasPointer();
        m_requestsBeforePress = interactiveRequests();
    }
    pointerInput([&] {
        const bool due = hasPointer() && !compositorHoldsPointer();
        m_input->press(button);
        return due;
    });
    m_held.append(button);
}

void WaylandSession::release(E2e::Button button)
{
    pointerInput([&] {
        const bool due = hasPointer() && !compositorHoldsPointer();
        m_input->release(button);
        return due;
    });
    m_held.removeAll(button);
}

void WaylandSession::turn(E2e::Button wheel)
{
    pointerInput([&] {
        m_input->turn(wheel);
        return hasPointer() && !compositorHoldsPointer();
    });
}

E2e::WindowShot WaylandSession::shot()
{
    // Once the program has handled the input, the compositor has shown its last paint. Where
    // the pictures come from a stream, that paint may still be on its way: after a paint, a
    // picture newer than the last one that held still is waited for, as long as a busy machine
    // needs, and then one that holds still for three grabs. Without a paint since that one there
    // is nothing on the way.
    m_program.wire().update();
    const int paints = m_program.wire().windowPaints();
    Compositor &compositor = m_program.compositor();
    if (!compositor.picturesLag() || paints == m_stillAt)
        return E2e::WindowShot(m_program.grabClient());
    if (!E2e::waitUntil([&] { return compositor.picturesReceived() > m_stillPictures; }, 5s, 5ms))
        qWarning("No picture came after the program's paint");
    QImage image = m_program.grabClient();
    int stillFor = 0;
    if (E2e::waitUntil(
            [&] {
                QImage next = m_program.grabClient();
                stillFor = next == image ? stillFor + 1 : 0;
                image = std::move(next);
                return stillFor >= 2;
            },
            1s, 0ms)) {
        m_stillAt = paints;
        m_stillPictures = compositor.picturesReceived();
    }
    return E2e::WindowShot(image);
}

E2e::CursorImage WaylandSession::cursor()
{
    m_program.wire().update();
    return m_program.wire().cursor().value_or(E2e::CursorImage {});
}

QByteArray WaylandSession::changeWindow(E2e::Action)
{
    return "nothing here takes the window off the screen";
}

bool WaylandSession::resizeClient(QSize size)
{
    if (m_program.compositor().resizeWindow(m_program.processId(), size))
        return m_program.waitForClientSize(size);
    // Where the compositor has no request for it, as a user does: the window's bottom right
    // corner, which the program's border hands to the compositor, dragged by the difference in
    // a few steps; the compositor holds the pointer from the press to the release, so the
    // program hears none of the moves. Then the pointer goes back to where it was.
    const QRect client = m_program.clientRect();
    if (client.isEmpty())
        return false;
    const QPoint corner = client.bottomRight();
    const QPoint by(size.width() - client.width(), size.height() - client.height());
    const QPoint rest = m_input->position();
    moveToScreen(corner);
    press(E2e::LeftButton);
    constexpr int steps = 3;
    for (int step = 1; step <= steps; ++step)
        m_input->moveTo(corner + by * step / steps);
    release(E2e::LeftButton);
    moveToScreen(rest);
    return m_program.waitForClientSize(size);
}

void WaylandSession::focus()
{
    m_program.focus();
}

void WaylandSession::typeKey(E2e::Key key)
{
    const QString event = QStringLiteral("wl_keyboard.key");
    m_program.wire().update();
    const int before = m_program.wire().dispatched(event);
    m_input->typeKey(linuxKey(key));
    // Pressed and released.
    m_program.settle(event, before + 2, m_program.wire().keyboardFocused());
}

} // namespace Wayland
