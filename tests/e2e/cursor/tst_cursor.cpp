// The drag cursor as the X server shows it, with and without the cursor file.
#include "CursorCases.h"
#include "Session.h"
#include "XDesk.h"

#include <QTest>

using namespace E2e;

// Runs the shared cursor checks of CursorSuite on a bare X server and adds one of its own, for the
// program started without the cursor file. The desktop lasts for the whole suite. A session is
// started inside each test, since its options differ by test, and cleanup() ends it.
class tst_Cursor : public CursorSuite {
    Q_OBJECT

protected:
    DragDesk *startProgram(const ProgramOptions &options) override;

private slots:
    void initTestCase();
    void cleanup();

    void opensSilentlyWithoutCursorFile();

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<XDesk> m_desk;
};

void tst_Cursor::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Cursor::cleanup()
{
    // The desk is built on the session, so it goes first.
    m_desk.reset();
    m_session.reset();
}

DragDesk *tst_Cursor::startProgram(const ProgramOptions &options)
{
    QString error;
    m_session = Session::start(*m_desktop, options, &error);
    if (!m_session) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    m_desk = std::make_unique<XDesk>(*m_session, m_desktop->display());
    // The pointer stays owned by m_desk, so it is good until cleanup().
    return m_desk.get();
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
    // The whole list is compared, so a message box beside the main window would fail this.
    QCOMPARE(shown, QList<WindowId> {program.window()});
}

QTEST_GUILESS_MAIN(tst_Cursor)
#include "tst_cursor.moc"
