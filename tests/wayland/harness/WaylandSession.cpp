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

void WaylandSession::settle()
{
    m_program.settle(m_program.wire().pointerFrames() + 1);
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
    m_input->moveTo(screenPoint);
    settle();
}

void WaylandSession::press(E2e::Button button)
{
    m_input->press(button);
    m_held.append(button);
    settle();
}

void WaylandSession::release(E2e::Button button)
{
    m_input->release(button);
    m_held.removeAll(button);
    settle();
}

void WaylandSession::turn(E2e::Button wheel)
{
    m_input->turn(wheel);
    settle();
}

E2e::WindowShot WaylandSession::shot()
{
    // The settle after an input guesses when the program is done; a picture that holds still
    // for three grabs confirms it when the machine is too busy for the guess (with several
    // compositors at work, two in a row still caught the program before its repaint).
    QImage image = m_program.grabClient();
    int stillFor = 0;
    E2e::waitUntil(
        [&] {
            QImage next = m_program.grabClient();
            stillFor = next == image ? stillFor + 1 : 0;
            image = std::move(next);
            return stillFor >= 2;
        },
        1s, 0ms);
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
    m_input->typeKey(linuxKey(key));
    m_program.settle(m_program.wire().pointerFrames());
}

} // namespace Wayland
