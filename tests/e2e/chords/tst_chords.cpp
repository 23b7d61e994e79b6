// Chords of buttons under a window manager: the buttons held since a press on the window keep the
// pointer for the program, however a left click or drag inside the chord starts and ends, so that
// a press on the window's frame goes to the program and not to the manager.
#include "Describe.h"
#include "Form1Layout.h"
#include "Session.h"

#include <QTest>

using namespace E2e;

namespace {

// What the left button does while the first button stays held.
enum class Between { Nothing, Click, Drag };

// Empty box area, clear of the picture and the panel.
constexpr QPoint emptyArea(250, 120);

} // namespace

class tst_Chords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void framePressStaysWithTheProgram_data();
    void framePressStaysWithTheProgram();

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
};

void tst_Chords::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({.windowManager = WindowManagerKind::Openbox}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Chords::init()
{
    QString error;
    m_session = Session::start(*m_desktop, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Chords::cleanup()
{
    m_session.reset();
}

void tst_Chords::framePressStaysWithTheProgram_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<Between>("between");
    for (const auto &[name, button] :
        {std::pair {"right", RightButton}, {"middle", MiddleButton}}) {
        QTest::addRow("%s held", name) << int(button) << Between::Nothing;
        QTest::addRow("%s held, after a left click", name) << int(button) << Between::Click;
        QTest::addRow("%s held, after a drag of the panel", name) << int(button) << Between::Drag;
    }
}

// Held buttons keep X's pointer grab for the window they went down on: over the frame the
// program's arrow shows, and a press there reaches the program. Where the program has let go of
// the pointer, the frame shows the manager's cursor and takes the press.
void tst_Chords::framePressStaysWithTheProgram()
{
    QFETCH(int, first);
    QFETCH(Between, between);
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    XDisplay &display = m_desktop->display();
    pointer.moveTo(program.boxToScreen(emptyArea));
    const CursorImage arrow = display.cursorImage();

    pointer.press(first);
    switch (between) {
    case Between::Nothing:
        break;
    case Between::Click:
        pointer.moveTo(program.boxToScreen(emptyArea + QPoint(10, 0)));
        pointer.click(LeftButton);
        break;
    case Between::Drag: {
        const QPoint grab = Form1Layout::panel.topLeft() + QPoint(10, 10);
        pointer.moveTo(program.boxToScreen(grab));
        pointer.press(LeftButton);
        pointer.moveInSteps(program.boxToScreen(grab + QPoint(12, 8)));
        pointer.release(LeftButton);
        break;
    }
    }
    // The frame's left edge, beside the middle of the window.
    const QRect client = program.clientRect();
    pointer.moveTo(QPoint(client.left() - 1, client.center().y()));
    const CursorImage overFrame = display.cursorImage();
    pointer.press(LeftButton);
    pointer.moveTo(program.boxToScreen(emptyArea));
    const CursorImage backInside = display.cursorImage();
    pointer.releaseAll();

    QVERIFY2(overFrame == arrow,
        "over the frame the manager's cursor shows, " + describe(overFrame)
            + ": the held button no longer keeps the pointer for the program");
    QVERIFY2(backInside == arrow,
        "after a press on the frame the manager's cursor shows over the window, "
            + describe(backInside));
}

QTEST_GUILESS_MAIN(tst_Chords)
#include "tst_chords.moc"
