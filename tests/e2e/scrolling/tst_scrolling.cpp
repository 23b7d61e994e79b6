// The scroll box's bars, its thumbs and what does not scroll it, on the screen.
#include "ScrollCases.h"
#include "Session.h"
#include "XDesk.h"

#include <QTest>

using namespace E2e;

class tst_Scrolling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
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

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<XDesk> m_desk;
};

void tst_Scrolling::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Scrolling::init()
{
    QString error;
    m_session = Session::start(*m_desktop, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
    m_desk = std::make_unique<XDesk>(*m_session, m_desktop->display());
}

void tst_Scrolling::cleanup()
{
    m_desk.reset();
    m_session.reset();
}

void tst_Scrolling::check(QByteArray (*scrollCase)(ScrollDesk &))
{
    const QByteArray failure = scrollCase(*m_desk);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Scrolling::wheelAndKeysLeaveTheView()
{
    QFETCH(Input, input);
    QFETCH(int, code);
    QFETCH(QPoint, where);
    const QByteArray failure = E2e::wheelAndKeysLeaveTheView(*m_desk, input, code, where);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

QTEST_GUILESS_MAIN(tst_Scrolling)
#include "tst_scrolling.moc"
