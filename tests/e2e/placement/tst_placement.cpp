// Where the window first appears under real window managers, and that it stays there. Only X11:
// on Wayland the compositor places windows, and the program asks for no place.
#include "Form1Layout.h"
#include "Session.h"
#include "StructureWatch.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <optional>

using namespace E2e;

Q_DECLARE_METATYPE(std::optional<E2e::WindowManagerKind>)

namespace {
// Who moves the window soon after it is mapped.
enum class Mover {
    // The user, dragging the title bar.
    TitleBarDrag,
    // A pager, asking the window manager (_NET_MOVERESIZE_WINDOW).
    PagerRequest,
    // Another client, moving the window itself with no window manager running (XMoveWindow).
    OtherClient,
};
} // namespace
Q_DECLARE_METATYPE(Mover)

namespace {

// The wrong first place showed in a few launches out of a hundred; each row launches several
// times. E2E_PLACEMENT_LAUNCHES sets how many.
int launchCount()
{
    bool numeric = false;
    const int count = qEnvironmentVariableIntValue("E2E_PLACEMENT_LAUNCHES", &numeric);
    return numeric && count > 0 ? count : 10;
}

// WM_NORMAL_HINTS: flags, x, y, ... and the window gravity as the eighteenth value.
enum : quint32 { userPosition = 1, windowGravity = 512, staticGravity = 10 };

// Centred as a whole, frame included, each half truncated toward zero, never above or left of
// the screen.
QPoint centredFrame(QSize screen, QSize outer)
{
    return QPoint(qMax(0, (screen.width() - outer.width()) / 2),
        qMax(0, (screen.height() - outer.height()) / 2));
}

} // namespace

class tst_Placement : public QObject {
    Q_OBJECT

private slots:
    void appearsOnceCentred_data();
    void appearsOnceCentred();
    void centredOnceFrameKnown_data();
    void centredOnceFrameKnown();
    void movedSoonAfterMappingStays_data();
    void movedSoonAfterMappingStays();
    void cleanup();

private:
    void startDesktop(const DesktopOptions &options);
    // Returns the launch's name for failure messages.
    QString launch(int run, Program::Readiness readiness = Program::Readiness::Painted);

    // Declared in start-up order, so that they stop in reverse.
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<StructureWatch> m_watch;
    std::unique_ptr<Session> m_session;
};

// Starts the program, listened to from before it starts: its frame's every position is seen.
QString tst_Placement::launch(int run, Program::Readiness readiness)
{
    const QString where = QStringLiteral("launch %1: ").arg(run);
    m_session.reset();
    m_watch.reset();
    QString error;
    m_watch = StructureWatch::start(m_desktop->displayName(), &error);
    if (!m_watch)
        QTest::qFail(qPrintable(where + error), __FILE__, __LINE__);
    else if (!(m_session = Session::start(*m_desktop, {}, &error, readiness)))
        QTest::qFail(qPrintable(where + error), __FILE__, __LINE__);
    return where;
}

void tst_Placement::startDesktop(const DesktopOptions &options)
{
    QString error;
    m_desktop = Desktop::start(options, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Placement::cleanup()
{
    m_session.reset();
    m_watch.reset();
    m_desktop.reset();
}

void tst_Placement::appearsOnceCentred_data()
{
    QTest::addColumn<WindowManagerKind>("manager");
    QTest::addColumn<QSize>("screen");

    for (const WindowManagerKind manager : {WindowManagerKind::Openbox, WindowManagerKind::Xfwm4,
             WindowManagerKind::IceWM, WindowManagerKind::Metacity}) {
        // On the small screen the frame is larger than the screen: its top-left goes to 0,0.
        for (const QSize screen : {QSize(1024, 768), QSize(300, 200)}) {
            const QString tag = QStringLiteral("%1 %2x%3")
                                    .arg(WindowManager::name(manager))
                                    .arg(screen.width())
                                    .arg(screen.height());
            QTest::newRow(qPrintable(tag)) << manager << screen;
        }
    }
}

void tst_Placement::appearsOnceCentred()
{
    QFETCH(WindowManagerKind, manager);
    QFETCH(QSize, screen);

    startDesktop({.screenSize = screen, .windowManager = manager});
    if (QTest::currentTestFailed())
        return;
    XDisplay &display = m_desktop->display();
    for (int run = 1; run <= launchCount(); ++run) {
        const QString where = launch(run);
        if (QTest::currentTestFailed())
            return;
        Program &program = m_session->program();
        // A correction would come within milliseconds of the mapping; look well after that.
        program.settle();
        QTest::qWait(200);

        const QList<quint32> extents
            = display.cardinalProperty(program.window(), "_NET_FRAME_EXTENTS");
        QVERIFY2(extents.size() == 4, qPrintable(where + QStringLiteral("no _NET_FRAME_EXTENTS")));
        const QMargins margins {int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])};
        const QRect client = program.clientRect();
        const bool fitsOnScreen = screen == QSize(1024, 768);
        if (fitsOnScreen)
            QCOMPARE(client.size(), Form1Layout::clientSize);
        const QPoint expected = centredFrame(screen, client.size().grownBy(margins));

        const Appearance appearance = m_watch->appearanceOf(display.topLevelOf(program.window()));
        const QString seen = where + appearance.describe()
            + QStringLiteral(
                "; centred is %1,%2 for the client %3,%4 %5x%6 in a frame %7,%8,%9,%10")
                  .arg(expected.x())
                  .arg(expected.y())
                  .arg(client.x())
                  .arg(client.y())
                  .arg(client.width())
                  .arg(client.height())
                  .arg(margins.left())
                  .arg(margins.top())
                  .arg(margins.right())
                  .arg(margins.bottom());
        // What the program asked for: a place the user chose, kept by the client's own corner.
        const QList<quint32> hints = display.cardinalProperty(program.window(), "WM_NORMAL_HINTS");
        QVERIFY2(hints.size() >= 18, qPrintable(where + QStringLiteral("no WM_NORMAL_HINTS")));
        QCOMPARE(hints[0] & (userPosition | windowGravity), quint32(userPosition | windowGravity));
        QCOMPARE(hints[17], quint32(staticGravity));

        QVERIFY2(appearance.movesAfterShown.isEmpty(), qPrintable(seen));
        QVERIFY2(appearance.firstShown, qPrintable(seen));
        if (fitsOnScreen) {
            // The client inside the centred frame, shown there at once.
            QCOMPARE(QPoint(qint32(hints[1]), qint32(hints[2])),
                expected + QPoint(margins.left(), margins.top()));
            QVERIFY2(appearance.firstShown == expected, qPrintable(seen));
            QCOMPARE(client.topLeft(), expected + QPoint(margins.left(), margins.top()));
        } else {
            // A window larger than the screen may get another frame than the manager announced
            // (xfwm4 drops the borders, so its frame starts at 5,5): its title bar must show.
            QVERIFY2(
                QRect(QPoint(0, 0), screen).contains(*appearance.firstShown), qPrintable(seen));
        }
    }
}

void tst_Placement::centredOnceFrameKnown_data()
{
    QTest::addColumn<std::optional<WindowManagerKind>>("manager");

    // Nothing to wait for: the window has no frame, and is shown where it ends.
    QTest::newRow("no window manager") << std::optional<WindowManagerKind>();
    // No EWMH: the frame is known once the window is mapped into it, and the window moves once.
    QTest::newRow("twm") << std::optional(WindowManagerKind::Twm);
}

void tst_Placement::centredOnceFrameKnown()
{
    QFETCH(std::optional<WindowManagerKind>, manager);

    startDesktop({.windowManager = manager});
    if (QTest::currentTestFailed())
        return;
    XDisplay &display = m_desktop->display();
    const QSize screen = display.screenSize();
    for (int run = 1; run <= launchCount(); ++run) {
        const QString where = launch(run);
        if (QTest::currentTestFailed())
            return;
        Program &program = m_session->program();
        const WindowId frame = display.topLevelOf(program.window());
        QCOMPARE(program.clientRect().size(), Form1Layout::clientSize);
        const auto centred = [&] {
            const QRect outer = display.outerGeometry(frame);
            return outer.topLeft() == centredFrame(screen, outer.size());
        };
        QVERIFY2(waitUntil(centred, 2s), qPrintable(where + QStringLiteral("not centred")));
        if (!manager) {
            const Appearance appearance = m_watch->appearanceOf(frame);
            QVERIFY2(appearance.firstShown == display.outerGeometry(frame).topLeft()
                    && appearance.movesAfterShown.isEmpty(),
                qPrintable(where + appearance.describe()));
        }
    }
}

void tst_Placement::movedSoonAfterMappingStays_data()
{
    QTest::addColumn<std::optional<WindowManagerKind>>("manager");
    QTest::addColumn<Mover>("mover");
    QTest::addColumn<int>("delay");

    const QList<int> delays {50, 100, 300, 600, 900};
    for (const WindowManagerKind manager : {WindowManagerKind::Openbox, WindowManagerKind::Xfwm4,
             WindowManagerKind::IceWM, WindowManagerKind::Metacity}) {
        for (const int delay : delays) {
            const QString name = WindowManager::name(manager);
            QTest::addRow("%s title-bar drag %dms", qPrintable(name), delay)
                << std::optional(manager) << Mover::TitleBarDrag << delay;
            QTest::addRow("%s pager move %dms", qPrintable(name), delay)
                << std::optional(manager) << Mover::PagerRequest << delay;
        }
    }
    for (const int delay : delays) {
        QTest::addRow("no window manager, another client's move %dms", delay)
            << std::optional<WindowManagerKind>() << Mover::OtherClient << delay;
    }
}

// Whoever moves the window after the program placed it has the last word, at any moment.
void tst_Placement::movedSoonAfterMappingStays()
{
    QFETCH(std::optional<WindowManagerKind>, manager);
    QFETCH(Mover, mover);
    QFETCH(int, delay);

    startDesktop({.windowManager = manager, .titleBarMoves = true});
    if (QTest::currentTestFailed())
        return;
    XDisplay &display = m_desktop->display();
    launch(1, Program::Readiness::Mapped);
    if (QTest::currentTestFailed())
        return;
    QElapsedTimer sinceMapped;
    sinceMapped.start();
    Program &program = m_session->program();
    const WindowId frame = display.topLevelOf(program.window());
    QThread::msleep(ulong(qMax<qint64>(0, delay - sinceMapped.elapsed())));

    QPoint expected;
    switch (mover) {
    case Mover::TitleBarDrag: {
        // Grabbed in the middle of the title bar, dragged up and left in quick steps.
        const QRect outer = display.outerGeometry(frame);
        const QRect client = program.clientRect();
        const QPoint grab(client.center().x(), (outer.top() + client.top()) / 2);
        const QPoint travel(-200, -150);
        expected = outer.topLeft() + travel;
        display.fakeMotion(grab);
        display.fakeButton(1, true);
        for (int step = 1; step <= 10; ++step) {
            display.fakeMotion(grab + travel * step / 10);
            display.sync();
            QThread::msleep(3);
        }
        display.fakeButton(1, false);
        break;
    }
    case Mover::PagerRequest: {
        // Managers differ in which corner the request names (metacity's frame reaches beyond
        // what it draws): the window is expected where the manager first put it.
        const qsizetype before = m_watch->appearanceOf(frame).movesAfterShown.size();
        display.requestFrameMove(program.window(), QPoint(100, 80));
        const auto moved
            = [&] { return m_watch->appearanceOf(frame).movesAfterShown.size() > before; };
        QVERIFY2(waitUntil(moved, 3s, 1ms), "the manager did not move the window");
        expected = m_watch->appearanceOf(frame).movesAfterShown[before];
        break;
    }
    case Mover::OtherClient:
        expected = QPoint(100, 80);
        display.moveWindow(program.window(), expected);
        break;
    }
    display.sync();
    const auto at = [&] { return display.outerGeometry(frame).topLeft() == expected; };
    const auto seen = [&] {
        return QStringLiteral("moved at %1 ms to %2,%3; now at %4,%5; %6")
            .arg(delay)
            .arg(expected.x())
            .arg(expected.y())
            .arg(display.outerGeometry(frame).x())
            .arg(display.outerGeometry(frame).y())
            .arg(m_watch->appearanceOf(frame).describe());
    };
    QVERIFY2(waitUntil(at, 3s, 1ms), qPrintable(seen()));
    // Once the program has heard of the move, and had time to answer it, the window is still
    // where it was moved.
    program.catchUp();
    QTest::qWait(300);
    program.catchUp();
    QVERIFY2(at(), qPrintable(seen()));
    QCOMPARE(m_watch->appearanceOf(frame).movesAfterShown.last(), expected);
}

QTEST_GUILESS_MAIN(tst_Placement)
#include "tst_placement.moc"
