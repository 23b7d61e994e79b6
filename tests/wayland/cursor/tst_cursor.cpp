// The drag cursor on a compositor, as the program sets it on the wire (wl_pointer.set_cursor and
// the buffer it attaches), with and without the cursor file.
#include "CursorCases.h"
#include "WaylandMain.h"
#include "WaylandSession.h"

#include <QTest>

using namespace E2e;
using namespace Wayland;

class tst_Cursor : public CursorSuite {
    Q_OBJECT

public:
    explicit tst_Cursor(Compositor &compositor)
        : m_compositor(compositor)
    {
    }

protected:
    DragDesk *startProgram(const ProgramOptions &options) override;

private slots:
    void cleanup();

    void opensSilentlyWithoutCursorFile();

private:
    Compositor &m_compositor;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Cursor::cleanup()
{
    m_session.reset();
}

DragDesk *tst_Cursor::startProgram(const ProgramOptions &options)
{
    QString error;
    m_session = WaylandSession::start(m_compositor, options, &error);
    if (!m_session)
        qWarning("%s", qPrintable(error));
    return m_session.get();
}

void tst_Cursor::opensSilentlyWithoutCursorFile()
{
    // One toplevel and nothing else: no message box, no popup.
    QVERIFY(startProgram({.withCursorFile = false}));
    m_session->moveTo({100, 100});
    WireLog &wire = m_session->program().wire();
    wire.update();
    QCOMPARE(wire.text().count(QLatin1String(".get_toplevel(")), 1);
    QCOMPARE(wire.text().count(QLatin1String(".get_popup(")), 0);
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Cursor>(argc, argv);
}

#include "tst_cursor.moc"
