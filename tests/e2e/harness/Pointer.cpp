#include "Pointer.h"

#include <cmath>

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
    for (const QPoint point : path(m_position, position, step))
        moveTo(point);
}

QList<QPoint> Pointer::path(QPoint from, QPoint to, int step)
{
    const QPoint travel = to - from;
    const int longest = qMax(std::abs(travel.x()), std::abs(travel.y()));
    const int steps = qMax(1, (longest + step - 1) / step);
    QList<QPoint> points;
    for (int i = 1; i <= steps; ++i)
        points.append(from
            + QPoint(int(std::lround(double(travel.x()) * i / steps)),
                int(std::lround(double(travel.y()) * i / steps))));
    return points;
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
    for (const int button : std::as_const(m_held))
        m_display.fakeButton(button, false);
    m_held.clear();
    m_display.sync();
}

} // namespace E2e
