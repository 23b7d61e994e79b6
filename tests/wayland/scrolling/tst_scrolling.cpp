// The scrolling cases of the X11 suite on sway: bars that come and go, thumbs that scroll live,
// and a wheel and keys that scroll nothing, with the virtual pointer and keyboard.
#include "ScrollCases.h"
#include "WaylandMain.h"
#include "WaylandSession.h"

#include <QTest>

using namespace E2e;
using namespace Wayland;

class tst_Scrolling : public QObject {
    Q_OBJECT

public:
    explicit tst_Scrolling(SwayCompositor &sway)
        : m_sway(sway)
    {
    }

private slots:
    void init();
    void cleanup();

    void noBarAtStart() { check(E2e::noBarAtStart); }
    void pictureDraggedPastTheRightEdgeBringsTheBar()
    {
        check(E2e::pictureDraggedPastTheRightEdgeBringsTheBar);
    }
    void panelDraggedPastTheBottomEdgeBringsTheBar()
    {
        check(E2e::panelDraggedPastTheBottomEdgeBringsTheBar);
    }
    void thumbScrollsTheViewLive() { check(E2e::thumbScrollsTheViewLive); }
    void partBeyondLeftOrTopBringsNoBar() { check(E2e::partBeyondLeftOrTopBringsNoBar); }
    void barsGoWhenEverythingFitsAgain() { check(E2e::barsGoWhenEverythingFitsAgain); }
    void resizingBringsAndRemovesTheBars() { check(E2e::resizingBringsAndRemovesTheBars); }
    void draggingWhileScrolledFollowsThePointer()
    {
        check(E2e::draggingWhileScrolledFollowsThePointer);
    }
    void wheelAndKeysLeaveTheView_data() { addWheelAndKeyRows(); }
    void wheelAndKeysLeaveTheView();

private:
    void check(QByteArray (*scrollCase)(ScrollDesk &));

    SwayCompositor &m_sway;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Scrolling::init()
{
    QString error;
    m_session = WaylandSession::start(m_sway, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Scrolling::cleanup()
{
    m_session.reset();
}

void tst_Scrolling::check(QByteArray (*scrollCase)(ScrollDesk &))
{
    const QByteArray failure = scrollCase(*m_session);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Scrolling::wheelAndKeysLeaveTheView()
{
    QFETCH(Input, input);
    QFETCH(int, code);
    QFETCH(QPoint, where);
    WireLog &wire = m_session->program().wire();
    const QString event = input == Input::Wheel ? QStringLiteral("wl_pointer.axis_discrete")
                                                : QStringLiteral("wl_keyboard.key");
    const int before = wire.dispatched(event);
    const QByteArray failure = E2e::wheelAndKeysLeaveTheView(*m_session, input, code, where);
    QVERIFY2(failure.isEmpty(), failure.constData());
    // The program did get them: three turns, or three presses and releases, on the wire.
    wire.update();
    QCOMPARE(wire.dispatched(event) - before, input == Input::Wheel ? 3 : 6);
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Scrolling>(argc, argv);
}

#include "tst_scrolling.moc"
