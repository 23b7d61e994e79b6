#include "WaylandSession.h"

namespace Wayland {

namespace {

// Far from where the window opens.
constexpr QPoint parking(1000, 740);

} // namespace

WaylandSession::WaylandSession(SwayCompositor &sway, const E2e::ProgramOptions &options)
    : m_program(sway, options)
{
}

std::unique_ptr<WaylandSession> WaylandSession::start(
    SwayCompositor &sway, const E2e::ProgramOptions &options, QString *error)
{
    std::unique_ptr<WaylandSession> session(new WaylandSession(sway, options));
    // The pointer first: the seat gets its pointer capability before the program looks for it.
    session->m_pointer
        = VirtualPointer::connect(sway.socketPath(), SwayCompositor::outputSize, error);
    if (!session->m_pointer)
        return nullptr;
    // The compositor draws the pointer into its screenshots: out of the window's way.
    session->m_pointer->moveTo(parking);
    if (!session->m_program.start(error))
        return nullptr;
    return session;
}

WaylandSession::~WaylandSession()
{
    if (m_pointer) {
        for (const E2e::Button button : std::as_const(m_held))
            m_pointer->release(button);
    }
}

void WaylandSession::settle()
{
    m_program.settle(m_program.wire().pointerFrames() + 1);
}

QPoint WaylandSession::pointer() const
{
    return m_pointer->position() - m_program.boxToScreen({});
}

void WaylandSession::moveTo(QPoint boxPoint)
{
    moveToScreen(m_program.boxToScreen(boxPoint));
}

void WaylandSession::moveToScreen(QPoint screenPoint)
{
    m_pointer->moveTo(screenPoint);
    settle();
}

void WaylandSession::press(E2e::Button button)
{
    m_pointer->press(button);
    m_held.append(button);
    settle();
}

void WaylandSession::release(E2e::Button button)
{
    m_pointer->release(button);
    m_held.removeAll(button);
    settle();
}

void WaylandSession::turn(E2e::Button wheel)
{
    m_pointer->turn(wheel);
    settle();
}

E2e::WindowShot WaylandSession::shot()
{
    return E2e::WindowShot(m_program.grabClient());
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

} // namespace Wayland
