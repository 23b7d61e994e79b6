#include "RandomInput.h"

#include "Form1Layout.h"
#include "Wait.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace E2e {

namespace {

// The buttons a gesture may press: the three that reach the drag handlers and the two that must
// not.
constexpr int pressableButtons[]
    = {LeftButton, MiddleButton, RightButton, BackButton, ForwardButton};
using Form1Layout::barExtent;
// How far the box's client area lies inside the window's: the width of its sunken edge.
constexpr QPoint boxOrigin = Form1Layout::boxClientOrigin;
// The keys a user may reach for, over the window or its menu.
constexpr unsigned long keys[] = {XK_Escape, XK_Return, XK_Down, XK_Up, XK_space};

bool endsDrag(int button)
{
    return button == LeftButton || button == MiddleButton || button == RightButton;
}

} // namespace

RandomInput::RandomInput(InputContext context, QRect client, quint32 sequence)
    : m_context(std::move(context))
    , m_display(m_context.display)
    , m_client(client)
    , m_random(sequence)
    , m_pointer(m_display.pointerPosition())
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

int RandomInput::within(int low, int high)
{
    return high > low ? m_random.bounded(low, high) : low;
}

QPoint RandomInput::randomBoxPoint()
{
    const QSize box = boxSize();
    return QPoint(within(0, box.width()), within(0, box.height()));
}

// A pixel of the box's two-pixel sunken edge, on any side or in a corner, in box coordinates.
QPoint RandomInput::edgePoint()
{
    const QSize window = m_client.size();
    const int depth = m_random.bounded(2);
    QPoint point;
    switch (m_random.bounded(4)) {
    case 0:
        point = QPoint(depth, within(0, window.height()));
        break;
    case 1:
        point = QPoint(window.width() - 1 - depth, within(0, window.height()));
        break;
    case 2:
        point = QPoint(within(0, window.width()), depth);
        break;
    default:
        point = QPoint(within(0, window.width()), window.height() - 1 - depth);
        break;
    }
    return point - boxOrigin;
}

// A point where a scroll bar shows when the content does not fit, in box coordinates: on one of
// its arrows (the far one where the other bar shows too, and where it does not) or between them,
// on its thumb or its trough.
QPoint RandomInput::barPoint()
{
    const QSize box = boxSize();
    const bool horizontal = m_random.bounded(2);
    const int length = horizontal ? box.width() : box.height();
    int along = 0;
    switch (m_random.bounded(6)) {
    case 0:
        along = within(0, barExtent);
        break;
    case 1:
        along = within(length - 2 * barExtent, length - barExtent);
        break;
    case 2:
        along = within(length - barExtent, length);
        break;
    default:
        along = within(barExtent, length - barExtent);
        break;
    }
    const int across = (horizontal ? box.height() : box.width()) - 1 - m_random.bounded(barExtent);
    return horizontal ? QPoint(along, across) : QPoint(across, along);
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

// Anywhere a hand may put a press, in screen coordinates: mostly the content, often the edge and
// the bars, now and then the edges of the visible area or somewhere outside the window.
QPoint RandomInput::somewhereToPress()
{
    const QPoint box = m_client.topLeft() + boxOrigin;
    const int roll = m_random.bounded(20);
    if (roll < 8)
        return box + randomBoxPoint();
    if (roll < 11)
        return box + edgePoint();
    if (roll < 16)
        return box + barPoint();
    if (roll < 17)
        return outsideTheWindow();
    const QSize size = boxSize();
    return box + QPoint(edgeCoordinate(size.width()), edgeCoordinate(size.height()));
}

// In the strips along the box's right and bottom edges where the bars show.
bool RandomInput::onABar(QPoint screenPoint) const
{
    const QPoint box = screenPoint - m_client.topLeft() - boxOrigin;
    const QSize size = boxSize();
    return QRect(QPoint(0, 0), size).contains(box)
        && (box.x() >= size.width() - barExtent || box.y() >= size.height() - barExtent);
}

// A point of the screen, and where it lies in the box when it lies in the window.
QByteArray RandomInput::where(QPoint screenPoint) const
{
    const QPoint box = screenPoint - m_client.topLeft() - boxOrigin;
    QByteArray text
        = QByteArray::number(screenPoint.x()) + ',' + QByteArray::number(screenPoint.y());
    if (m_hidden || !m_client.contains(screenPoint))
        return text + " (outside the window)";
    const char *part = onABar(screenPoint)              ? ", on a bar's strip"
        : !QRect(QPoint(0, 0), boxSize()).contains(box) ? ", on the edge"
                                                        : "";
    return text + " (box " + QByteArray::number(box.x()) + ',' + QByteArray::number(box.y()) + part
        + ')';
}

void RandomInput::note(const QByteArray &step)
{
    constexpr qsizetype kept = 40;
    if (m_recent.size() == kept)
        m_recent.removeFirst();
    m_recent.append(step);
}

QByteArray RandomInput::recentInput() const
{
    return m_recent.join('\n');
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

void RandomInput::lookForMenu()
{
    const bool wasOpen = m_menu.has_value();
    m_menu = m_context.openMenu();
    if (m_menu && !wasOpen) {
        ++m_counts.menus;
        note("the menu opened");
    }
    if (wasOpen && !m_menu) {
        m_checkpoint = "the scroll bar's menu closed";
        note(m_checkpoint);
    }
}

// The right button, pressed or released on a bar or anywhere while a bar has the mouse, may open
// the bar's menu.
bool RandomInput::mayOpenMenu(int button) const
{
    return button == RightButton && (m_chordOnABar || onABar(m_pointer));
}

int RandomInput::press(int button)
{
    if (m_held.isEmpty()) {
        m_chordOnABar = onABar(m_pointer);
        m_chordOutside = false;
    }
    m_chordOutside = m_chordOutside || m_hidden || !m_client.contains(m_pointer);
    note("press " + QByteArray::number(button) + " at " + where(m_pointer));
    m_display.fakeButton(button, true);
    m_held.append(button);
    if (button == LeftButton)
        m_mayBeDragging = true;
    if (m_menu || mayOpenMenu(button))
        lookForMenu(); // any press may close an open menu, and open the next
    return 1;
}

int RandomInput::release(int button)
{
    note("release " + QByteArray::number(button) + " at " + where(m_pointer));
    const bool mayOpen = mayOpenMenu(button);
    m_display.fakeButton(button, false);
    m_held.removeOne(button);
    if (endsDrag(button))
        m_mayBeDragging = false;
    if (m_menu || mayOpen)
        lookForMenu(); // a release on an entry chooses it
    else if (button == LeftButton)
        m_context.catchUp(); // no hand presses again before the program has seen the release
    return 1;
}

int RandomInput::releaseAll()
{
    int sent = 0;
    while (!m_held.isEmpty())
        sent += release(m_held.last());
    return sent;
}

int RandomInput::type(unsigned long keysym)
{
    note("key " + QByteArray(XKeysymToString(keysym)));
    m_display.fakeKey(keysym, true);
    m_display.fakeKey(keysym, false);
    return 2;
}

bool RandomInput::closeMenu()
{
    lookForMenu();
    if (m_menu) {
        type(XK_Escape);
        lookForMenu();
    }
    return !m_menu;
}

// Mostly the small steps of a hand on a mouse; from outside the window the pointer comes back in.
int RandomInput::nudge()
{
    if (!m_client.contains(m_pointer))
        return moveToBox(randomBoxPoint());
    return moveTo(m_pointer + QPoint(m_random.bounded(-8, 9), m_random.bounded(-8, 9)));
}

int RandomInput::pressSomething()
{
    QList<int> free;
    for (const int button : pressableButtons)
        if (!m_held.contains(button))
            free.append(button);
    if (free.isEmpty())
        return releaseSomething();
    // The left button half the time it is free: drags are what the run is about.
    const int button = free.first() == LeftButton && m_random.bounded(2)
        ? LeftButton
        : free[m_random.bounded(int(free.size()))];
    const int moved = m_random.bounded(8) ? moveTo(somewhereToPress()) : 0;
    return moved + press(button);
}

int RandomInput::releaseSomething()
{
    if (m_held.isEmpty())
        return nudge();
    const int button = m_held[m_random.bounded(int(m_held.size()))];
    const int moved = m_random.bounded(3) == 0 ? moveTo(somewhereToPress()) : 0;
    return moved + release(button);
}

// A press and release of a button not held, mostly the left one, at the point.
int RandomInput::clickSomewhere(QPoint screenPoint)
{
    int sent = moveTo(screenPoint);
    for (const int button : {int(LeftButton), pressableButtons[m_random.bounded(3)]}) {
        if (!m_held.contains(button) && (button != LeftButton || m_random.bounded(4)))
            return sent + press(button) + release(button);
    }
    return sent;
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

// A press on a bar, mostly of the left button, a short travel along it and the release: a click
// or a drag of the thumb, a middle-button jump, or the bar's menu and perhaps one of its entries.
int RandomInput::useScrollBar()
{
    const int rolled = m_random.bounded(5);
    const int button = rolled < 3 ? LeftButton : rolled < 4 ? MiddleButton : RightButton;
    int sent = moveToBox(barPoint());
    if (m_held.contains(button))
        return sent;
    sent += press(button);
    const bool horizontal = m_random.bounded(2);
    // The right button often comes up where it went down, on the bar, which opens its menu.
    for (int step = button == RightButton && m_random.bounded(2) ? 0 : m_random.bounded(6);
         step > 0; --step) {
        const int travel = m_random.bounded(-40, 41);
        sent += moveTo(m_pointer + (horizontal ? QPoint(travel, 0) : QPoint(0, travel)));
    }
    return sent + release(button);
}

int RandomInput::pressKey()
{
    const int sent = type(keys[m_random.bounded(int(std::size(keys)))]);
    if (m_menu)
        lookForMenu();
    return sent;
}

// With the menu open: Escape, an entry chosen by the keys or by a click, or a click elsewhere.
int RandomInput::useMenu()
{
    const QRect menu = *m_menu;
    int sent = 0;
    switch (m_random.bounded(4)) {
    case 0:
        sent = type(XK_Escape);
        break;
    case 1:
        for (int down = m_random.bounded(1, 9); down > 0; --down)
            sent += type(XK_Down);
        sent += type(XK_Return);
        ++m_counts.menuChoices;
        break;
    case 2:
        ++m_counts.menuChoices;
        return clickSomewhere(
            menu.topLeft() + QPoint(within(0, menu.width()), within(0, menu.height())));
    default: {
        QPoint point;
        do
            point = somewhereToPress();
        while (menu.contains(point));
        return clickSomewhere(point);
    }
    }
    lookForMenu();
    return sent;
}

// Another client takes the window off the screen, whatever the user holds: the window manager
// minimises it, or without one it is unmapped.
void RandomInput::hideWindow()
{
    if (m_hidden)
        return;
    if (m_context.windowManager)
        m_display.iconifyWindow(m_context.window);
    else
        m_display.unmapWindow(m_context.window);
    waitUntil([this] { return !m_display.isViewable(m_context.window); }, 5s);
    note(m_context.windowManager ? "the window was minimised" : "the window was unmapped");
    m_hidden = true;
    ++m_counts.hides;
}

bool RandomInput::showWindow()
{
    if (!m_hidden)
        return true;
    m_display.mapWindow(m_context.window); // a minimised window is restored
    const bool shown = waitUntil([this] { return m_display.isViewable(m_context.window); }, 5s);
    m_context.settle();
    m_client = m_display.geometry(m_context.window);
    m_hidden = !shown;
    if (shown)
        m_checkpoint
            = m_context.windowManager ? "the window was restored" : "the window was mapped";
    return shown;
}

// As a user dragging the border: anything from a box smaller than its bars to most of the screen.
// Each resize waits for the program to be idle before and after it: a flood of resizes would
// only measure the X server's queue.
void RandomInput::resize()
{
    const QSize size(m_random.bounded(24, 700), m_random.bounded(24, 480));
    m_context.settle();
    m_display.resizeWindow(m_context.window, size);
    waitUntil([&] { return m_display.geometry(m_context.window).size() == size; }, 5s);
    m_context.settle();
    m_client = m_display.geometry(m_context.window);
    note("the window was resized to " + QByteArray::number(m_client.width()) + 'x'
        + QByteArray::number(m_client.height()));
    ++m_counts.resizes;
}

int RandomInput::sendGesture()
{
    if (m_menu && m_random.bounded(4) == 0)
        return useMenu();
    if (m_hidden && m_random.bounded(40) == 0) {
        showWindow();
        return 0;
    }
    const int roll = m_random.bounded(10'000);
    if (roll < 4'500)
        return nudge();
    if (roll < 5'700) {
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
    if (roll < 6'000)
        return moveTo(outsideTheWindow());
    if (roll < 6'500)
        return moveToBox(randomBoxPoint());
    if (roll < 7'800)
        return pressSomething();
    if (roll < 9'000)
        return releaseSomething();
    if (roll < 9'300)
        return turnWheel();
    if (roll < 9'700)
        return useScrollBar();
    if (roll < 9'750)
        return pressKey();
    if (roll < 9'760) {
        hideWindow();
        return 0;
    }
    if (roll < 9'780) {
        resize();
        return 0;
    }
    return nudge();
}

} // namespace E2e
