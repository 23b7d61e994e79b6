// The window as the program puts it on the Wayland wire and as the compositor shows it: its
// title, its application id, its decorations, and how it ends.
#include "Form1Layout.h"
#include "Wait.h"
#include "WaylandMain.h"
#include "WaylandSession.h"
#include "WindowShot.h"

#include <QFileInfo>
#include <QTest>

using namespace E2e;
using namespace Wayland;
using namespace std::chrono_literals;

namespace {

// The desktop entry through which compositors find the window's name and icon.
QString desktopEntryName()
{
    return QFileInfo(QStringLiteral(WAYLAND_DESKTOP_ENTRY)).completeBaseName();
}

// zxdg_toplevel_decoration_v1's modes.
const QString clientSide = QStringLiteral("1");
const QString serverSide = QStringLiteral("2");

// The close box of Qt's own title bar: the rightmost of its buttons, in the middle of the
// 30-pixel bar.
constexpr QPoint closeBoxFromTopRight(-8 - 10, 15);

} // namespace

class tst_Window : public QObject {
    Q_OBJECT

public:
    explicit tst_Window(SwayCompositor &sway)
        : m_sway(sway)
    {
    }

private slots:
    void cleanup();

    void toplevelIsForm1WithTheDesktopEntrysId();
    void serverSideDecorationsAndNoFrameOfItsOwn();
    void ends_data();
    void ends();
    void clientSideTitleBarClosesTheWindow();

private:
    bool startProgram(SwayCompositor &sway);

    SwayCompositor &m_sway;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Window::cleanup()
{
    m_session.reset();
}

bool tst_Window::startProgram(SwayCompositor &sway)
{
    QString error;
    m_session = WaylandSession::start(sway, {}, &error);
    if (!m_session)
        qWarning("%s", qPrintable(error));
    return bool(m_session);
}

void tst_Window::toplevelIsForm1WithTheDesktopEntrysId()
{
    QVERIFY(startProgram(m_sway));
    const WireLog &wire = m_session->program().wire();
    QCOMPARE(wire.title(), QStringLiteral("Form1"));
    // Compositors look the window's name and icon up in the desktop entry of its app id.
    QCOMPARE(wire.appId(), desktopEntryName());
}

void tst_Window::serverSideDecorationsAndNoFrameOfItsOwn()
{
    // Where the compositor decorates, the surface is the client area alone. The title bar's
    // buttons are the compositor's: xdg-shell has no request that names them, so the program
    // asks for no state that a minimise or maximise box would give.
    QVERIFY(startProgram(m_sway));
    WaylandProgram &program = m_session->program();
    QCOMPARE(program.wire().decorationMode(), serverSide);
    QCOMPARE(program.windowRect().size(), Form1Layout::clientSize);
    const QString &wire = program.wire().text();
    for (const char *request : {".set_maximized(", ".set_minimized(", ".set_fullscreen("})
        QVERIFY2(!wire.contains(QLatin1String(request)), request);
    const WindowShot shot(program.grabClient());
    QCOMPARE(shot.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

enum class Ending { CloseRequest, Terminate };

void tst_Window::ends_data()
{
    QTest::addColumn<Ending>("ending");

    QTest::newRow("the compositor's close (xdg_toplevel.close)") << Ending::CloseRequest;
    QTest::newRow("SIGTERM, as at log-off") << Ending::Terminate;
}

void tst_Window::ends()
{
    QFETCH(Ending, ending);

    QVERIFY(startProgram(m_sway));
    WaylandProgram &program = m_session->program();
    if (ending == Ending::CloseRequest)
        program.requestClose();
    else
        program.sendTerminate();
    QVERIFY2(program.waitForExit(15s), "the program still runs");
    QVERIFY2(program.exitCode() == 0,
        qPrintable(program.exitDescription() + QStringLiteral(": ") + program.output()));
}

void tst_Window::clientSideTitleBarClosesTheWindow()
{
    // A compositor that leaves the decorations to the client gets Qt's own title bar: the
    // window's title and the close box in it, which ends the program like any close.
    QString error;
    const std::unique_ptr<SwayCompositor> sway
        = SwayCompositor::start(Decorations::ClientSide, &error);
    QVERIFY2(sway, qPrintable(error));
    QVERIFY(startProgram(*sway));
    WaylandProgram &program = m_session->program();
    QCOMPARE(program.wire().decorationMode(), clientSide);
    const QRect frame = program.windowRect();
    QCOMPARE(WindowShot(program.grabClient()).panelPosition(),
        std::optional(Form1Layout::panel.topLeft()));

    m_session->moveToScreen(frame.topRight() + closeBoxFromTopRight);
    m_session->press(LeftButton);
    m_session->release(LeftButton);
    QVERIFY2(program.waitForExit(15s), "the close box did not close the window");
    QVERIFY2(program.exitCode() == 0,
        qPrintable(program.exitDescription() + QStringLiteral(": ") + program.output()));
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Window>(argc, argv);
}

#include "tst_window.moc"
