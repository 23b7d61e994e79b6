// The scroll box's bars, its thumbs and what does not scroll it, on the screen.
#include "ScrollingSuite.h"
#include "Session.h"
#include "XDesk.h"

#include <QTest>

using namespace E2e;

// Gives the inherited ScrollingSuite its desk. One desktop serves the whole run, while init()
// builds a new session and desk for each test, so desk() may be dereferenced only between init()
// and cleanup().
class tst_Scrolling : public ScrollingSuite {
    Q_OBJECT

protected:
    ScrollDesk &desk() override { return *m_desk; }

private slots:
    void initTestCase();
    void init();
    void cleanup();

private:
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
    // The desk was built from the session, so it goes first.
    m_desk.reset();
    m_session.reset();
}

QTEST_GUILESS_MAIN(tst_Scrolling)
#include "tst_scrolling.moc"
