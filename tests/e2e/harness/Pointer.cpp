/*
 * Turns mouse actions into fake display events, records the position and held buttons, then calls
 * settle before the next event.
 */
#include "Pointer.h"

#include "Travel.h"

namespace E2e {

Pointer::Pointer(XDisplay &display, std::function<void()> settle)
    : m_display(display)
    , m_settle(std::move(settle))
    , m_position(display.pointerPosition())
{
}

Pointer::~Pointer()
{
    releaseAll();
}

void Pointer::moveTo(QPoint position)
{
    m_display.fakeMotion(position);
    m_position = position;
    m_settle();
}

void Pointer::moveInSteps(QPoint position, int step)
{
    for (const QPoint point : pathBetween(m_position, position, step))
        moveTo(point);
}

void Pointer::press(int button)
{
    m_display.fakeButton(button, true);
    m_held.insert(button);
    m_settle();
}

void Pointer::release(int button)
{
    m_display.fakeButton(button, false);
    m_held.remove(button);
    m_settle();
}

void Pointer::click(int button)
{
    press(button);
    release(button);
}

void Pointer::releaseAll()
{
    // Bypasses release(), which would remove entries from m_held during this loop and settle after
    // each button.
    for (const int button : std::as_const(m_held))
        m_display.fakeButton(button, false);
    m_held.clear();
    // Sync stands in for settle, so the destructor never waits on the callback.
    m_display.sync();
}

} // namespace E2e
