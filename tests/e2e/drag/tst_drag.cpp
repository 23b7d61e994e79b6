// Dragging the picture and the panel with real mouse input, watched on the screen.
#include "Form1Layout.h"
#include "Session.h"
#include "Wait.h"
#include "WindowShot.h"

#include <QTest>

#include <X11/keysym.h>

using namespace E2e;

namespace {

enum class Control { Picture, Panel };
// Unmap, Map and Iconify are done to the window by another client (the test's own connection).
enum class Action { Press, Release, Glide, Jump, Unmap, Map, Iconify };
// Outside the window, with no grab of the program's, the root window's cursor shows: not checked.
enum class Cursor { Drag, Arrow, Outside };

// One thing the user does, and what the screen should then show.
struct Step {
    Action action;
    int button = LeftButton;
    // Glide (small steps) or Jump (one event) to this point of the scroll box's client area.
    QPoint pointer;
    // Left and Top of the pressed control afterwards; the other control never moves.
    QPoint controlAt;
    Cursor cursor = Cursor::Arrow;
};

Step press(int button, QPoint controlAt, Cursor cursor)
{
    return {Action::Press, button, {}, controlAt, cursor};
}
Step release(int button, QPoint controlAt, Cursor cursor)
{
    return {Action::Release, button, {}, controlAt, cursor};
}
Step glide(QPoint pointer, QPoint controlAt, Cursor cursor)
{
    return {Action::Glide, LeftButton, pointer, controlAt, cursor};
}
Step jump(QPoint pointer, QPoint controlAt, Cursor cursor)
{
    return {Action::Jump, LeftButton, pointer, controlAt, cursor};
}
// Done to the window while it is off the screen or on it again; nothing on the screen is checked.
Step toWindow(Action action, QPoint controlAt)
{
    return {action, LeftButton, {}, controlAt, Cursor::Outside};
}

QRect startRect(Control control)
{
    return control == Control::Panel ? Form1Layout::panel : Form1Layout::picture;
}

// Where the picture is looked for: clear of any scroll bar, whose pixels may be silver too.
constexpr QRect pictureSearchArea(0, 0, 310, 168);

std::optional<QPoint> positionOf(Control control, const WindowShot &shot)
{
    return control == Control::Panel ? shot.panelPosition()
                                     : shot.picturePosition(pictureSearchArea);
}

// The sample cursor is 32 x 32 with its hot spot in the middle; the arrow is neither.
bool isSampleCursor(const CursorImage &cursor)
{
    return cursor.size == QSize(32, 32) && cursor.hotSpot == QPoint(16, 16);
}

QByteArray describe(const std::optional<QPoint> &point)
{
    return point ? QByteArray::number(point->x()) + ',' + QByteArray::number(point->y())
                 : QByteArrayLiteral("not found");
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

namespace {

// The pressed control, its grab point and the steps, as runSteps reads them.
void addStepColumns()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QList<Step>>("steps");
}

} // namespace

class tst_Drag : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gestures_data();
    void gestures();
    void edgesOfTheVisibleArea_data();
    void edgesOfTheVisibleArea() { gestures(); }
    void panelStaysAboveThePicture();
    void windowLostMidDrag_data();
    void windowLostMidDrag();
    void chordStartedOnTheBoxEdgeOrABar_data();
    void chordStartedOnTheBoxEdgeOrABar();
    void dragAfterABarsContextMenu_data();
    void dragAfterABarsContextMenu();

private:
    bool startSession(Desktop &desktop);
    void runSteps();
    QByteArray perform(const Step &step, Control control, QPoint controlAt);
    QByteArray checkStep(const Step &step, Control control, const CursorImage &arrow);

    std::unique_ptr<Desktop> m_desktop;
    // Started by the first test that needs a window manager.
    std::unique_ptr<Desktop> m_managedDesktop;
    std::unique_ptr<Session> m_session;
    Desktop *m_sessionDesktop = nullptr;
    XDisplay &display() const { return m_sessionDesktop->display(); }
};

void tst_Drag::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Drag::init()
{
    if (QByteArrayView(QTest::currentTestFunction()) != "windowLostMidDrag")
        QVERIFY(startSession(*m_desktop));
}

bool tst_Drag::startSession(Desktop &desktop)
{
    QString error;
    m_session = Session::start(desktop, {}, &error);
    m_sessionDesktop = &desktop;
    if (!m_session)
        qWarning("%s", qPrintable(error));
    return m_session != nullptr;
}

void tst_Drag::cleanup()
{
    m_session.reset();
}

void tst_Drag::gestures_data()
{
    addStepColumns();

    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint picture = Form1Layout::picture.topLeft();
    const QPoint panelGrab(10, 10);
    const QPoint box = panel + panelGrab;
    const QPoint by(6, 4);

    QTest::newRow("panel follows the pointer")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag),
               glide(box + QPoint(30, 20), panel + QPoint(30, 20), drag),
               release(LeftButton, panel + QPoint(30, 20), arrow)};
    QTest::newRow("picture follows the pointer")
        << Control::Picture << QPoint(100, 20)
        << QList<Step> {press(LeftButton, picture, drag),
               glide(picture + QPoint(130, 40), picture + QPoint(30, 20), drag),
               release(LeftButton, picture + QPoint(30, 20), arrow)};
    QTest::newRow("press where the panel covers the picture drags the panel")
        << Control::Panel << QPoint(60, 20)
        << QList<Step> {press(LeftButton, panel, drag),
               glide(panel + QPoint(90, 40), panel + QPoint(30, 20), drag),
               release(LeftButton, panel + QPoint(30, 20), arrow)};
    QTest::newRow("press and release without a move")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag), release(LeftButton, panel, arrow)};

    for (const auto &[name, button] :
        {std::pair {"right", RightButton}, {"middle", MiddleButton}}) {
        QTest::addRow("%s press during a drag changes nothing, its release ends the drag", name)
            << Control::Panel << panelGrab
            << QList<Step> {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
                   press(button, panel + by, drag), glide(box + 2 * by, panel + 2 * by, drag),
                   release(button, panel + 2 * by, arrow),
                   glide(box + 3 * by, panel + 2 * by, arrow),
                   release(LeftButton, panel + 2 * by, arrow)};
        QTest::addRow("%s press starts no drag", name)
            << Control::Panel << panelGrab
            << QList<Step> {press(button, panel, arrow), glide(box + by, panel, arrow),
                   release(button, panel, arrow)};
    }
    QTest::newRow("back and forward buttons do not end a drag")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
               press(BackButton, panel + by, drag), release(BackButton, panel + by, drag),
               press(ForwardButton, panel + by, drag), release(ForwardButton, panel + by, drag),
               glide(box + 2 * by, panel + 2 * by, drag),
               release(LeftButton, panel + 2 * by, arrow)};
    QTest::newRow("back button starts no drag")
        << Control::Panel << panelGrab
        << QList<Step> {press(BackButton, panel, arrow), glide(box + by, panel, arrow),
               release(BackButton, panel, arrow)};
    QTest::newRow("wheel during a drag changes nothing")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
               press(WheelDown, panel + by, drag), release(WheelDown, panel + by, drag),
               press(WheelUp, panel + by, drag), release(WheelUp, panel + by, drag),
               glide(box + 2 * by, panel + 2 * by, drag),
               release(LeftButton, panel + 2 * by, arrow)};
    QTest::newRow("second press of a double click starts a drag")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag), release(LeftButton, panel, arrow),
               press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
               release(LeftButton, panel + by, arrow)};

    // Far outside the window: the capture still reports the move, which ends the drag.
    const QPoint outside(600, 400);
    QTest::newRow("panel: one move far outside the window ends the drag")
        << Control::Panel << panelGrab
        << QList<Step> {press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
               jump(outside, panel + by, arrow), glide(box + 3 * by, panel + by, arrow),
               release(LeftButton, panel + by, arrow)};
    // A button pressed where the program never saw it go down, still held: the drag that starts
    // while it is held gets its moves and its release all the same.
    QTest::newRow("drag while a button pressed outside the window is held")
        << Control::Panel << panelGrab
        << QList<Step> {jump(outside, panel, Cursor::Outside),
               press(MiddleButton, panel, Cursor::Outside), jump(box, panel, arrow),
               press(LeftButton, panel, drag), glide(box + by, panel + by, drag),
               glide(box + 2 * by, panel + 2 * by, drag),
               release(LeftButton, panel + 2 * by, arrow),
               release(MiddleButton, panel + 2 * by, arrow)};
    const QPoint pictureBox = picture + QPoint(100, 20);
    QTest::newRow("picture: one move far outside the window ends the drag")
        << Control::Picture << QPoint(100, 20)
        << QList<Step> {press(LeftButton, picture, drag),
               glide(pictureBox + by, picture + by, drag), jump(outside, picture + by, arrow),
               glide(pictureBox + 3 * by, picture + by, arrow),
               release(LeftButton, picture + by, arrow)};
}

void tst_Drag::edgesOfTheVisibleArea_data()
{
    addStepColumns();

    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const int clientWidth = Form1Layout::boxClientSize.width();
    const int clientHeight = Form1Layout::boxClientSize.height();
    const QPoint inside(100, 100);

    // The left and top edges with the picture, whose bottom-right corner stays in sight.
    const QPoint picture = Form1Layout::picture.topLeft();
    QTest::newRow("picture: PX = 1 moves, PX = 0 ends the drag")
        << Control::Picture << QPoint(20, 100)
        << QList<Step> {press(LeftButton, picture, drag), glide({1, 120}, {-19, 20}, drag),
               glide({0, 120}, {-19, 20}, arrow), glide(inside, {-19, 20}, arrow),
               release(LeftButton, {-19, 20}, arrow)};
    QTest::newRow("picture: PY = 1 moves, PY = 0 ends the drag")
        << Control::Picture << QPoint(86, 20)
        << QList<Step> {press(LeftButton, picture, drag), glide({150, 1}, {64, -19}, drag),
               glide({150, 0}, {64, -19}, arrow), glide(inside, {64, -19}, arrow),
               release(LeftButton, {64, -19}, arrow)};

    // The right and bottom edges with the panel, whose top-left corner stays in sight.
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint grab(10, 10);
    const QPoint rightmost(clientWidth - 1, 58);
    const QPoint atRight = rightmost - grab;
    QTest::newRow("panel: PX = ClientWidth - 1 still moves")
        << Control::Panel << grab
        << QList<Step> {press(LeftButton, panel, drag), glide(rightmost, atRight, drag),
               release(LeftButton, atRight, arrow)};
    QTest::newRow("panel: PX = ClientWidth ends the drag")
        << Control::Panel << grab
        << QList<Step> {press(LeftButton, panel, drag), glide(rightmost, atRight, drag),
               glide({clientWidth, 58}, atRight, arrow), glide(inside, atRight, arrow),
               release(LeftButton, atRight, arrow)};
    const QPoint lowest(32, clientHeight - 1);
    const QPoint atBottom = lowest - grab;
    QTest::newRow("panel: PY = ClientHeight - 1 still moves")
        << Control::Panel << grab
        << QList<Step> {press(LeftButton, panel, drag), glide(lowest, atBottom, drag),
               release(LeftButton, atBottom, arrow)};
    QTest::newRow("panel: PY = ClientHeight ends the drag")
        << Control::Panel << grab
        << QList<Step> {press(LeftButton, panel, drag), glide(lowest, atBottom, drag),
               glide({32, clientHeight}, atBottom, arrow), glide(inside, atBottom, arrow),
               release(LeftButton, atBottom, arrow)};

    // Dragged low, the panel brings up the vertical bar, which narrows the visible area for the
    // moves that follow.
    const int barredWidth = 316;
    const QPoint low(32, 150);
    const QPoint lowRight(barredWidth - 1, 150);
    QTest::newRow("panel: a bar shown during the drag moves the right edge")
        << Control::Panel << grab
        << QList<Step> {press(LeftButton, panel, drag), glide(low, low - grab, drag),
               glide(lowRight, lowRight - grab, drag),
               glide({barredWidth, 150}, lowRight - grab, arrow),
               release(LeftButton, lowRight - grab, arrow)};
}

// The window goes off the screen while the left button is held, as when another client unmaps
// it, the window manager minimises it or shows the desktop: X ends the pointer grab and the
// release goes elsewhere. The drag ends there, as if released; it does not go on when the window
// comes back, with or without the button, and the next press starts a drag of its own.
void tst_Drag::windowLostMidDrag_data()
{
    addStepColumns();
    QTest::addColumn<bool>("windowManager");

    const auto drag = Cursor::Drag;
    const auto arrow = Cursor::Arrow;
    const QPoint panel = Form1Layout::panel.topLeft();
    const QPoint grab(10, 10);
    const QPoint box = panel + grab;
    const QPoint by(6, 4);
    const QList<Step> start {press(LeftButton, panel, drag), glide(box + by, panel + by, drag)};
    const QList<Step> afterwards {glide(box + 3 * by, panel + by, arrow),
        press(LeftButton, panel + by, drag), glide(box + 5 * by, panel + 3 * by, drag),
        release(LeftButton, panel + 3 * by, arrow)};
    const Step unmap = toWindow(Action::Unmap, panel + by);
    const Step map = toWindow(Action::Map, panel + by);
    const Step iconify = toWindow(Action::Iconify, panel + by);
    const Step letGo = release(LeftButton, panel + by, Cursor::Outside);
    for (const bool managed : {false, true}) {
        const char *desktop = managed ? "openbox" : "bare X";
        QTest::addRow("%s: unmapped, released, mapped", desktop)
            << Control::Panel << grab << start + QList {unmap, letGo, map} + afterwards << managed;
        QTest::addRow("%s: unmapped and mapped, released after", desktop) << Control::Panel << grab
                                                                          << start
                + QList {unmap, map, glide(box + 2 * by, panel + by, arrow), letGo} + afterwards
                                                                          << managed;
    }
    QTest::newRow("openbox: minimised, released, restored")
        << Control::Panel << grab << start + QList {iconify, letGo, map} + afterwards << true;
}

void tst_Drag::windowLostMidDrag()
{
    QFETCH(bool, windowManager);
    if (windowManager && !m_managedDesktop) {
        QString error;
        m_managedDesktop = Desktop::start({.windowManager = WindowManagerKind::Openbox}, &error);
        QVERIFY2(m_managedDesktop, qPrintable(error));
    }
    QVERIFY(startSession(windowManager ? *m_managedDesktop : *m_desktop));
    runSteps();
}

// The client size at which both bars show, with room in their troughs.
constexpr QSize barredClient(200, 130);
// The visible client area of the box then, inside its edge and the bars (14 pixels thick).
constexpr QSize barredBox(182, 112);

// Where the panel shows now, if it does.
std::optional<QRect> shownPanel(const WindowShot &shot)
{
    const std::optional<QPoint> at = shot.panelPosition();
    return at ? std::optional(QRect(*at, Form1Layout::panel.size())) : std::nullopt;
}

// A button held on the box's sunken edge or on a scroll bar, then a left press on the panel: the
// left press starts the drag, the moves follow, whatever the other button began there (Qt's grab
// gives that widget every later press and move).
void tst_Drag::chordStartedOnTheBoxEdgeOrABar_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("place");
    // From the place the pointer travels first across a bar, then along it, to the panel.
    QTest::addColumn<Qt::Orientation>("along");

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
    for (const auto &[name, place, along] : places) {
        for (const auto &[buttonName, button] :
            {std::pair {"middle", MiddleButton}, {"right", RightButton}})
            QTest::addRow("%s held on the %s", buttonName, name) << int(button) << place << along;
    }
}

void tst_Drag::chordStartedOnTheBoxEdgeOrABar()
{
    QFETCH(int, button);
    QFETCH(QPoint, place);
    QFETCH(Qt::Orientation, along);
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    QVERIFY(program.resizeClient(barredClient));
    const CursorImage arrow = display().cursorImage();
    pointer.moveTo(program.boxToScreen(place));
    pointer.press(button);

    // Across the bar to the panel's column or row, then along the bar if need be. A thumb held with
    // the middle button (or a trough, whose press jumps the thumb) scrolls the view on moves along
    // its bar: the point is where the panel lies either way.
    const QPoint onPanel(79, 60);
    const QPoint lane
        = along == Qt::Vertical ? QPoint(onPanel.x(), place.y()) : QPoint(place.x(), onPanel.y());
    pointer.moveInSteps(program.boxToScreen(lane));
    QPoint at = lane;
    std::optional<QRect> panel = shownPanel(WindowShot(program.grabClient()));
    if (!panel || !panel->adjusted(2, 2, -2, -2).contains(at)) {
        pointer.moveInSteps(program.boxToScreen(onPanel));
        at = onPanel;
        panel = shownPanel(WindowShot(program.grabClient()));
    }
    QVERIFY2(
        panel && panel->adjusted(2, 2, -2, -2).contains(at), "the pointer is not on the panel");

    pointer.press(LeftButton);
    QVERIFY2(isSampleCursor(display().cursorImage()), "the left press started no drag");
    const QPoint from = pointer.position();
    const QPoint by(8, 5);
    for (const QPoint point : Pointer::path(from, from + by)) {
        pointer.moveTo(point);
        const std::optional<QPoint> now = WindowShot(program.grabClient()).panelPosition();
        QCOMPARE(now, std::optional(panel->topLeft() + point - from));
    }
    pointer.release(LeftButton);
    QVERIFY2(display().cursorImage() == arrow, "the drag cursor stays");
    pointer.release(button);
    QCOMPARE(
        WindowShot(program.grabClient()).panelPosition(), std::optional(panel->topLeft() + by));
}

enum class Dismissal { Escape, ClickBeside, Choice };

// A right click on a bar opens its context menu; however it is dismissed, the next drag works.
void tst_Drag::dragAfterABarsContextMenu_data()
{
    QTest::addColumn<Dismissal>("dismissal");
    // The middle button held on the bar first, so that the bar holds Qt's grab.
    QTest::addColumn<bool>("middleHeld");
    for (const bool middleHeld : {false, true}) {
        const char *held = middleHeld ? ", the middle button held on the bar" : "";
        QTest::addRow("dismissed with Escape%s", held) << Dismissal::Escape << middleHeld;
        QTest::addRow("dismissed by a click beside it%s", held)
            << Dismissal::ClickBeside << middleHeld;
        QTest::addRow("dismissed by a choice%s", held) << Dismissal::Choice << middleHeld;
    }
}

void tst_Drag::dragAfterABarsContextMenu()
{
    QFETCH(Dismissal, dismissal);
    QFETCH(bool, middleHeld);
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    QVERIFY(program.resizeClient(barredClient));
    const CursorImage arrow = display().cursorImage();
    const QImage before = program.grabClient();
    pointer.moveTo(program.boxToScreen({barredBox.width() + 7, 60}));
    if (middleHeld)
        pointer.press(MiddleButton);
    pointer.click(RightButton);
    QVERIFY2(program.grabClient() != before, "no menu opened");
    const auto key = [&](unsigned long keysym) {
        display().fakeKey(keysym, true);
        display().fakeKey(keysym, false);
        program.settle();
    };
    switch (dismissal) {
    case Dismissal::Escape:
        key(XK_Escape);
        break;
    case Dismissal::ClickBeside:
        pointer.moveTo(program.boxToScreen({10, 10}));
        pointer.click(LeftButton);
        break;
    case Dismissal::Choice: // the first entry, "Scroll here"
        key(XK_Down);
        key(XK_Return);
        break;
    }
    if (middleHeld)
        pointer.release(MiddleButton);

    const std::optional<QPoint> panel = WindowShot(program.grabClient()).panelPosition();
    QVERIFY2(panel, "the panel does not show");
    const QPoint grab = *panel + QPoint(10, 10);
    pointer.moveTo(program.boxToScreen(grab));
    pointer.press(LeftButton);
    QVERIFY2(isSampleCursor(display().cursorImage()), "the left press started no drag");
    for (const QPoint point : Pointer::path(grab, grab + QPoint(8, 5))) {
        pointer.moveTo(program.boxToScreen(point));
        QCOMPARE(
            WindowShot(program.grabClient()).panelPosition(), std::optional(*panel + point - grab));
    }
    pointer.release(LeftButton);
    QVERIFY2(display().cursorImage() == arrow, "the drag cursor stays");
}

void tst_Drag::gestures()
{
    runSteps();
}

void tst_Drag::runSteps()
{
    QFETCH(Control, control);
    QFETCH(QPoint, grab);
    QFETCH(QList<Step>, steps);

    Program &program = m_session->program();
    m_session->pointer().moveTo(program.boxToScreen(startRect(control).topLeft() + grab));
    const CursorImage arrow = display().cursorImage();
    QVERIFY2(!isSampleCursor(arrow), "the drag cursor shows before any press");

    QPoint controlAt = startRect(control).topLeft();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QByteArray where = "step " + QByteArray::number(i + 1) + ": ";
        QByteArray failure = perform(steps[i], control, controlAt);
        if (failure.isEmpty())
            failure = checkStep(steps[i], control, arrow);
        if (!failure.isEmpty()) {
            WindowShot(program.grabClient()).keep(QString::fromLatin1(QTest::currentDataTag()));
            QFAIL((where + failure).constData());
        }
        controlAt = steps[i].controlAt;
    }
}

// Carries out the step. A glide is watched at every point on its way: a control that follows
// keeps its grab point under the pointer throughout, one that does not stays put.
QByteArray tst_Drag::perform(const Step &step, Control control, QPoint controlAt)
{
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    const QPoint target = program.boxToScreen(step.pointer);
    switch (step.action) {
    case Action::Press:
        pointer.press(step.button);
        break;
    case Action::Release:
        pointer.release(step.button);
        break;
    case Action::Jump:
        pointer.moveTo(target);
        break;
    case Action::Unmap:
    case Action::Iconify: {
        if (step.action == Action::Unmap)
            display().unmapWindow(program.window());
        else
            display().iconifyWindow(program.window());
        if (!waitUntil([&] { return !display().isViewable(program.window()); }, 5s))
            return "the window is still on the screen";
        program.settle();
        break;
    }
    case Action::Map: {
        display().mapWindow(program.window());
        if (!waitUntil([&] { return display().isViewable(program.window()); }, 5s))
            return "the window did not come back";
        program.settle();
        break;
    }
    case Action::Glide: {
        const QPoint from = pointer.position();
        const bool follows = step.controlAt != controlAt;
        for (const QPoint point : Pointer::path(from, target)) {
            pointer.moveTo(point);
            const QPoint expected = follows ? controlAt + point - from : controlAt;
            const std::optional<QPoint> actual
                = positionOf(control, WindowShot(program.grabClient()));
            if (actual != expected)
                return "on the way, the pressed control is at " + describe(actual) + ", expected "
                    + describe(expected);
        }
        break;
    }
    }
    return {};
}

// Empty when the screen shows what the step expects, else what went wrong.
QByteArray tst_Drag::checkStep(const Step &step, Control control, const CursorImage &arrow)
{
    if (step.cursor == Cursor::Outside && !display().isViewable(m_session->program().window()))
        return {};
    const WindowShot shot(m_session->program().grabClient());
    const Control other = control == Control::Panel ? Control::Picture : Control::Panel;
    if (positionOf(control, shot) != step.controlAt)
        return "the pressed control is at " + describe(positionOf(control, shot)) + ", expected "
            + describe(step.controlAt);
    if (positionOf(other, shot) != startRect(other).topLeft())
        return "the other control moved to " + describe(positionOf(other, shot));
    const CursorImage cursor = display().cursorImage();
    if (step.cursor == Cursor::Drag && !isSampleCursor(cursor))
        return "the drag cursor does not show";
    if (step.cursor == Cursor::Arrow && !(cursor == arrow))
        return "the cursor is not the arrow (" + QByteArray::number(cursor.size.width()) + 'x'
            + QByteArray::number(cursor.size.height()) + ')';
    return {};
}

void tst_Drag::panelStaysAboveThePicture()
{
    // The picture, moved last and now beneath the whole height of the panel, stays below it.
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    const QPoint grab = Form1Layout::picture.topLeft() + QPoint(100, 20);
    pointer.moveTo(program.boxToScreen(grab));
    pointer.press(LeftButton);
    pointer.moveInSteps(program.boxToScreen(grab + QPoint(-50, 20)));
    pointer.release(LeftButton);

    const WindowShot shot(program.grabClient());
    QCOMPARE(shot.picturePosition(pictureSearchArea), std::optional(QPoint(14, 40)));
    const QRect panelInside = Form1Layout::panel.adjusted(1, 1, -2, -2);
    QCOMPARE(shot.countOf(Form1Layout::pictureSilver, panelInside), 0);
    QCOMPARE(shot.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

QTEST_GUILESS_MAIN(tst_Drag)
#include "tst_drag.moc"
