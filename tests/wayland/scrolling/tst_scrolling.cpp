// The scrolling checks of the X11 suite on Wayland: bars that come and go, thumbs that scroll live,
// and a wheel and keys that scroll nothing, with the virtual pointer and keyboard.
#include "ScrollingSuite.h"
#include "WaylandMain.h"
#include "WaylandSession.h"

#include <QTest>

using namespace E2e;
using namespace Wayland;

class tst_Scrolling : public ScrollingSuite {
    Q_OBJECT

public:
    explicit tst_Scrolling(Compositor &compositor)
        : m_compositor(compositor)
    {
    }

protected:
    ScrollDesk &desk() override { return *m_session; }
    void beforeWheelOrKeys(Input input) override
    {
        m_before = m_session->program().wire().dispatched(eventOf(input));
    }
    // The program did get them: three turns, or three presses and releases, on the wire.
    void checkWheelOrKeysArrived(Input input) override
    {
        WireLog &wire = m_session->program().wire();
        wire.update();
        QCOMPARE(wire.dispatched(eventOf(input)) - m_before, input == Input::Wheel ? 3 : 6);
    }

private slots:
    void init();
    void cleanup();

private:
    static QString eventOf(Input input)
    {
        // kwin's fake wheel sends no discrete steps: every compositor sends one axis event a
        // notch.
        return input == Input::Wheel ? QStringLiteral("wl_pointer.axis")
                                     : QStringLiteral("wl_keyboard.key");
    }

    Compositor &m_compositor;
    std::unique_ptr<WaylandSession> m_session;
    int m_before = 0;
};

void tst_Scrolling::init()
{
    QString error;
    m_session = WaylandSession::start(m_compositor, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Scrolling::cleanup()
{
    if (m_session && QTest::currentTestFailed())
        m_session->program().keepWire(QString::fromLatin1(QTest::currentTestFunction()));
    m_session.reset();
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Scrolling>(argc, argv);
}

#include "tst_scrolling.moc"
