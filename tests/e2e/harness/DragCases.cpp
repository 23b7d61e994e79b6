/*
 * Holds drags as data and plays them on any desk. A case is a list of steps, and each step carries
 * what to do together with where its control has to be afterwards and which cursor has to show.
 * The functions returning cases build these lists with the small step makers. playDragCase()
 * carries out one step at a time through perform(), records the position the step expects, and
 * lets check() compare both controls and the cursor with the screen. The first failure ends the
 * case.
 */
#include "DragCases.h"

#include "Describe.h"
#include "Form1Layout.h"
#include "Travel.h"

#include <QTest>

#include <map>

namespace E2e {

namespace {

// Where the picture is looked for: clear of any scroll bar, whose pixels may be silver too.
constexpr QRect pictureSearchArea(0, 0, 310, 168);
// Far outside the window, in the box's client coordinates.
constexpr QPoint outside(600, 400);
// A place of the box where no control lies at the start.
constexpr QPoint bare(280, 170);
// Grab points count from the control's own top left corner.
constexpr QPoint panelGrab(10, 10);
constexpr QPoint pictureGrab(100, 20);
// One leg of a drag. Expected positions are multiples of it: two legs make 12,8 and three make
// 18,12.
constexpr QPoint by(6, 4);

QByteArray nameOf(Control control)
{
    return control == Control::Panel ? "the panel" : "the picture";
}

// Goes to the control with no button held, which moves nothing, then drags it by `by` with the
// left button: a drag that stuck, or a capture left on the other control, shows here.
QList<Step> anOrdinaryDrag(Control control, QPoint at)
{
    const QPoint grab = at + (control == Control::Panel ? panelGrab : pictureGrab);
    return {on(control, jump(grab, at, Cursor::Arrow)),
        on(control, press(LeftButton, at, Cursor::Drag)),
        on(control, glide(grab + by, at + by, Cursor::Drag)),
        on(control, release(LeftButton, at + by, Cursor::Arrow))};
}

} // namespace

// The pointer stays empty, since perform() reads it for a jump or a glide and presses wherever the
// pointer already is.
Step press(int button, QPoint controlAt, Cursor cursor)
{
    return {Action::Press, button, {}, controlAt, cursor, std::nullopt};
}
Step release(int button, QPoint controlAt, Cursor cursor)
{
    return {Action::Release, button, {}, controlAt, cursor, std::nullopt};
}
// Moves through the points in between and is watched at each of them. The button is a filler that
// perform() does not read here.
Step glide(QPoint pointer, QPoint controlAt, Cursor cursor)
{
    return {Action::Glide, LeftButton, pointer, controlAt, cursor, std::nullopt};
}
// Goes there in a single move, so the control is looked at just once, after it.
Step jump(QPoint pointer, QPoint controlAt, Cursor cursor)
{
    return {Action::Jump, LeftButton, pointer, controlAt, cursor, std::nullopt};
}
// The wheel direction travels in the button field.
Step turn(int wheel, QPoint controlAt, Cursor cursor)
{
    return {Action::Turn, wheel, {}, controlAt, cursor, std::nullopt};
}
// With Outside the cursor is not judged. The positions still are if the window shows after the
// step, as it should after Map.
Step toWindow(Action action, QPoint controlAt)
{
    return {action, LeftButton, {}, controlAt, Cursor::Outside, std::nullopt};
}
// Makes the step speak of this control instead of the case's own. The step is a copy, so the
// caller's stays as it was.
Step on(Control control, Step step)
{
    step.control = control;
    return step;
}

void addDragCaseRows(const QList<DragCase> &cases)
{
    // The test functions fetch the case by this column name.
    QTest::addColumn<DragCase>("dragCase");
    for (const DragCase &dragCase : cases)
        QTest::newRow(dragCase.name.constData()) << dragCase;
}

QRect startRect(Control control)
{
    return control == Control::Panel ? Form1Layout::panel : Form1Layout::picture;
}

std::optional<QPoint> positionOf(Control control, const WindowShot &shot)
{
    return control == Control::Panel ? shot.panelPosition()
                                     : shot.picturePosition(pictureSearchArea);
}

// The position in a step is where the control's corner has to be after it, not a distance. The
// pointer starts at the case's grab point, which playDragCase() goes to before the first step.
QList<DragCase> gestureCases()
{
    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint picture = Form1Layout::picture.topLeft();
    const QPoint box = panel + panelGrab;

    // In the picture's case the grab is 100,20 into it, so a pointer at 130,40 from the old corner
    // means a move by 30,20.
    QList<DragCase> cases {
        {"panel follows the pointer", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag),
                glide(box + QPoint(30, 20), panel + QPoint(30, 20), drag),
                release(LeftButton, panel + QPoint(30, 20), arrow)}},
        {"picture follows the pointer", Control::Picture, pictureGrab,
            {press(LeftButton, picture, drag),
                glide(picture + QPoint(130, 40), picture + QPoint(30, 20), drag),
                release(LeftButton, picture + QPoint(30, 20), arrow)}},
        {"press where the panel covers the picture drags the panel", Control::Panel, QPoint(60, 20),
            {press(LeftButton, panel, drag),
                glide(panel + QPoint(90, 40), panel + QPoint(30, 20), drag),
                release(LeftButton, panel + QPoint(30, 20), arrow)}},
        {"press and release without a move", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), release(LeftButton, panel, arrow)}},
    };
    // The panel stops at two legs, 12,8, when the second button is released. The pointer then goes
    // on to three legs with the left button still down, and the panel has to stay.
    for (const auto &[name, button] :
        {std::pair {"right", RightButton}, {"middle", MiddleButton}}) {
        cases.append({QByteArray(name)
                + " press during a drag changes nothing, its release ends "
                  "the drag",
            Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                press(button, panel + by, drag), glide(box + 2 * by, panel + 2 * by, drag),
                release(button, panel + 2 * by, arrow), glide(box + 3 * by, panel + 2 * by, arrow),
                release(LeftButton, panel + 2 * by, arrow)}});
        cases.append({QByteArray(name) + " press starts no drag", Control::Panel, panelGrab,
            {press(button, panel, arrow), glide(box + by, panel, arrow),
                release(button, panel, arrow)}});
    }
    // The moves out of the window are jumps. A glide expects its control either to follow all the
    // way or to stay all the way, which does not hold for a path that leaves the visible area
    // halfway.
    cases += {
        {"back and forward buttons do not end a drag", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                press(BackButton, panel + by, drag), release(BackButton, panel + by, drag),
                press(ForwardButton, panel + by, drag), release(ForwardButton, panel + by, drag),
                glide(box + 2 * by, panel + 2 * by, drag),
                release(LeftButton, panel + 2 * by, arrow)}},
        {"back button starts no drag", Control::Panel, panelGrab,
            {press(BackButton, panel, arrow), glide(box + by, panel, arrow),
                release(BackButton, panel, arrow)}},
        {"wheel during a drag changes nothing", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                turn(WheelDown, panel + by, drag), turn(WheelUp, panel + by, drag),
                glide(box + 2 * by, panel + 2 * by, drag),
                release(LeftButton, panel + 2 * by, arrow)}},
        {"second press of a double click starts a drag", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), release(LeftButton, panel, arrow),
                press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                release(LeftButton, panel + by, arrow)}},
        // Far outside the window: the capture still reports the move, which ends the drag.
        {"panel: one move far outside the window ends the drag", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                jump(outside, panel + by, arrow), glide(box + 3 * by, panel + by, arrow),
                release(LeftButton, panel + by, arrow)}},
        // A button pressed where the program never saw it go down, still held: the drag that
        // starts while it is held gets its moves and its release all the same.
        {"drag while a button pressed outside the window is held", Control::Panel, panelGrab,
            {jump(outside, panel, Cursor::Outside), press(MiddleButton, panel, Cursor::Outside),
                jump(box, panel, arrow), press(LeftButton, panel, drag),
                glide(box + by, panel + by, drag), glide(box + 2 * by, panel + 2 * by, drag),
                release(LeftButton, panel + 2 * by, arrow),
                release(MiddleButton, panel + 2 * by, arrow)}},
        {"picture: one move far outside the window ends the drag", Control::Picture, pictureGrab,
            {press(LeftButton, picture, drag),
                glide(picture + pictureGrab + by, picture + by, drag),
                jump(outside, picture + by, arrow),
                glide(picture + pictureGrab + 3 * by, picture + by, arrow),
                release(LeftButton, picture + by, arrow)}},
    };
    return cases;
}

// Takes the pointer to the last pixel that still drags and then one pixel further, where the drag
// has to end with the control left at its last position. Coming back inside must not take the drag
// up again.
QList<DragCase> edgeCases()
{
    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const int clientWidth = Form1Layout::boxClientSize.width();
    const int clientHeight = Form1Layout::boxClientSize.height();
    const QPoint inside(100, 100);

    // The left and top edges with the picture, whose bottom-right corner stays in sight.
    const QPoint picture = Form1Layout::picture.topLeft();
    // The picture starts at 64,20. Grabbed at 20,100 it is pressed at 84,120, so a pointer at x =
    // 1 has gone 83 to the left and puts the corner at -19. In the second case the press is at
    // 150,40, and going up to y = 1 takes 39 off the top, again to -19.
    QList<DragCase> cases {
        {"picture: PX = 1 moves, PX = 0 ends the drag", Control::Picture, QPoint(20, 100),
            {press(LeftButton, picture, drag), glide({1, 120}, {-19, 20}, drag),
                glide({0, 120}, {-19, 20}, arrow), glide(inside, {-19, 20}, arrow),
                release(LeftButton, {-19, 20}, arrow)}},
        {"picture: PY = 1 moves, PY = 0 ends the drag", Control::Picture, QPoint(86, 20),
            {press(LeftButton, picture, drag), glide({150, 1}, {64, -19}, drag),
                glide({150, 0}, {64, -19}, arrow), glide(inside, {64, -19}, arrow),
                release(LeftButton, {64, -19}, arrow)}},
    };

    // The right and bottom edges with the panel, whose top-left corner stays in sight.
    const QPoint panel = Form1Layout::panel.topLeft();
    // Pixels count from 0, so the last column inside is the width less one, and the last row the
    // height less one. The panel's corner is then 10 pixels to the left of the pointer and 10
    // above it.
    const QPoint rightmost(clientWidth - 1, 58);
    const QPoint atRight = rightmost - panelGrab;
    const QPoint lowest(32, clientHeight - 1);
    const QPoint atBottom = lowest - panelGrab;
    cases += {
        {"panel: PX = ClientWidth - 1 still moves", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(rightmost, atRight, drag),
                release(LeftButton, atRight, arrow)}},
        {"panel: PX = ClientWidth ends the drag", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(rightmost, atRight, drag),
                glide({clientWidth, 58}, atRight, arrow), glide(inside, atRight, arrow),
                release(LeftButton, atRight, arrow)}},
        {"panel: PY = ClientHeight - 1 still moves", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(lowest, atBottom, drag),
                release(LeftButton, atBottom, arrow)}},
        {"panel: PY = ClientHeight ends the drag", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(lowest, atBottom, drag),
                glide({32, clientHeight}, atBottom, arrow), glide(inside, atBottom, arrow),
                release(LeftButton, atBottom, arrow)}},
    };

    // Dragged low, the panel brings up the vertical bar, which narrows the visible area for the
    // moves that follow.
    const int barredWidth = 316;
    // With the pointer at y = 150 the panel's top is at 140. The pointer then goes right to x =
    // 315, with the panel at 305,140, and at 316 the drag ends, although that column was inside
    // before the bar came up.
    const QPoint low(32, 150);
    const QPoint lowRight(barredWidth - 1, 150);
    cases.append(
        {"panel: a bar shown during the drag moves the right edge", Control::Panel, panelGrab,
            {press(LeftButton, panel, drag), glide(low, low - panelGrab, drag),
                glide(lowRight, lowRight - panelGrab, drag),
                glide({barredWidth, 150}, lowRight - panelGrab, arrow),
                release(LeftButton, lowRight - panelGrab, arrow)}});

    // Each button's release ends the drag at once, and the drag stays ended.
    for (const auto &[name, button] :
        {std::pair {"left", LeftButton}, {"right", RightButton}, {"middle", MiddleButton}}) {
        // The left button is already down from the drag, so just the other two need a press before
        // their release can be tried.
        QList<Step> steps {
            press(LeftButton, panel, drag), glide(panel + panelGrab + by, panel + by, drag)};
        if (button != LeftButton)
            steps.append(press(button, panel + by, drag));
        // The pointer goes on for two more legs after the release. For the right and middle
        // buttons the left one is still held meanwhile, which must not keep the drag alive.
        steps += {release(button, panel + by, arrow),
            glide(panel + panelGrab + 3 * by, panel + by, arrow)};
        if (button != LeftButton)
            steps.append(release(LeftButton, panel + by, arrow));
        // The panel was left one leg from its start, so the next drag begins there and ends at two
        // legs, 12,8.
        steps += anOrdinaryDrag(Control::Panel, panel + by);
        cases.append({QByteArray(name) + " release ends the drag until the next left press",
            Control::Panel, panelGrab, steps});
    }
    return cases;
}

// Cases with more than one button down, where the press that starts the drag and the release that
// ends it may belong to different buttons and controls. Each ends with all buttons up and an
// ordinary drag of the control that was not dragged before, to show that nothing is left over.
QList<DragCase> chordCases()
{
    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint picture = Form1Layout::picture.topLeft();
    const QPoint onPanel = panel + panelGrab;
    const QPoint onPicture = picture + pictureGrab;
    // The case belongs to the panel, where the first button goes down, so the steps that speak of
    // the picture have to say so.
    const auto onPic = [](Step step) { return on(Control::Picture, step); };

    QList<DragCase> cases;
    for (const auto &[name, button] :
        {std::pair {"right", RightButton}, {"middle", MiddleButton}}) {
        const QByteArray held(name);
        // The first button goes down on the panel without moving it, and the left press then takes
        // the picture. Releasing the first button stops the picture at one leg, 6,4. The pointer
        // goes on to two legs with the left button down, and the picture stays.
        cases.append(
            {held + " held from the panel, left drags the picture, " + held + " released first",
                Control::Panel, panelGrab,
                QList<Step> {press(button, panel, arrow), onPic(jump(onPicture, picture, arrow)),
                    onPic(press(LeftButton, picture, drag)),
                    onPic(glide(onPicture + by, picture + by, drag)),
                    onPic(release(button, picture + by, arrow)),
                    onPic(glide(onPicture + 2 * by, picture + by, arrow)),
                    onPic(release(LeftButton, picture + by, arrow))}
                    + anOrdinaryDrag(Control::Panel, panel)});
        // The same chord released in the other order: the left release ends the drag, and the
        // button still held must not go on moving either control.
        cases.append({held + " held from the panel, left drags the picture, left released first",
            Control::Panel, panelGrab,
            QList<Step> {press(button, panel, arrow), onPic(jump(onPicture, picture, arrow)),
                onPic(press(LeftButton, picture, drag)),
                onPic(glide(onPicture + by, picture + by, drag)),
                onPic(release(LeftButton, picture + by, arrow)),
                onPic(glide(onPicture + 2 * by, picture + by, arrow)),
                onPic(release(button, picture + by, arrow))}
                + anOrdinaryDrag(Control::Panel, panel)});
        // Here the second button joins a running drag. The panel keeps following up to two legs,
        // and after the left release the last button down moves nothing.
        cases.append({"left drags the panel, " + held + " pressed, left released first",
            Control::Panel, panelGrab,
            QList<Step> {press(LeftButton, panel, drag), glide(onPanel + by, panel + by, drag),
                press(button, panel + by, drag), glide(onPanel + 2 * by, panel + 2 * by, drag),
                release(LeftButton, panel + 2 * by, arrow),
                glide(onPanel + 3 * by, panel + 2 * by, arrow),
                release(button, panel + 2 * by, arrow)}
                + anOrdinaryDrag(Control::Picture, picture)});
        // The grab is the way from the panel's corner to the bare place, so playDragCase() starts
        // the pointer at 280,170, on neither control. The panel is still the one the steps speak
        // of.
        cases.append({held
                + " held from the bare box, left drags the panel out of the window "
                  "and back",
            Control::Panel, bare - panel,
            QList<Step> {press(button, panel, arrow), jump(onPanel, panel, arrow),
                press(LeftButton, panel, drag), glide(onPanel + by, panel + by, drag),
                jump(outside, panel + by, arrow), glide(onPanel + 3 * by, panel + by, arrow),
                release(LeftButton, panel + by, arrow), release(button, panel + by, arrow)}
                + anOrdinaryDrag(Control::Picture, picture)});
        // The button goes down outside the window, so those two steps do not judge the cursor. Its
        // release inside still has to end the drag.
        cases.append({held + " pressed outside the window, left drags the picture, " + held
                + " released first",
            Control::Picture, pictureGrab,
            QList<Step> {jump(outside, picture, Cursor::Outside),
                press(button, picture, Cursor::Outside), jump(onPicture, picture, arrow),
                press(LeftButton, picture, drag), glide(onPicture + by, picture + by, drag),
                release(button, picture + by, arrow),
                glide(onPicture + 2 * by, picture + by, arrow),
                release(LeftButton, picture + by, arrow)}
                + anOrdinaryDrag(Control::Panel, panel)});
    }
    // Three buttons are down at once. The middle release ends the drag at one leg, and the two
    // releases after it change nothing.
    cases.append({"right and middle held, left drags the panel, middle ends it", Control::Panel,
        bare - panel,
        QList<Step> {press(RightButton, panel, arrow), press(MiddleButton, panel, arrow),
            jump(onPanel, panel, arrow), press(LeftButton, panel, drag),
            glide(onPanel + by, panel + by, drag), release(MiddleButton, panel + by, arrow),
            glide(onPanel + 2 * by, panel + by, arrow), release(RightButton, panel + by, arrow),
            release(LeftButton, panel + by, arrow)}
            + anOrdinaryDrag(Control::Picture, picture)});
    return cases;
}

// The window goes away in the middle of a drag, which has to end it. The cases differ in whether
// the button is released while the window is gone or after it is back.
QList<DragCase> windowLostCases(bool canMinimise)
{
    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint box = panel + panelGrab;
    const QList<Step> start {press(LeftButton, panel, drag), glide(box + by, panel + by, drag)};
    // The pointer first moves on to three legs while the panel stays at one, so the new press
    // lands 22,18 into the panel, two legs beyond the first grab. Two more legs of the pointer
    // then take the panel from one to three.
    const QList<Step> afterwards {glide(box + 3 * by, panel + by, arrow),
        press(LeftButton, panel + by, drag), glide(box + 5 * by, panel + 3 * by, drag),
        release(LeftButton, panel + 3 * by, arrow)};
    const Step unmap = toWindow(Action::Unmap, panel + by);
    const Step map = toWindow(Action::Map, panel + by);
    // Outside fits both cases: while the window is hidden check() has nothing to look at, and when
    // it is back the positions are compared without the cursor.
    const Step letGo = release(LeftButton, panel + by, Cursor::Outside);
    QList<DragCase> cases {
        {"unmapped, released, mapped", Control::Panel, panelGrab,
            start + QList {unmap, letGo, map} + afterwards},
        {"unmapped and mapped, released after", Control::Panel, panelGrab,
            start + QList {unmap, map, glide(box + 2 * by, panel + by, arrow), letGo} + afterwards},
    };
    // Iconifying takes a window manager to carry it out, so the caller says whether there is one.
    if (canMinimise)
        cases.append({"minimised, released, restored", Control::Panel, panelGrab,
            start + QList {toWindow(Action::Iconify, panel + by), letGo, map} + afterwards});
    return cases;
}

namespace {

using Places = std::map<Control, QPoint>;

// Carries out the step. A glide is watched at every point on its way: a control that follows
// keeps its grab point under the pointer throughout, one that does not stays put.
QByteArray perform(DragDesk &desk, const Step &step, Control control, const Places &places)
{
    switch (step.action) {
    case Action::Press:
        // The step keeps its button as a number, which the desk takes as a Button.
        desk.press(Button(step.button));
        break;
    case Action::Release:
        desk.release(Button(step.button));
        break;
    case Action::Turn:
        desk.turn(Button(step.button));
        break;
    case Action::Jump:
        desk.moveTo(step.pointer);
        break;
    case Action::Unmap:
    case Action::Map:
    case Action::Iconify:
        // The desk reports a failed change itself, and the text goes on as this step's failure.
        return desk.changeWindow(step.action);
    case Action::Glide: {
        const QPoint from = desk.pointer();
        // Where the control was before this step: playDragCase() records the new position after
        // perform() has returned.
        const QPoint start = places.at(control);
        // Whether the control has to follow is read from the step: a glide that ends with it
        // somewhere else is a drag, one that ends with it in the same place is not.
        const bool follows = step.controlAt != start;
        for (const QPoint point : pathBetween(from, step.pointer)) {
            desk.moveTo(point);
            // With a glide from 32,58 and the control at 22,48, the point 35,60 expects it at
            // 25,50. The last point is compared with the step's own position in check().
            const QPoint expected = follows ? start + point - from : start;
            const std::optional<QPoint> actual = positionOf(control, desk.shot());
            if (actual != expected)
                return "on the way, " + nameOf(control) + " is at " + describe(actual)
                    + ", expected " + describe(expected);
        }
        break;
    }
    }
    return {};
}

// Empty when the window shows what the step expects, else what went wrong.
QByteArray check(DragDesk &desk, const Step &step, const Places &places, const CursorImage &arrow)
{
    // A hidden window has no controls to find. A pointer that is merely outside a shown window
    // still has both positions compared.
    if (step.cursor == Cursor::Outside && !desk.windowShown())
        return {};
    const WindowShot shot = desk.shot();
    // Both controls are compared after each step, so a drag that moves the wrong one, or both, is
    // found as well.
    for (const auto &[control, expected] : places) {
        const std::optional<QPoint> actual = positionOf(control, shot);
        if (actual != expected)
            return nameOf(control) + " is at " + describe(actual) + ", expected "
                + describe(expected);
    }
    const CursorImage cursor = desk.cursor();
    if (step.cursor == Cursor::Drag && !isSampleCursor(cursor))
        return "the drag cursor does not show (" + describe(cursor) + ')';
    // Compared with the cursor seen before the first press, not with a fixed image, so it does not
    // matter what the desktop's arrow looks like.
    if (step.cursor == Cursor::Arrow && !(cursor == arrow))
        return "the cursor is not the arrow (" + describe(cursor) + ')';
    return {};
}

} // namespace

// The controls have to be at their starting places when this is called, as in a program just
// started; the expected positions begin from there.
QByteArray playDragCase(DragDesk &desk, const DragCase &dragCase)
{
    desk.moveTo(startRect(dragCase.control).topLeft() + dragCase.grab);
    // Taken with no button of the case pressed yet, as the reference for each later step that
    // expects the arrow.
    const CursorImage arrow = desk.cursor();
    if (isSampleCursor(arrow))
        return "the drag cursor shows before any press";
    Places places {{Control::Panel, Form1Layout::panel.topLeft()},
        {Control::Picture, Form1Layout::picture.topLeft()}};
    for (qsizetype i = 0; i < dragCase.steps.size(); ++i) {
        const Step &step = dragCase.steps[i];
        // A step without a control of its own speaks of the case's.
        const Control control = step.control.value_or(dragCase.control);
        QByteArray failure = perform(desk, step, control, places);
        // Set between the two calls on purpose: perform() needs the position before the step and
        // check() the one after it. Only this control's entry changes, so the other one is
        // expected to stay.
        places[control] = step.controlAt;
        if (failure.isEmpty())
            failure = check(desk, step, places, arrow);
        if (!failure.isEmpty()) {
            // Keeps the picture of the window under the case's name. Steps are counted from 1 in
            // the message, so "step 3" is the third in the list.
            desk.shot().keep(QString::fromLatin1(dragCase.name));
            return "step " + QByteArray::number(i + 1) + ": " + failure;
        }
    }
    return {};
}

} // namespace E2e
