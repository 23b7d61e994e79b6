// Dragging the picture and the panel with real mouse input, watched on the screen.
#include "Describe.h"
#include "DragCases.h"
#include "Form1Layout.h"
#include "ScrollCases.h"
#include "Session.h"
#include "Travel.h"
#include "WindowShot.h"
#include "XDesk.h"

#include <QTest>

#include <X11/keysym.h>

using namespace E2e;

// Plays scripted and hand-written drags against the program on an X server and compares what the
// screen shows. Row functions supply the cases, and gestures() or windowLostMidDrag() hands them
// to play(), which runs them through an XDesk. init() gives a test a fresh session on the bare
// desktop, except for windowLostMidDrag(), which picks the desktop by row. cleanup() ends the
// session, while the desktops stay up for later tests.
class tst_Drag : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gestures_data() { addDragCaseRows(gestureCases()); }
    void gestures();
    void edgesOfTheVisibleArea_data() { addDragCaseRows(edgeCases()); }
    void edgesOfTheVisibleArea() { gestures(); }
    void chords_data() { addDragCaseRows(chordCases()); }
    void chords() { gestures(); }
    void panelStaysAboveThePicture();
    void windowLostMidDrag_data();
    void windowLostMidDrag();
    void chordStartedOnTheBoxEdgeOrABar_data() { addChordFromTheBoxEdgeOrABarRows(); }
    void chordStartedOnTheBoxEdgeOrABar();
    void dragAfterABarsContextMenu_data();
    void dragAfterABarsContextMenu();

private:
    bool startSession(Desktop &desktop);
    void play(const DragCase &dragCase);

    std::unique_ptr<Desktop> m_desktop;
    // Started by the first test that needs a window manager.
    std::unique_ptr<Desktop> m_managedDesktop;
    // Declared after the desktops, so that it is destroyed before the one it runs on.
    std::unique_ptr<Session> m_session;
    // Not owned: startSession() points it at the desktop in use, and display() needs that to have
    // happened.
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
    // Has to match the slot's name: otherwise a session on the bare desktop would be started
    // first, just to be replaced.
    if (QByteArrayView(QTest::currentTestFunction()) != "windowLostMidDrag")
        QVERIFY(startSession(*m_desktop));
}

// Reports by its result, since a failing QVERIFY in here would return from this helper alone and
// let the test go on.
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

void tst_Drag::gestures()
{
    QFETCH(DragCase, dragCase);
    play(dragCase);
}

// A failing QVERIFY2 leaves just this function, which is enough because both callers end with this
// call.
void tst_Drag::play(const DragCase &dragCase)
{
    XDesk desk(*m_session, display());
    const QByteArray failure = playDragCase(desk, dragCase);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Drag::windowLostMidDrag_data()
{
    QTest::addColumn<DragCase>("dragCase");
    QTest::addColumn<bool>("windowManager");
    // Both passes yield cases of the same name, such as "unmapped, released, mapped"; the prefix
    // keeps the rows apart.
    for (const bool managed : {false, true}) {
        // Without a window manager nobody minimises the window.
        for (const DragCase &dragCase : windowLostCases(managed))
            QTest::addRow("%s: %s", managed ? "openbox" : "bare X", dragCase.name.constData())
                << dragCase << managed;
    }
}

void tst_Drag::windowLostMidDrag()
{
    QFETCH(DragCase, dragCase);
    QFETCH(bool, windowManager);
    // Started once, at the first row that asks for it, and kept for the rows after.
    if (windowManager && !m_managedDesktop) {
        QString error;
        m_managedDesktop = Desktop::start({.windowManager = WindowManagerKind::Openbox}, &error);
        QVERIFY2(m_managedDesktop, qPrintable(error));
    }
    QVERIFY(startSession(windowManager ? *m_managedDesktop : *m_desktop));
    play(dragCase);
}

void tst_Drag::chordStartedOnTheBoxEdgeOrABar()
{
    QFETCH(int, button);
    QFETCH(QPoint, place);
    QFETCH(Qt::Orientation, along);
    XDesk desk(*m_session, display());
    const QByteArray failure = chordFromTheBoxEdgeOrABar(desk, Button(button), place, along);
    QVERIFY2(failure.isEmpty(), failure.constData());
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
    // Taken before any button goes down, as the reference for the end of the test.
    const CursorImage arrow = display().cursorImage();
    const QImage before = program.grabClient();
    // Seven pixels to the right of the visible box, which is on the vertical bar.
    pointer.moveTo(program.boxToScreen({barredBox.width() + 7, 60}));
    if (middleHeld)
        pointer.press(MiddleButton);
    pointer.click(RightButton);
    QVERIFY2(program.grabClient() != before, "no menu opened");
    const auto key = [&](unsigned long keysym) {
        display().fakeKey(keysym, true);
        display().fakeKey(keysym, false);
        // Lets the program take in one key before the next: Down has to select the entry before
        // Return chooses it.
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
    // Released after the menu has gone, so that the button was held for as long as the menu was
    // open.
    if (middleHeld)
        pointer.release(MiddleButton);

    // Looked up afresh, because a choice from the menu may have scrolled the box and the panel
    // with it.
    const std::optional<QPoint> panel = WindowShot(program.grabClient()).panelPosition();
    QVERIFY2(panel, "the panel does not show");
    const QPoint grab = *panel + QPoint(10, 10);
    pointer.moveTo(program.boxToScreen(grab));
    pointer.press(LeftButton);
    QVERIFY2(isSampleCursor(display().cursorImage()), "the left press started no drag");
    // The panel is checked at each point: with the pointer 3,2 past the grab point, it has to be
    // 3,2 past where it was found.
    for (const QPoint point : pathBetween(grab, grab + QPoint(8, 5))) {
        pointer.moveTo(program.boxToScreen(point));
        QCOMPARE(
            WindowShot(program.grabClient()).panelPosition(), std::optional(*panel + point - grab));
    }
    pointer.release(LeftButton);
    QVERIFY2(display().cursorImage() == arrow, "the drag cursor stays");
}

void tst_Drag::panelStaysAboveThePicture()
{
    // The picture, moved last and now beneath the whole height of the panel, stays below it.
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    const QPoint grab = Form1Layout::picture.topLeft() + QPoint(100, 20);
    pointer.moveTo(program.boxToScreen(grab));
    pointer.press(LeftButton);
    // From 64,20 the picture goes 50 to the left and 20 down, to the 14,40 expected below.
    pointer.moveInSteps(program.boxToScreen(grab + QPoint(-50, 20)));
    pointer.release(LeftButton);

    const WindowShot shot(program.grabClient());
    QCOMPARE(positionOf(Control::Picture, shot), std::optional(QPoint(14, 40)));
    // Leaves out the panel's outermost pixels. A silver pixel within would be the picture drawn
    // over the panel.
    const QRect panelInside = Form1Layout::panel.adjusted(1, 1, -2, -2);
    QCOMPARE(shot.countOf(Form1Layout::pictureSilver, panelInside), 0);
    QCOMPARE(shot.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

QTEST_GUILESS_MAIN(tst_Drag)
#include "tst_drag.moc"
