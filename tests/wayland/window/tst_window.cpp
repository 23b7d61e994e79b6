// The window as the program puts it on the Wayland wire and as the compositor shows it: its
// title, its application id, its decorations, its icon, and how it ends.
#include "ChildProcess.h"
#include "Form1Layout.h"
#include "KWinCompositor.h"
#include "MutterCompositor.h"
#include "ProgramFiles.h"
#include "TitleBarButtons.h"
#include "Wait.h"
#include "WaylandMain.h"
#include "WaylandSession.h"
#include "WindowShot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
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
    explicit tst_Window(Compositor &compositor)
        : m_compositor(compositor)
    {
    }

private slots:
    void cleanup();

    void toplevelIsForm1WithTheDesktopEntrysId();
    void serverSideDecorationsAndNoFrameOfItsOwn();
    void noDecorationProtocolWhereTheClientDecorates();
    void iconFoundThroughTheDesktopEntry();
    void ends_data();
    void ends();
    void clientSideTitleBarClosesTheWindow();
    void clientSideTitleBarHasOnlyTheCloseBox();
    void clientSideTitleBarMovesAndResizes_data();
    void clientSideTitleBarMovesAndResizes();
    void clientSideTitleBarDoubleClickLeavesTheWindowWithoutAMaximiseBox();
    void xwaylandFrameHasOnlyTheCloseBox();

private:
    enum class ClientDecorated { Started, NotHere, Failed };

    bool startProgram(Compositor &compositor);
    // Starts the program where the compositor leaves the title bar to the client: on this
    // compositor, or where it draws the bar itself and is sway, on a sway of its own with
    // client-side decorations.
    ClientDecorated startWhereTheClientDecorates();

    Compositor &m_compositor;
    std::unique_ptr<SwayCompositor> m_clientSideSway;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Window::cleanup()
{
    m_session.reset();
    m_clientSideSway.reset();
}

bool tst_Window::startProgram(Compositor &compositor)
{
    QString error;
    m_session = WaylandSession::start(compositor, {}, &error);
    if (!m_session)
        qWarning("%s", qPrintable(error));
    return bool(m_session);
}

tst_Window::ClientDecorated tst_Window::startWhereTheClientDecorates()
{
    if (!m_compositor.drawsTitleBar())
        return startProgram(m_compositor) ? ClientDecorated::Started : ClientDecorated::Failed;
    if (!dynamic_cast<SwayCompositor *>(&m_compositor))
        return ClientDecorated::NotHere;
    QString error;
    m_clientSideSway = SwayCompositor::start(Decorations::ClientSide, &error);
    if (!m_clientSideSway) {
        qWarning("%s", qPrintable(error));
        return ClientDecorated::Failed;
    }
    return startProgram(*m_clientSideSway) ? ClientDecorated::Started : ClientDecorated::Failed;
}

void tst_Window::toplevelIsForm1WithTheDesktopEntrysId()
{
    QVERIFY(startProgram(m_compositor));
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
    if (!m_compositor.drawsTitleBar())
        QSKIP("this compositor leaves the decorations to the client");
    QVERIFY(startProgram(m_compositor));
    WaylandProgram &program = m_session->program();
    QCOMPARE(program.wire().decorationMode(), serverSide);
    QCOMPARE(program.windowRect().size(), Form1Layout::clientSize);
    const QString &wire = program.wire().text();
    for (const char *request : {".set_maximized(", ".set_minimized(", ".set_fullscreen("})
        QVERIFY2(!wire.contains(QLatin1String(request)), request);
    const WindowShot shot(program.grabClient());
    QCOMPARE(shot.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

void tst_Window::noDecorationProtocolWhereTheClientDecorates()
{
    // mutter offers no xdg-decoration: the program is told no mode, and asks for none.
    if (m_compositor.drawsTitleBar())
        QSKIP("this compositor draws the title bar");
    QVERIFY(startProgram(m_compositor));
    const WireLog &wire = m_session->program().wire();
    QCOMPARE(wire.decorationMode(), QString());
    QCOMPARE(wire.decorationRequests(), QStringList());
}

void tst_Window::iconFoundThroughTheDesktopEntry()
{
    // kwin shows the icon that the desktop entry named by the app id names.
    auto *kwin = dynamic_cast<KWinCompositor *>(&m_compositor);
    if (!kwin)
        QSKIP("only kwin says which icon it found for a window");
    QVERIFY(startProgram(m_compositor));
    const QString icon = kwin->icon(m_session->program().processId());
    QVERIFY2(
        icon.contains(QStringLiteral("QIcon(\"%1\"").arg(desktopEntryName())), qPrintable(icon));
}

enum class Ending { CloseRequest, Terminate };

void tst_Window::ends_data()
{
    QTest::addColumn<Ending>("ending");

    QTest::newRow("the compositor's close (xdg_toplevel.close, Alt+F4 on mutter)")
        << Ending::CloseRequest;
    QTest::newRow("SIGTERM, as at log-off") << Ending::Terminate;
}

void tst_Window::ends()
{
    QFETCH(Ending, ending);

    QVERIFY(startProgram(m_compositor));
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
    const ClientDecorated started = startWhereTheClientDecorates();
    if (started == ClientDecorated::NotHere)
        QSKIP("played on sway with client-side decorations and on mutter");
    QVERIFY(started == ClientDecorated::Started);
    WaylandProgram &program = m_session->program();
    if (m_clientSideSway)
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

void tst_Window::clientSideTitleBarHasOnlyTheCloseBox()
{
    // Where the compositor leaves the title bar to the client, the program draws one with the
    // caption and the close box alone, and keeps the whole client area below it. sway with
    // `border csd` says so only after the first frame.
    const ClientDecorated started = startWhereTheClientDecorates();
    if (started == ClientDecorated::NotHere)
        QSKIP("played on sway with client-side decorations and on mutter");
    QVERIFY(started == ClientDecorated::Started);
    WaylandProgram &program = m_session->program();
    const QRect window = program.windowRect();
    QCOMPARE(window.size(), Form1Layout::clientSize + QSize(0, 30));
    QCOMPARE(WindowShot(program.grabClient()).panelPosition(),
        std::optional(Form1Layout::panel.topLeft()));
    const QImage bar = program.grab(QRect(window.topLeft(), QSize(window.width(), 30)));
    const QList<QPair<int, int>> buttons = titleBarButtons(bar);
    if (const QString directory = qEnvironmentVariable("E2E_SHOT_DIR"); !directory.isEmpty())
        bar.save(
            QDir(directory).filePath(QStringLiteral("title-bar-%1.png").arg(m_compositor.name())));
    QCOMPARE(buttons.size(), 1);
    const int closeBoxMiddle = window.width() + closeBoxFromTopRight.x();
    QVERIFY2(buttons.first().first <= closeBoxMiddle && closeBoxMiddle <= buttons.first().second,
        "the one box is not where the close box goes");
}

void tst_Window::clientSideTitleBarMovesAndResizes_data()
{
    QTest::addColumn<QPoint>("pressFromTopLeft");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QRect>("change");

    // From the window's corner to where the button goes down, how far the pointer then goes,
    // and what that does to the window's rectangle: a move or a resize.
    QTest::newRow("dragging the bar moves the window")
        << QPoint(60, 15) << QPoint(90, 70) << QRect(90, 70, 0, 0);
    QTest::newRow("dragging the bottom right corner resizes it")
        << QPoint(333, 221) << QPoint(40, 30) << QRect(0, 0, 40, 30);
    QTest::newRow("dragging the left edge widens it to the left")
        << QPoint(1, 120) << QPoint(-30, 0) << QRect(-30, 0, 30, 0);
    QTest::newRow("dragging the bar's top edge resizes, not moves")
        << QPoint(150, 1) << QPoint(0, -20) << QRect(0, -20, 0, 20);
    QTest::newRow("dragging the right edge narrows it")
        << QPoint(332, 120) << QPoint(-25, 0) << QRect(0, 0, -25, 0);
    QTest::newRow("dragging the bottom edge makes it taller")
        << QPoint(150, 220) << QPoint(0, 25) << QRect(0, 0, 0, 25);
    QTest::newRow("dragging the top left corner, in the bar, resizes it")
        << QPoint(1, 1) << QPoint(-20, -15) << QRect(-20, -15, 20, 15);
}

void tst_Window::clientSideTitleBarMovesAndResizes()
{
    QFETCH(QPoint, pressFromTopLeft);
    QFETCH(QPoint, by);
    QFETCH(QRect, change);

    const ClientDecorated started = startWhereTheClientDecorates();
    if (started == ClientDecorated::NotHere)
        QSKIP("played on sway with client-side decorations and on mutter");
    QVERIFY(started == ClientDecorated::Started);
    WaylandProgram &program = m_session->program();
    const QRect before = program.windowRect();
    const QPoint start = before.topLeft() + pressFromTopLeft;
    m_session->moveToScreen(start);
    m_session->press(LeftButton);
    // In steps, as a hand moves: the compositor takes over the pointer after the press.
    for (int step = 1; step <= 5; ++step)
        m_session->moveToScreen(start + by * step / 5);
    m_session->release(LeftButton);
    const QRect expected(before.topLeft() + change.topLeft(), before.size() + change.size());
    QRect after;
    waitUntil(
        [&] {
            after = program.windowRect();
            return after == expected;
        },
        5s, 50ms);
    QCOMPARE(after, expected);
}

void tst_Window::clientSideTitleBarDoubleClickLeavesTheWindowWithoutAMaximiseBox()
{
    // A double click on a title bar maximises a window that may be maximised, and gives it its
    // size back. This one has no maximise box, and a desktop then leaves it as it is (so does
    // mutter's own frame, and Windows): the program's own bar does the same.
    const ClientDecorated started = startWhereTheClientDecorates();
    if (started == ClientDecorated::NotHere)
        QSKIP("played on sway with client-side decorations and on mutter");
    QVERIFY(started == ClientDecorated::Started);
    WaylandProgram &program = m_session->program();
    const QRect before = program.windowRect();
    m_session->moveToScreen(before.topLeft() + QPoint(60, 15));
    // At the pace of a hand, well inside the double-click time.
    InputDevices &input = m_session->input();
    for (int click = 0; click < 2; ++click) {
        input.press(LeftButton);
        input.release(LeftButton);
    }
    QRect after;
    waitUntil(
        [&] {
            after = program.windowRect();
            return after != before;
        },
        2s, 50ms);
    QCOMPARE(after, before);
    QVERIFY(!program.wire().text().contains(QLatin1String(".set_maximized(")));
}

namespace {

// The corner of the panel's fill: the first row mostly of its colour.
std::optional<QPoint> panelFillCorner(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        int first = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == Form1Layout::panelFill) {
                first = first < 0 ? x : first;
                ++count;
            }
        }
        if (count > Form1Layout::panel.width() / 2)
            return QPoint(first, y);
    }
    return std::nullopt;
}

} // namespace

void tst_Window::xwaylandFrameHasOnlyTheCloseBox()
{
    // Through Xwayland mutter draws the frame itself, and honours the window's Motif hints.
    if (!dynamic_cast<MutterCompositor *>(&m_compositor))
        QSKIP("played on mutter");
    QString error;
    const std::unique_ptr<MutterCompositor> mutter
        = MutterCompositor::start(&error, MutterCompositor::X11::With);
    QVERIFY2(mutter, qPrintable(error));
    QTemporaryDir directory;
    QProcess program;
    const std::optional<ProgramFiles> files = prepareProgramFiles(directory, {}, program, &error);
    QVERIFY2(files, qPrintable(error));
    QProcessEnvironment environment = mutter->clientEnvironment(files->runtimeDirectory);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), mutter->x11Display());
    environment.insert(QStringLiteral("XAUTHORITY"), mutter->x11Authority());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    endWithParent(program);
    program.start(QStringLiteral(WAYLAND_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QRect frame;
    std::optional<QPoint> fill;
    const bool shown = waitUntil(
        [&] {
            frame = mutter->changedRect();
            fill = frame.isEmpty() ? std::nullopt : panelFillCorner(mutter->grab(frame));
            return fill.has_value() || program.state() != QProcess::Running;
        },
        60s, 50ms);
    QVERIFY2(shown && fill, "no window with the panel showed");
    // The frame's extents say how tall mutter's title bar is.
    QProcess xprop;
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-name"), QStringLiteral("Form1"), QStringLiteral("_NET_FRAME_EXTENTS")});
    QVERIFY(xprop.waitForFinished(10000));
    const QStringList extents
        = QString::fromLatin1(xprop.readAllStandardOutput()).section(u'=', 1).split(u',');
    QCOMPARE(extents.size(), 4);
    const int titleHeight = extents[2].trimmed().toInt();
    QVERIFY2(titleHeight > 8, qPrintable(extents.join(u',')));

    const QPoint client = frame.topLeft() + *fill - Form1Layout::boxClientOrigin
        - Form1Layout::panel.topLeft() - QPoint(Form1Layout::panelBevel, Form1Layout::panelBevel);
    const QImage bar = mutter->grab(QRect(
        client - QPoint(0, titleHeight), QSize(Form1Layout::clientSize.width(), titleHeight)));
    if (const QString shots = qEnvironmentVariable("E2E_SHOT_DIR");
        !shots.isEmpty() && QDir().mkpath(shots))
        bar.save(QDir(shots).filePath(QStringLiteral("xwayland-title-bar.png")));
    QCOMPARE(titleBarButtons(bar).size(), 1);
    program.terminate();
    QVERIFY(program.waitForFinished(15000));
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Window>(argc, argv);
}

#include "tst_window.moc"
