// The drag cursor as the X server shows it, with and without the cursor file.
#include "Form1Layout.h"
#include "Session.h"
#include "WindowShot.h"

#include <QTest>

using namespace E2e;

class tst_Cursor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void duringAndAfterADrag_data();
    void duringAndAfterADrag();
    void opensSilentlyWithoutCursorFile();

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
};

void tst_Cursor::initTestCase()
{
    QVERIFY2(!sampleCursorImage().isNull(), "cannot read the sample cursor");
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Cursor::cleanup()
{
    m_session.reset();
}

void tst_Cursor::duringAndAfterADrag_data()
{
    QTest::addColumn<bool>("withCursorFile");
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QPoint>("grab");

    const QRect panel = Form1Layout::panel;
    const QRect picture = Form1Layout::picture;
    QTest::newRow("panel, with hnwse.cur") << true << panel << QPoint(10, 10);
    QTest::newRow("picture, with hnwse.cur") << true << picture << QPoint(100, 20);
    QTest::newRow("panel, without hnwse.cur") << false << panel << QPoint(10, 10);
    QTest::newRow("picture, without hnwse.cur") << false << picture << QPoint(100, 20);
}

void tst_Cursor::duringAndAfterADrag()
{
    QFETCH(bool, withCursorFile);
    QFETCH(QRect, control);
    QFETCH(QPoint, grab);

    QString error;
    m_session = Session::start(*m_desktop, {.withCursorFile = withCursorFile}, &error);
    QVERIFY2(m_session, qPrintable(error));
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    XDisplay &display = m_desktop->display();
    const QPoint grabPoint = control.topLeft() + grab;
    const QPoint travel(12, 8);

    pointer.moveTo(program.boxToScreen(grabPoint));
    const CursorImage arrow = display.cursorImage();
    QVERIFY2(arrow.size != QSize(32, 32), "a 32 x 32 cursor shows before the drag");

    pointer.press(LeftButton);
    const CursorImage pressed = display.cursorImage();
    pointer.moveInSteps(program.boxToScreen(grabPoint + travel));
    const CursorImage moving = display.cursorImage();
    const WindowShot moved(program.grabClient());
    pointer.release(LeftButton);
    const CursorImage released = display.cursorImage();

    if (withCursorFile) {
        QCOMPARE(pressed.size, QSize(32, 32));
        QCOMPARE(pressed.hotSpot, QPoint(16, 16));
        QCOMPARE(pressed.image, sampleCursorImage());
    } else {
        QVERIFY2(pressed == arrow,
            "without a cursor file the drag shows something else than the "
            "standard arrow");
    }
    QVERIFY2(moving == pressed, "the cursor changed while dragging");
    QVERIFY2(released == arrow, "the arrow did not come back after the release");
    // The drag works the same without the cursor.
    const QPoint expected = control.topLeft() + travel;
    if (control == Form1Layout::panel)
        QCOMPARE(moved.panelPosition(), std::optional(expected));
    else
        QCOMPARE(moved.picturePosition(moved.boxArea()), std::optional(expected));
}

void tst_Cursor::opensSilentlyWithoutCursorFile()
{
    QString error;
    m_session = Session::start(*m_desktop, {.withCursorFile = false}, &error);
    QVERIFY2(m_session, qPrintable(error));
    Program &program = m_session->program();
    program.settle();
    const QList<WindowId> shown
        = m_desktop->display().viewableWindowsOfProcess(program.processId());
    QCOMPARE(shown, QList<WindowId> {program.window()});
}

QTEST_GUILESS_MAIN(tst_Cursor)
#include "tst_cursor.moc"
