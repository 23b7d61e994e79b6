// The drag cases of the X11 suite, played on a Wayland compositor with a pointer of the test's own:
// the same rows, the same expectations, the window's pixels from the compositor and the cursor from
// the wire.
#include "DragCases.h"
#include "Form1Layout.h"
#include "ScrollCases.h"
#include "WaylandMain.h"
#include "WaylandSession.h"

#include <QTest>

using namespace E2e;
using namespace Wayland;

class tst_Drag : public QObject {
    Q_OBJECT

public:
    explicit tst_Drag(Compositor &compositor)
        : m_compositor(compositor)
    {
    }

private slots:
    void init();
    void cleanup();

    void gestures_data() { addDragCaseRows(gestureCases()); }
    void gestures();
    void edgesOfTheVisibleArea_data() { addDragCaseRows(edgeCases()); }
    void edgesOfTheVisibleArea() { gestures(); }
    void chords_data() { addDragCaseRows(chordCases()); }
    void chords() { gestures(); }
    void chordStartedOnTheBoxEdgeOrABar_data() { addChordFromTheBoxEdgeOrABarRows(); }
    void chordStartedOnTheBoxEdgeOrABar();
    void noPointerWhileAButtonPressedOutsideIsHeld_data();
    void noPointerWhileAButtonPressedOutsideIsHeld();

private:
    Compositor &m_compositor;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Drag::init()
{
    QString error;
    m_session = WaylandSession::start(m_compositor, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Drag::cleanup()
{
    m_session.reset();
}

void tst_Drag::gestures()
{
    QFETCH(DragCase, dragCase);
    // mutter and kwin send no window an enter while a button that went down outside every
    // window is held: the program cannot hear of that drag. What it sees there is a row of its
    // own, noPointerWhileAButtonPressedOutsideIsHeld.
    if (m_compositor.name() != QLatin1String("sway")
        && dragCase.name.contains("pressed outside the window"))
        QSKIP("the compositor gives the window no pointer while a button pressed outside is held");
    const QByteArray failure = playDragCase(*m_session, dragCase);
    if (!failure.isEmpty())
        m_session->program().keepWire(QString::fromLatin1(dragCase.name));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Drag::chordStartedOnTheBoxEdgeOrABar()
{
    QFETCH(int, button);
    QFETCH(QPoint, place);
    QFETCH(Qt::Orientation, along);
    const QByteArray failure = chordFromTheBoxEdgeOrABar(*m_session, Button(button), place, along);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Drag::noPointerWhileAButtonPressedOutsideIsHeld_data()
{
    QTest::addColumn<int>("held");

    QTest::newRow("middle") << int(MiddleButton);
    QTest::newRow("right") << int(RightButton);
}

void tst_Drag::noPointerWhileAButtonPressedOutsideIsHeld()
{
    // mutter and kwin keep the pointer with what a button went down on until every button is
    // up; outside every window that is none, as on a desktop it is the shell's background. So
    // the window hears nothing of the pointer meanwhile, and a left press on the panel starts no
    // drag. Once the buttons are up, the window has the pointer again.
    if (m_compositor.name() == QLatin1String("sway"))
        QSKIP("sway gives the window the pointer: the shared drag cases play that drag");
    QFETCH(int, held);

    WireLog &wire = m_session->program().wire();
    const auto heard = [&wire] {
        wire.update();
        return wire.dispatched(QStringLiteral("wl_pointer.enter"))
            + wire.dispatched(QStringLiteral("wl_pointer.motion"))
            + wire.dispatched(QStringLiteral("wl_pointer.button"));
    };
    const QPoint onPanel = Form1Layout::panel.topLeft() + QPoint(10, 10);
    const QPoint by(30, 20);
    m_session->moveTo(QPoint(600, 400));
    m_session->press(Button(held));
    const int before = heard();
    m_session->moveTo(onPanel);
    m_session->press(LeftButton);
    m_session->moveTo(onPanel + by / 2);
    m_session->moveTo(onPanel + by);
    m_session->release(LeftButton);
    QCOMPARE(heard(), before);
    QCOMPARE(m_session->shot().panelPosition(), std::optional(Form1Layout::panel.topLeft()));

    m_session->release(Button(held));
    m_session->moveTo(onPanel);
    m_session->press(LeftButton);
    m_session->moveTo(onPanel + by);
    m_session->release(LeftButton);
    QVERIFY(heard() > before);
    QCOMPARE(m_session->shot().panelPosition(), std::optional(Form1Layout::panel.topLeft() + by));
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Drag>(argc, argv);
}

#include "tst_drag.moc"
