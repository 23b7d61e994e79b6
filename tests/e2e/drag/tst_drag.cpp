// Dragging the picture and the panel with real mouse input, watched on the screen.
#include "Describe.h"
#include "DragCases.h"
#include "Form1Layout.h"
#include "Session.h"
#include "Travel.h"
#include "WindowShot.h"
#include "XDesk.h"

#include <QTest>

#include <X11/keysym.h>

using namespace E2e;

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
    void chordStartedOnTheBoxEdgeOrABar_data();
    void chordStartedOnTheBoxEdgeOrABar();
    void dragAfterABarsContextMenu_data();
    void dragAfterABarsContextMenu();

private:
    bool startSession(Desktop &desktop);
    void play(const DragCase &dragCase);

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

void tst_Drag::gestures()
{
    QFETCH(DragCase, dragCase);
    play(dragCase);
}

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
    if (windowManager && !m_managedDesktop) {
        QString error;
        m_managedDesktop = Desktop::start({.windowManager = WindowManagerKind::Openbox}, &error);
        QVERIFY2(m_managedDesktop, qPrintable(error));
    }
    QVERIFY(startSession(windowManager ? *m_managedDesktop : *m_desktop));
    play(dragCase);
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
    for (const QPoint point : pathBetween(from, from + by)) {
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
    pointer.moveInSteps(program.boxToScreen(grab + QPoint(-50, 20)));
    pointer.release(LeftButton);

    const WindowShot shot(program.grabClient());
    QCOMPARE(positionOf(Control::Picture, shot), std::optional(QPoint(14, 40)));
    const QRect panelInside = Form1Layout::panel.adjusted(1, 1, -2, -2);
    QCOMPARE(shot.countOf(Form1Layout::pictureSilver, panelInside), 0);
    QCOMPARE(shot.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

QTEST_GUILESS_MAIN(tst_Drag)
#include "tst_drag.moc"
