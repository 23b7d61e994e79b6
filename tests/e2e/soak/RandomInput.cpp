#include "RandomInput.h"

#include "Form1Layout.h"

namespace E2e {

namespace {

// The buttons a gesture may press: the three that reach the drag handlers and the two that must
// not.
constexpr int pressableButtons[]
    = {LeftButton, MiddleButton, RightButton, BackButton, ForwardButton};
using Form1Layout::barExtent;
// How far the box's client area lies inside the window's.
constexpr QPoint boxOrigin = Form1Layout::boxClientOrigin;

bool endsDrag(int button)
{
    return button == LeftButton || button == MiddleButton || button == RightButton;
}

} // namespace

RandomInput::RandomInput(XDisplay &display, WindowId window, QRect client, quint32 sequence,
    std::function<void()> settle)
    : m_display(display)
    , m_window(window)
    , m_client(client)
    , m_random(sequence)
    , m_settle(std::move(settle))
    , m_pointer(display.pointerPosition())
{
}

RandomInput::~RandomInput()
{
    releaseAll();
    m_display.sync();
}

QSize RandomInput::boxSize() const
{
    return m_client.size() - QSize(2 * boxOrigin.x(), 2 * boxOrigin.y());
}

QPoint RandomInput::randomBoxPoint()
{
    const QSize box = boxSize().expandedTo(QSize(1, 1));
    return QPoint(m_random.bounded(box.width()), m_random.bounded(box.height()));
}

// A coordinate on or next to an edge of the visible area along an axis of that extent: its first
// row or column, its last with and without a bar, and one or two past each.
int RandomInput::edgeCoordinate(int extent)
{
    const int near[] = {-3, -2, -1, 0, 1, 2};
    const int ends[] = {extent - barExtent - 2, extent - barExtent - 1, extent - barExtent,
        extent - barExtent + 1, extent - 2, extent - 1, extent, extent + 1, extent + 2};
    if (m_random.bounded(2))
        return near[m_random.bounded(int(std::size(near)))];
    return ends[m_random.bounded(int(std::size(ends)))];
}

QPoint RandomInput::outsideTheWindow()
{
    const QSize screen = m_display.screenSize();
    const QRect keepOff = m_client.adjusted(-8, -8, 8, 8);
    QPoint point;
    do
        point = QPoint(m_random.bounded(screen.width()), m_random.bounded(screen.height()));
    while (keepOff.contains(point) && keepOff.width() < screen.width() - 16);
    return point;
}

// In the strips along the box's right and bottom edges where the bars show.
bool RandomInput::onABar(QPoint screenPoint) const
{
    const QPoint box = screenPoint - m_client.topLeft() - boxOrigin;
    const QSize size = boxSize();
    return QRect(QPoint(0, 0), size).contains(box)
        && (box.x() >= size.width() - barExtent || box.y() >= size.height() - barExtent);
}

// A point of the box clear of the bars' strips, or outside the window when the box has none.
QPoint RandomInput::offTheBars()
{
    const QSize clear = boxSize() - QSize(barExtent, barExtent);
    if (clear.width() < 1 || clear.height() < 1)
        return outsideTheWindow();
    return m_client.topLeft() + boxOrigin
        + QPoint(m_random.bounded(clear.width()), m_random.bounded(clear.height()));
}

int RandomInput::moveTo(QPoint screenPoint)
{
    const QSize screen = m_display.screenSize();
    const QPoint point(qBound(0, screenPoint.x(), screen.width() - 1),
        qBound(0, screenPoint.y(), screen.height() - 1));
    if (point == m_pointer)
        return 0; // the pointer would not move: the server reports nothing
    m_display.fakeMotion(point);
    m_pointer = point;
    return 1;
}

int RandomInput::moveToBox(QPoint boxPoint)
{
    return moveTo(m_client.topLeft() + boxOrigin + boxPoint);
}

int RandomInput::press(int button)
{
    if (m_held.isEmpty())
        m_chordStart = !m_client.contains(m_pointer) ? ChordStart::Outside
            : onABar(m_pointer)                      ? ChordStart::OnABar
                                                     : ChordStart::Inside;
    m_display.fakeButton(button, true);
    m_held.append(button);
    if (button == LeftButton)
        m_mayBeDragging = true;
    return 1;
}

int RandomInput::release(int button)
{
    m_display.fakeButton(button, false);
    m_held.removeOne(button);
    if (endsDrag(button))
        m_mayBeDragging = false;
    return 1;
}

int RandomInput::releaseAll()
{
    int sent = 0;
    while (!m_held.isEmpty())
        sent += release(m_held.last());
    return sent;
}

// Mostly the small steps of a hand on a mouse; from outside the window the pointer comes back in.
int RandomInput::nudge()
{
    if (!m_client.contains(m_pointer))
        return moveToBox(randomBoxPoint());
    return moveTo(m_pointer + QPoint(m_random.bounded(-8, 9), m_random.bounded(-8, 9)));
}

// Known faults, steered around until they are fixed: a left press that comes while a button is held
// that the program never saw go down (pressed outside its window) starts a drag whose moves and
// release never arrive, so the drag stays on and the control jumps to the pointer at the next move;
// and a right press while a scroll bar holds the mouse opens the bar's context menu, after whose
// dismissal by another button the same happens. So no left press goes out while the held buttons
// went down outside the window, and no right press while they went down on a bar.
bool RandomInput::mayPress(int button) const
{
    if (m_held.contains(button))
        return false;
    if (button == LeftButton)
        return !(m_chordStart == ChordStart::Outside && !m_held.isEmpty());
    if (button == RightButton)
        return !(m_chordStart == ChordStart::OnABar && !m_held.isEmpty());
    return true;
}

int RandomInput::pressSomething()
{
    QList<int> free;
    for (const int button : pressableButtons)
        if (mayPress(button))
            free.append(button);
    if (free.isEmpty())
        return releaseSomething();
    // The left button half the time it is free: drags are what the run is about.
    const int button = free.first() == LeftButton && m_random.bounded(2)
        ? LeftButton
        : free[m_random.bounded(int(free.size()))];
    // Often somewhere new in the box, where a control lies about half the time.
    int moved = m_random.bounded(2) ? moveToBox(randomBoxPoint()) : 0;
    if (button == RightButton && m_held.isEmpty() && onABar(m_pointer))
        moved += moveTo(offTheBars());
    return moved + press(button);
}

int RandomInput::releaseSomething()
{
    if (m_held.isEmpty())
        return nudge();
    const int button = m_held[m_random.bounded(int(m_held.size()))];
    const int moved = m_random.bounded(3) == 0 ? moveToBox(randomBoxPoint()) : 0;
    return moved + release(button);
}

int RandomInput::turnWheel()
{
    const int button = m_random.bounded(2) ? WheelUp : WheelDown;
    const int moved = m_random.bounded(2) ? moveToBox(randomBoxPoint()) : 0;
    // A wheel step is a press and a release of its button.
    m_display.fakeButton(button, true);
    m_display.fakeButton(button, false);
    return moved + 2;
}

// A click or a short thumb drag where a bar shows when the content does not fit.
int RandomInput::useScrollBar()
{
    const QSize box = boxSize();
    const bool horizontal = m_random.bounded(2);
    const int along
        = m_random.bounded(qMax(1, (horizontal ? box.width() : box.height()) - barExtent));
    const int across = (horizontal ? box.height() : box.width()) - 1 - m_random.bounded(barExtent);
    int sent = moveToBox(horizontal ? QPoint(along, across) : QPoint(across, along));
    if (!mayPress(LeftButton))
        return sent;
    sent += press(LeftButton);
    for (int step = m_random.bounded(6); step > 0; --step) {
        const int travel = m_random.bounded(-40, 41);
        sent += moveTo(m_pointer + (horizontal ? QPoint(travel, 0) : QPoint(0, travel)));
    }
    return sent + release(LeftButton);
}

// As a user dragging the border: anything from a box smaller than its bars to most of the screen.
// Each resize waits for the program to be idle before and after it: a flood of resizes would
// only measure the X server's queue.
void RandomInput::resize()
{
    const QSize size(m_random.bounded(24, 700), m_random.bounded(24, 480));
    m_settle();
    m_display.resizeWindow(m_window, size);
    m_client.setSize(size);
    m_settle();
    ++m_resizes;
}

int RandomInput::sendGesture()
{
    const int roll = m_random.bounded(1000);
    if (roll < 500)
        return nudge();
    if (roll < 620) {
        const QSize box = boxSize();
        const bool both = m_random.bounded(3) == 0;
        const QPoint point = randomBoxPoint();
        switch (m_random.bounded(2)) {
        case 0:
            return moveToBox(
                {edgeCoordinate(box.width()), both ? edgeCoordinate(box.height()) : point.y()});
        default:
            return moveToBox(
                {both ? edgeCoordinate(box.width()) : point.x(), edgeCoordinate(box.height())});
        }
    }
    if (roll < 650)
        return moveTo(outsideTheWindow());
    if (roll < 700)
        return moveToBox(randomBoxPoint());
    if (roll < 830)
        return pressSomething();
    if (roll < 950)
        return releaseSomething();
    if (roll < 980)
        return turnWheel();
    if (roll < 998)
        return useScrollBar();
    resize();
    return 0;
}

} // namespace E2e
