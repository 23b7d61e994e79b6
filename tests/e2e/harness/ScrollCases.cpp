/*
 * Plays real pointer, button and key input on the scroll box through a ScrollDesk and judges the
 * result from window shots and the cursor image. A case makes its gestures, holds on to the shots
 * taken on the way and then compares them; an empty QByteArray means success, anything else is the
 * failure message. Grab points and expected positions come from Form1Layout, so a case needs a
 * window still in its start layout. The two functions that add rows fill QTest tables, and each
 * row supplies the arguments for one run of the matching case.
 */
#include "ScrollCases.h"

#include "Describe.h"
#include "Form1Layout.h"
#include "Travel.h"

#include <QTest>

#include <tuple>

namespace E2e {

namespace {

// Unclear stands for a line that is partly background. The cases expect Shown or Hidden, so such a
// line fails either way and the message says why.
enum class Bar { Shown, Hidden, Unclear };

QByteArray nameOf(Bar bar)
{
    switch (bar) {
    case Bar::Shown:
        return "shown";
    case Bar::Hidden:
        return "hidden";
    case Bar::Unclear:
        return "neither shown nor hidden";
    }
    // Reached only by a value outside the enum. With no default label, a compiler can warn when
    // Bar gains a value that has no name here.
    return {};
}

// A bar covers the box's bottom row (its right column) completely; without one, that row shows
// the background wherever no control lies. Only the part given is looked at.
Bar barAlong(const WindowShot &shot, const QRect &line, QRgb background)
{
    // Only the background colour is counted, so a control covering the whole line reads as Shown
    // too, and one covering part of it as Unclear. Callers therefore pass a length that the
    // controls leave bare.
    const int count = shot.countOf(background, line);
    if (count == 0)
        return Bar::Shown;
    return count == line.width() * line.height() ? Bar::Hidden : Bar::Unclear;
}

Bar horizontalBar(const WindowShot &shot, QRgb background, int length)
{
    // Measured from the left end of the bottom row; QRect::bottom() is the last row inside the
    // area, not the one after it.
    return barAlong(shot, QRect(0, shot.boxArea().bottom(), length, 1), background);
}

Bar verticalBar(const WindowShot &shot, QRgb background, int length)
{
    return barAlong(shot, QRect(shot.boxArea().right(), 0, 1, length), background);
}

// Where the picture is looked for while bars show: clear of them, whose pixels may be silver.
QRect clearOfBars(const WindowShot &shot)
{
    // The bars are 14 pixels thick, so a margin of 20 leaves them out with 6 to spare.
    return shot.boxArea().adjusted(0, 0, -20, -20);
}

// The box's top-left corner is bare at the start: it shows the background.
QRgb backgroundOf(ScrollDesk &desk)
{
    // Cases read this before their first drag: partBeyondLeftOrTopBringsNoBar, for one, ends with
    // the picture lying over this corner.
    return desk.shot().boxPixel({0, 0});
}

QByteArray expectBar(const char *which, Bar actual, Bar expected)
{
    if (actual == expected)
        return {};
    return QByteArray("the ") + which + " bar is " + nameOf(actual) + ", expected "
        + nameOf(expected);
}

QByteArray expectAt(const char *what, const std::optional<QPoint> &actual, QPoint expected)
{
    // An empty optional never equals a point, so a control that was not found counts as a failure
    // too.
    if (actual == expected)
        return {};
    return QByteArray(what) + " is at " + describe(actual) + ", expected "
        + describe(std::optional(expected));
}

// The first failure of the checks given, in order.
QByteArray firstOf(std::initializer_list<QByteArray> failures)
{
    // Cases list positions ahead of the bars that depend on them, so a drag that went wrong is
    // reported as such and not as a wrong bar.
    for (const QByteArray &failure : failures) {
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

// Presses at the point of the box, travels in small steps and lets go.
void dragBy(ScrollDesk &desk, QPoint boxPoint, QPoint travel)
{
    // Nothing checks what lies under the point: the caller must choose one on the control or thumb
    // it means to drag.
    desk.moveTo(boxPoint);
    desk.press(LeftButton);
    for (const QPoint point : pathBetween(boxPoint, boxPoint + travel))
        desk.moveTo(point);
    desk.release(LeftButton);
}

void dragPictureRight(ScrollDesk &desk, int distance)
{
    // The grab point lies 5 pixels right of and 10 below the picture's corner. With the picture at
    // (64, 20) the press lands on (69, 30), and a distance of 240 takes the pointer to x 309,
    // still inside the box of 330.
    dragBy(desk, Form1Layout::picture.topLeft() + QPoint(5, 10), QPoint(distance, 0));
}

// 196 x 146 inside the edge, narrower than the content's 217 and lower than its 159, and both
// thumbs moved a little way.
QByteArray shrinkAndScrollHalfway(ScrollDesk &desk)
{
    if (!desk.resizeClient(QSize(200, 150)))
        return "the window did not take the size 200 x 150";
    // Taken after the resize, since the bars follow the new bottom and right edges. In the box of
    // 196 x 146 the last row is 145, so the horizontal thumb is grabbed at (40, 141) and the
    // vertical one at (191, 40).
    const QRect box = desk.shot().boxArea();
    dragBy(desk, QPoint(40, box.bottom() - 4), QPoint(12, 0));
    dragBy(desk, QPoint(box.right() - 4, 40), QPoint(0, 9));
    return {};
}

} // namespace

QByteArray noBarAtStart(ScrollDesk &desk)
{
    const QRgb background = backgroundOf(desk);
    const WindowShot start = desk.shot();
    // Both lines run the full length of the box, which holds because no control touches its last
    // row or column in the start layout.
    const QSize box = Form1Layout::boxClientSize;
    return firstOf(
        {expectBar("horizontal", horizontalBar(start, background, box.width()), Bar::Hidden),
            expectBar("vertical", verticalBar(start, background, box.height()), Bar::Hidden)});
}

QByteArray pictureDraggedPastTheRightEdgeBringsTheBar(ScrollDesk &desk)
{
    const QRgb background = backgroundOf(desk);
    const QPoint grab = Form1Layout::picture.topLeft() + QPoint(5, 10);
    // QRect::right() is the last column inside, hence the extra 1. The picture spans columns 64 to
    // 216 of a box 330 wide, which leaves 330 - 216 - 1 = 113 pixels and puts its left edge at 64
    // + 113 = 177.
    const int fits = Form1Layout::boxClientSize.width() - Form1Layout::picture.right() - 1;
    desk.moveTo(grab);
    desk.press(LeftButton);

    // Right edge on the box's right edge: the content still fits.
    for (const QPoint point : pathBetween(grab, grab + QPoint(fits, 0)))
        desk.moveTo(point);
    // Both shots are taken with the button still down, so the bar has to appear during the drag
    // and not just after the release.
    const WindowShot flush = desk.shot();
    // One pixel further and it does not.
    desk.moveTo(grab + QPoint(fits + 1, 0));
    const WindowShot past = desk.shot();
    past.keep(QStringLiteral("bar-appears"));
    // The button goes up before the shots are judged, so a failed check does not leave it pressed.
    desk.release(LeftButton);
    // The vertical check ends at row 19, just above the picture's top at 20: lower down the
    // picture itself covers the right column and would hide the background there.
    return firstOf({expectAt("the picture", flush.picturePosition(clearOfBars(flush)), {177, 20}),
        expectBar("horizontal", horizontalBar(flush, background, 300), Bar::Hidden),
        expectAt("the picture", past.picturePosition(clearOfBars(past)), {178, 20}),
        expectBar("horizontal", horizontalBar(past, background, 300), Bar::Shown),
        expectBar("vertical", verticalBar(past, background, 20), Bar::Hidden)});
}

QByteArray panelDraggedPastTheBottomEdgeBringsTheBar(ScrollDesk &desk)
{
    const QRgb background = backgroundOf(desk);
    const QPoint grab = Form1Layout::panel.topLeft() + QPoint(10, 10);
    // Counted as for the right edge: bottom() is the last row inside, so moving by this amount
    // puts the panel's last row on the box's last row.
    const int fits = Form1Layout::boxClientSize.height() - Form1Layout::panel.bottom() - 1;
    desk.moveTo(grab);
    desk.press(LeftButton);
    for (const QPoint point : pathBetween(grab, grab + QPoint(0, fits)))
        desk.moveTo(point);
    const WindowShot flush = desk.shot();
    desk.moveTo(grab + QPoint(0, fits + 1));
    const WindowShot past = desk.shot();
    past.keep(QStringLiteral("vertical-bar-appears"));
    desk.release(LeftButton);
    const QPoint panel = Form1Layout::panel.topLeft();
    // Once past the edge the panel crosses the bottom row itself, so the horizontal check looks at
    // the first 20 columns only; a line reaching the panel could come out as Unclear.
    return firstOf({expectAt("the panel", flush.panelPosition(), panel + QPoint(0, fits)),
        expectBar("vertical", verticalBar(flush, background, 100), Bar::Hidden),
        expectAt("the panel", past.panelPosition(), panel + QPoint(0, fits + 1)),
        expectBar("vertical", verticalBar(past, background, 100), Bar::Shown),
        expectBar("horizontal", horizontalBar(past, background, 20), Bar::Hidden)});
}

QByteArray thumbScrollsTheViewLive(ScrollDesk &desk)
{
    // Picture at Left 304: the content reaches 457, the visible area 330, so the view can move
    // by 127.
    dragPictureRight(desk, 240);
    // The start position must be right first, as the scrolled distances below are measured from
    // Left 304.
    const WindowShot before = desk.shot();
    if (QByteArray failure
        = firstOf({expectAt("the picture", before.picturePosition(clearOfBars(before)), {304, 20}),
            expectAt("the panel", before.panelPosition(), Form1Layout::panel.topLeft())});
        !failure.isEmpty())
        return failure;

    // Five pixels above the box's lower end is inside the bar, which is 14 thick.
    const QPoint onThumb(40, Form1Layout::boxClientSize.height() - 5);
    desk.moveTo(onThumb);
    desk.press(LeftButton);
    // A press on the thumb itself, not beside it on the track, which would page.
    const WindowShot pressed = desk.shot();
    // A page scroll would already have moved the picture away from 304 here, before the pointer
    // moves at all.
    QByteArray failure = expectAt("the picture after the press on the thumb",
        pressed.picturePosition(clearOfBars(pressed)), {304, 20});

    // Every step of the thumb scrolls picture and panel alike, before any release.
    int previousLeft = 304;
    // Ten steps of 4 pixels, each measured from the press point. A failure set by the panel check
    // in the body also ends the loop.
    for (int travel = 4; failure.isEmpty() && travel <= 40; travel += 4) {
        desk.moveTo(onThumb + QPoint(travel, 0));
        const WindowShot during = desk.shot();
        const std::optional<QPoint> picture = during.picturePosition(clearOfBars(during));
        const QByteArray at = " at thumb travel " + QByteArray::number(travel);
        // The left edge must shrink strictly at each step, so a view that waits for the release
        // fails at the first one. A top other than 20 would mean that the view also moved
        // vertically.
        if (!picture || picture->x() >= previousLeft || picture->y() != 20) {
            failure = "the view did not follow the thumb" + at + " (picture at " + describe(picture)
                + ')';
            break;
        }
        // The picture's way from 304 is the scroll distance: at x 290 the view has moved by 14,
        // and the panel must lie 14 pixels left of its layout position. A panel no longer found,
        // as when it has scrolled out of sight, is not compared.
        const int scrolled = 304 - picture->x();
        if (const std::optional<QPoint> panel = during.panelPosition();
            panel && *panel != Form1Layout::panel.topLeft() - QPoint(scrolled, 0))
            failure = "the panel did not scroll with the picture" + at;
        previousLeft = picture->x();
    }
    // The thumb is still held at this point, so the button has to go up before leaving.
    if (!failure.isEmpty()) {
        desk.release(LeftButton);
        return failure;
    }

    // Far past the end of the track: the view stops with the content's right edge in sight.
    for (const QPoint point : pathBetween(desk.pointer(), onThumb + QPoint(400, 0), 40))
        desk.moveTo(point);
    // Taken before the release, to tell where the held thumb stops from what letting go does.
    const WindowShot atEnd = desk.shot();
    atEnd.keep(QStringLiteral("thumb-at-end"));
    desk.release(LeftButton);
    const WindowShot released = desk.shot();
    // The furthest scroll is 457 - 330 = 127, which puts the picture at 304 - 127 = 177. The
    // second check makes sure that the view stays there once the thumb is let go.
    return firstOf({expectAt("the picture", atEnd.picturePosition(clearOfBars(atEnd)), {177, 20}),
        expectAt("the picture after the release", released.picturePosition(clearOfBars(released)),
            {177, 20})});
}

QByteArray partBeyondLeftOrTopBringsNoBar(ScrollDesk &desk)
{
    // What lies left of or above the content's origin adds nothing to the range.
    const QRgb background = backgroundOf(desk);
    // Moves the picture from (64, 20) to (64 - 80, 20 - 30) = (-16, -10), so that it sticks out on
    // both sides at once. The grab point lies far enough inside the picture to stay within the box
    // all the way.
    dragBy(desk, Form1Layout::picture.topLeft() + QPoint(100, 60), QPoint(-80, -30));
    const WindowShot moved = desk.shot();
    const QSize box = Form1Layout::boxClientSize;
    // With no bars expected, the picture is looked for in the whole box area.
    return firstOf({expectAt("the picture", moved.picturePosition(moved.boxArea()), {-16, -10}),
        expectBar("horizontal", horizontalBar(moved, background, box.width()), Bar::Hidden),
        expectBar("vertical", verticalBar(moved, background, box.height()), Bar::Hidden)});
}

QByteArray barsGoWhenEverythingFitsAgain(ScrollDesk &desk)
{
    // Dragged past the right edge and back, the picture takes the bar with it and the view
    // returns to position 0.
    const QRgb background = backgroundOf(desk);
    const QPoint grab = Form1Layout::picture.topLeft() + QPoint(5, 10);
    // The left edge goes to 64 + 130 = 194 and the last column to 346, beyond the box's last
    // column 329, so the bar must show.
    dragBy(desk, grab, QPoint(130, 0));
    const WindowShot past = desk.shot();
    // The picture is grabbed where the first drag left it. Adding the same 130 is right only
    // because the view is still at position 0; had it scrolled, the press would miss the grab
    // point.
    dragBy(desk, grab + QPoint(130, 0), QPoint(-130, 0));
    const WindowShot back = desk.shot();
    back.keep(QStringLiteral("bar-gone"));
    const QSize box = Form1Layout::boxClientSize;
    // The first shot proves that there was a bar to remove; without it, a bar that never came
    // would pass as one that went.
    return firstOf({expectBar("horizontal", horizontalBar(past, background, 60), Bar::Shown),
        expectAt(
            "the picture", back.picturePosition(back.boxArea()), Form1Layout::picture.topLeft()),
        expectBar("horizontal", horizontalBar(back, background, box.width()), Bar::Hidden),
        expectBar("vertical", verticalBar(back, background, box.height()), Bar::Hidden)});
}

QByteArray resizingBringsAndRemovesTheBars(ScrollDesk &desk)
{
    const QRgb background = backgroundOf(desk);
    if (QByteArray failure = shrinkAndScrollHalfway(desk); !failure.isEmpty())
        return failure;
    const WindowShot small = desk.shot();
    small.keep(QStringLiteral("resized-small"));
    // Looked for clear of the bars, both of which should be showing at this size.
    const std::optional<QPoint> picture = small.picturePosition(clearOfBars(small));
    if (QByteArray failure
        = firstOf({expectBar("horizontal", horizontalBar(small, background, 60), Bar::Shown),
            expectBar("vertical", verticalBar(small, background, 20), Bar::Shown)});
        !failure.isEmpty())
        return failure;
    // The picture starts at (64, 20), so both coordinates must have become smaller. Otherwise the
    // checks after growing back would say nothing about the view's return to position 0.
    if (!picture || picture->x() >= 64 || picture->y() >= 20)
        return "the thumbs did not scroll the view (picture at " + describe(picture) + ')';

    if (!desk.resizeClient(Form1Layout::clientSize))
        return "the window did not take its first size again";
    const WindowShot restored = desk.shot();
    restored.keep(QStringLiteral("resized-back"));
    const QSize full = Form1Layout::boxClientSize;
    // Bars alone are not enough: a view that kept its old scroll position would show none but
    // leave picture and panel shifted to the upper left.
    return firstOf(
        {expectBar("horizontal", horizontalBar(restored, background, full.width()), Bar::Hidden),
            expectBar("vertical", verticalBar(restored, background, full.height()), Bar::Hidden),
            expectAt("the picture", restored.picturePosition(restored.boxArea()),
                Form1Layout::picture.topLeft()),
            expectAt("the panel", restored.panelPosition(), Form1Layout::panel.topLeft())});
}

QByteArray draggingWhileScrolledFollowsThePointer(ScrollDesk &desk)
{
    // Left and Top count from the visible corner: the grab point stays under the pointer.
    if (QByteArray failure = shrinkAndScrollHalfway(desk); !failure.isEmpty())
        return failure;
    // Read from the screen after scrolling, so it is the panel's visible position and not the one
    // in the layout.
    const std::optional<QPoint> panel = desk.shot().panelPosition();
    if (!panel)
        return "the panel is out of sight";
    // The panel must move by exactly the pointer's travel. A scroll offset added twice or left out
    // would displace it by that offset as well.
    dragBy(desk, *panel + QPoint(10, 10), QPoint(30, 20));
    return expectAt("the panel", desk.shot().panelPosition(), *panel + QPoint(30, 20));
}

void addChordFromTheBoxEdgeOrABarRows()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<Qt::Orientation>("along");

    // The visible area is 182 x 112 and each bar 14 thick, so adding 7 hits the middle of a bar
    // and adding 14 the first pixel beyond it, which is the edge: 182 + 14 = 196, the width of the
    // box inside its edge. The left and top edges are reached at -1.
    const int right = barredBox.width();
    const int bottom = barredBox.height();
    const int vertical = right + 7;
    const int horizontal = bottom + 7;
    const QList<std::tuple<const char *, QPoint, Qt::Orientation>> places {
        {"left edge", {-1, 60}, Qt::Horizontal},
        {"top edge", {79, -1}, Qt::Vertical},
        {"right edge", {right + 14, 60}, Qt::Horizontal},
        {"bottom edge", {79, bottom + 14}, Qt::Vertical},
        {"vertical bar's up arrow", {vertical, 5}, Qt::Vertical},
        {"vertical bar's thumb", {vertical, 60}, Qt::Vertical},
        {"vertical bar's trough", {vertical, bottom - 19}, Qt::Vertical},
        {"vertical bar's down arrow", {vertical, bottom - 5}, Qt::Vertical},
        {"horizontal bar's left arrow", {5, horizontal}, Qt::Horizontal},
        {"horizontal bar's thumb", {60, horizontal}, Qt::Horizontal},
        {"horizontal bar's trough", {right - 19, horizontal}, Qt::Horizontal},
        {"horizontal bar's right arrow", {right - 5, horizontal}, Qt::Horizontal},
    };
    // Twelve places with two buttons each make 24 rows. QTest checks a value's type against its
    // column, hence the cast of the button to int.
    for (const auto &[name, place, along] : places) {
        for (const auto &[buttonName, button] :
            {std::pair {"middle", MiddleButton}, {"right", RightButton}})
            QTest::addRow("%s held on the %s", buttonName, name) << int(button) << place << along;
    }
}

QByteArray chordFromTheBoxEdgeOrABar(
    ScrollDesk &desk, Button button, QPoint place, Qt::Orientation along)
{
    if (!desk.resizeClient(barredClient))
        return "the window did not take the size 200 x 130";
    // The arrow as the window shows it (a Wayland client sets it only once the pointer is in).
    desk.moveTo(place);
    // Kept for the end, where the cursor must look like this again.
    const CursorImage arrow = desk.cursor();
    desk.press(button);

    // Across the bar to the panel's column or row, then along the bar if need be. A thumb held
    // with the middle button (or a trough, whose press jumps the thumb) scrolls the view on moves
    // along its bar: the point is where the panel lies either way.
    const auto shownPanel = [&]() -> std::optional<QRect> {
        // The position comes from the screen and the size from the layout, as the view may have
        // scrolled since the press.
        const std::optional<QPoint> at = desk.shot().panelPosition();
        return at ? std::optional(QRect(*at, Form1Layout::panel.size())) : std::nullopt;
    };
    const auto travelTo = [&](QPoint to) {
        for (const QPoint point : pathBetween(desk.pointer(), to))
            desk.moveTo(point);
    };
    const QPoint onPanel(79, 60);
    // Leaves the bar at a right angle: from the vertical bar's up arrow at (189, 5) the lane is
    // (79, 5), in the panel's column. For a place on the edge the lane is the place itself, and
    // the way then leads straight to the panel.
    const QPoint lane
        = along == Qt::Vertical ? QPoint(onPanel.x(), place.y()) : QPoint(place.x(), onPanel.y());
    travelTo(lane);
    QPoint at = lane;
    std::optional<QRect> panel = shownPanel();
    // The margin of 2 keeps the press off the panel's outermost pixels. If the lane missed the
    // panel, the pointer goes on to (79, 60), and the panel is located again because that move may
    // have scrolled the view.
    if (!panel || !panel->adjusted(2, 2, -2, -2).contains(at)) {
        travelTo(onPanel);
        at = onPanel;
        panel = shownPanel();
    }
    if (!panel || !panel->adjusted(2, 2, -2, -2).contains(at))
        return "the pointer is not on the panel";

    desk.press(LeftButton);
    // The sample cursor shows that the left press began a drag even though another button is down.
    if (!isSampleCursor(desk.cursor()))
        return "the left press started no drag";
    const QPoint by(8, 5);
    // Checked at every point, not just at the end: with the press at (79, 60), a pointer at (83,
    // 62) must have the panel 4 further right and 2 further down.
    for (const QPoint point : pathBetween(at, at + by)) {
        desk.moveTo(point);
        if (QByteArray failure
            = expectAt("the panel", desk.shot().panelPosition(), panel->topLeft() + point - at);
            !failure.isEmpty())
            return "on the way, " + failure;
    }
    // The left button goes up first, so the drag has to end, and its cursor with it, while the
    // other button is still held.
    desk.release(LeftButton);
    if (!(desk.cursor() == arrow))
        return "the drag cursor stays";
    desk.release(button);
    // This shot follows the second release, which must not move the panel any more.
    return expectAt("the panel", desk.shot().panelPosition(), panel->topLeft() + by);
}

void addWheelAndKeyRows()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("where");

    // In the 196 x 146 box with both bars: content, panel, and each bar.
    const QList<std::pair<const char *, QPoint>> places {{"content", {100, 100}},
        {"panel", {30, 60}}, {"horizontal bar", {100, 141}}, {"vertical bar", {191, 70}}};
    // Four directions over four places give 16 rows; the turns go through DragDesk as buttons.
    const QList<std::pair<const char *, Button>> turns {
        {"down", WheelDown}, {"up", WheelUp}, {"right", WheelRight}, {"left", WheelLeft}};
    for (const auto &[place, point] : places)
        for (const auto &[turn, button] : turns)
            QTest::addRow("wheel %s over the %s", turn, place)
                << Input::Wheel << int(button) << point;

    const QList<std::pair<const char *, Key>> keys {{"Down", Key::Down}, {"Right", Key::Right},
        {"Page Down", Key::PageDown}, {"Page Up", Key::PageUp}, {"End", Key::End},
        {"Home", Key::Home}, {"Tab", Key::Tab}, {"space", Key::Space}};
    // Key rows carry the same content point as the wheel rows, so the pointer rests on neither a
    // bar nor the panel while typing.
    for (const auto &[name, key] : keys)
        QTest::addRow("key %s", name) << Input::Key << int(key) << QPoint(100, 100);
}

QByteArray wheelAndKeysLeaveTheView(ScrollDesk &desk, Input input, int code, QPoint where)
{
    // The view must stand between its ends, with room in each direction. At position 0 a turn up
    // or left, or the Home key, could not move it and would pass without proving anything.
    if (QByteArray failure = shrinkAndScrollHalfway(desk); !failure.isEmpty())
        return failure;
    // Pointer and focus are settled before the first shot, so whatever they change in the window
    // appears in both pictures.
    desk.moveTo(where);
    desk.focus();
    const WindowShot before = desk.shot();
    for (int repeat = 0; repeat < 3; ++repeat) {
        if (input == Input::Wheel)
            desk.turn(Button(code));
        else
            desk.typeKey(Key(code));
    }
    const WindowShot after = desk.shot();
    // The whole picture is compared, so a moved thumb or any other changed pixel counts as well as
    // shifted content.
    if (after.image() == before.image())
        return {};
    // Kept only on failure, and named after the current table row so that rows do not share a
    // name.
    after.keep(QStringLiteral("scrolled-by-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    return "the view moved";
}

} // namespace E2e
