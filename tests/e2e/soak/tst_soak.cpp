// A long run of random real input, on a bare X server and under a window manager. The program must
// stay alive and answer, show the ordinary cursor whenever no drag can be in progress, still drag
// exactly as before after every stretch of abuse, end cleanly, and not grow in memory once warmed
// up.
#include "Describe.h"
#include "Form1Layout.h"
#include "ProcessStatus.h"
#include "RandomInput.h"
#include "Session.h"
#include "Travel.h"
#include "Wait.h"
#include "WindowMover.h"
#include "WindowShot.h"

#include <QElapsedTimer>
#include <QTest>

#include <X11/keysym.h>

using namespace E2e;

namespace {

// Every batch is synced and answered before the next: the program never lags far behind. The same
// checks come as soon as the window is back on the screen or the bar's menu has closed.
constexpr int eventsPerBatch = 250;
// Every stretch ends with the controls put back by known drags, checked on the screen.
constexpr int eventsPerStretch = 2'500;
constexpr int warmUpEvents = 10'000;
constexpr qint64 allowedGrowthKiB = 1024;
constexpr bool programSanitized = E2E_PROGRAM_SANITIZED;

using Form1Layout::barExtent;
constexpr QSize fillSize
    = Form1Layout::panel.size() - QSize(2 * Form1Layout::panelBevel, 2 * Form1Layout::panelBevel);
constexpr QPoint homeFill
    = Form1Layout::panel.topLeft() + QPoint(Form1Layout::panelBevel, Form1Layout::panelBevel);
// Where the panel waits while the picture is put back: far from the picture's place, and from
// wherever the picture lies now (one of the two is always clear of it).
constexpr QPoint parkingFills[] = {{700, 500}, {700, 40}};

using E2e::describe;

QByteArray describe(const QList<int> &buttons)
{
    QByteArray list;
    for (const int button : buttons)
        list += (list.isEmpty() ? "" : " ") + QByteArray::number(button);
    return list.isEmpty() ? QByteArrayLiteral("none") : list;
}

// Where the panel's whole fill lies, from the part of it in sight: a part cut off at the area's
// left or top edge is told by its far edge.
std::optional<QRect> panelFill(const WindowShot &shot, const QRect &area)
{
    const QRect seen = shot.boundsOf(Form1Layout::panelFill, area);
    if (seen.isEmpty())
        return std::nullopt;
    const bool cutLeft = seen.width() < fillSize.width() && seen.left() == area.left();
    const bool cutTop = seen.height() < fillSize.height() && seen.top() == area.top();
    return QRect(QPoint(cutLeft ? seen.right() + 1 - fillSize.width() : seen.left(),
                     cutTop ? seen.bottom() + 1 - fillSize.height() : seen.top()),
        fillSize);
}

} // namespace

class tst_Soak : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void randomInputLeavesTheProgramWorking_data();
    void randomInputLeavesTheProgramWorking();

private:
    Program &program() { return m_session->program(); }
    XDisplay &display() { return m_desktop->display(); }
    QByteArray start(bool windowManager, quint32 sequence);
    std::optional<QRect> openMenu();
    QByteArray checkBatch();
    QByteArray checkStretch();
    QByteArray dragBy(QPoint boxPoint, QPoint travel);
    QByteArray scrollHome();
    QByteArray putBack();
    bool placeWindow(const QRect &client);

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<WindowMover> m_mover;
    std::unique_ptr<RandomInput> m_input;
    QRect m_startClient;
    QImage m_startImage;
    CursorImage m_arrow;
    int m_checkEvents = 0;
};

void tst_Soak::cleanup()
{
    m_input.reset();
    m_session.reset();
    m_mover.reset();
    m_desktop.reset();
    m_checkEvents = 0;
}

QByteArray tst_Soak::start(bool windowManager, quint32 sequence)
{
    QString error;
    m_desktop = Desktop::start(
        {.windowManager = windowManager ? std::optional(WindowManagerKind::Openbox) : std::nullopt},
        &error);
    if (m_desktop)
        m_session = Session::start(*m_desktop, {}, &error);
    if (m_session)
        m_mover = WindowMover::open(m_desktop->displayName(), &error);
    if (!m_mover)
        return error.toLocal8Bit();

    m_startClient = program().clientRect();
    m_input = std::make_unique<RandomInput>(InputContext {
                                                .display = display(),
                                                .window = program().window(),
                                                .windowManager = windowManager,
                                                .settle = [this] { program().settle(); },
                                                .catchUp = [this] { program().catchUp(); },
                                                .openMenu = [this] { return openMenu(); },
                                            },
        m_startClient, sequence);
    m_checkEvents += m_input->moveToBox({300, 10});
    program().settle();
    m_arrow = display().cursorImage();
    if (isSampleCursor(m_arrow))
        return "the drag cursor shows before any press";
    m_startImage = program().grabClient();
    const WindowShot shot(m_startImage);
    if (const QRect fill = shot.boundsOf(Form1Layout::panelFill, shot.boxArea());
        fill != QRect(homeFill, fillSize))
        return "the panel shows at " + describe(fill) + " at the start";
    return {};
}

// The program's popup menus are top-level windows of its own besides the main window.
std::optional<QRect> tst_Soak::openMenu()
{
    if (!program().catchUp())
        return std::nullopt;
    for (const WindowId window : display().viewableWindowsOfProcess(program().processId())) {
        if (window != program().window())
            return display().geometry(window);
    }
    return std::nullopt;
}

// Alive and answering; and with no drag possible, the ordinary cursor over the window.
QByteArray tst_Soak::checkBatch()
{
    display().sync();
    if (!ProcessStatus::isRunning(program().processId()))
        return "the program ended: " + program().output().toLocal8Bit();
    if (!display().ping(program().window(), 10s))
        return "the program stopped answering";
    // While it is off the screen, or the bar's menu or the window manager holds the pointer, the
    // window shows no cursor of its own.
    if (m_input->windowHidden() || m_input->menuOpen() || m_input->heldByTheManager())
        return {};
    // Resizes keep the top-left corner; the window never moves by itself.
    if (const QRect client = program().clientRect();
        client.topLeft() != m_input->client().topLeft())
        return "the window moved by itself to " + describe(client) + " from "
            + describe(m_input->client());
    if (m_input->mayBeDragging())
        return {};
    m_checkEvents += m_input->moveToBox({1, 1});
    program().catchUp();
    if (!(display().cursorImage() == m_arrow)) {
        program().settle();
        if (!(display().cursorImage() == m_arrow))
            return "the cursor is not the arrow although no drag can be in progress: "
                + describe(display().cursorImage()) + ", with the pointer at "
                + describe(std::optional(display().pointerPosition())) + " over the window at "
                + describe(program().clientRect()) + ", buttons held: " + describe(m_input->held());
    }
    return {};
}

// Asks for the client area's place and size; a window manager may put it elsewhere, so only the
// size is waited for, with the whole area on the screen.
bool tst_Soak::placeWindow(const QRect &client)
{
    m_mover->place(program().window(), client);
    const QRect screen(QPoint(0, 0), display().screenSize());
    const bool placed = waitUntil(
        [&] {
            const QRect now = program().clientRect();
            return now.size() == client.size() && screen.contains(now);
        },
        5s);
    m_input->setClient(program().clientRect());
    program().settle();
    return placed;
}

// Presses the left button at the point of the box, travels by the offset and lets go: the drag
// cursor must show on the way and the arrow after it.
QByteArray tst_Soak::dragBy(QPoint boxPoint, QPoint travel)
{
    m_checkEvents += m_input->moveToBox(boxPoint);
    m_checkEvents += m_input->press(LeftButton);
    for (const QPoint point : pathBetween(boxPoint, boxPoint + travel, 24))
        m_checkEvents += m_input->moveToBox(point);
    program().settle();
    const bool dragCursor = isSampleCursor(display().cursorImage());
    m_checkEvents += m_input->release(LeftButton);
    program().settle();
    if (!dragCursor)
        return "no drag cursor during a drag from " + describe(std::optional(boxPoint));
    if (!(display().cursorImage() == m_arrow))
        return "the cursor is not the arrow after a drag";
    return {};
}

// A bar that still shows on the whole screen is taken to its start by its menu's entry for that
// ("Left edge", "Top"): the view can lie any number of pages away. Where no bar shows, the right
// click falls on the content, and the keys on nothing.
QByteArray tst_Soak::scrollHome()
{
    const QSize box = program().clientRect().size() - QSize(4, 4);
    const QPoint horizontalBar(barExtent + 3, box.height() - barExtent / 2);
    const QPoint verticalBar(box.width() - barExtent / 2, barExtent + 3);
    for (const QPoint bar : {horizontalBar, verticalBar}) {
        m_checkEvents += m_input->moveToBox(bar);
        m_checkEvents += m_input->press(RightButton);
        m_checkEvents += m_input->release(RightButton);
        if (m_input->menuOpen()) {
            for (const unsigned long key : {XK_Home, XK_Down, XK_Return})
                m_checkEvents += m_input->type(key);
        }
        if (!m_input->closeMenu())
            return "the scroll bar's menu stayed open after an entry was chosen and Escape";
    }
    program().settle();
    return {};
}

// On the whole screen with the view at its start, the panel is parked, the picture taken back to
// its place and the panel after it, each by a known drag whose result is read off the screen.
QByteArray tst_Soak::putBack()
{
    const QRect area(
        QPoint(0, 0), program().clientRect().size() - QSize(4 + barExtent, 4 + barExtent));
    const QRect pictureHome = Form1Layout::picture;
    const auto shot = [this] { return WindowShot(program().grabClient()); };

    const std::optional<QRect> fill = panelFill(shot(), area);
    if (!fill)
        return "the panel is nowhere on the whole screen";
    // The panel is drawn over the picture and may hide part of it, or all of what is in sight, and
    // the picture is told by its edges: it is looked for again once the panel is parked, and one
    // whose edge seems to touch the panel may go on beneath it.
    const auto panelAt
        = [](QPoint parkedFill) { return QRect(parkedFill, fillSize).adjusted(-2, -2, 2, 2); };
    const auto pictureSeen = [&](const std::optional<QPoint> &picture) {
        return picture ? QRect(*picture, pictureHome.size()) & area : QRect();
    };
    const auto park = [&](QRect from, QPoint to) -> QByteArray {
        if (QByteArray failure = dragBy((from & area).center(), to - from.topLeft());
            !failure.isEmpty())
            return failure;
        if (const QRect parked = shot().boundsOf(Form1Layout::panelFill, area);
            parked != QRect(to, fillSize))
            return "the panel, dragged from " + describe(from) + " to "
                + describe(QRect(to, fillSize)) + ", shows at " + describe(parked);
        return {};
    };
    QPoint parking = parkingFills[0];
    if (panelAt(parking).intersects(pictureSeen(shot().picturePosition(area))))
        parking = parkingFills[1];
    if (QByteArray failure = park(*fill, parking); !failure.isEmpty())
        return failure;
    std::optional<QPoint> picture = shot().picturePosition(area);
    if (panelAt(parking).intersects(pictureSeen(picture))) {
        // What showed of the picture beside the panel misled the first choice.
        const QPoint other = parking == parkingFills[0] ? parkingFills[1] : parkingFills[0];
        if (QByteArray failure = park(QRect(parking, fillSize), other); !failure.isEmpty())
            return failure;
        parking = other;
        picture = shot().picturePosition(area);
    }
    if (!picture)
        return "the picture is nowhere on the whole screen";
    const QRect seen = pictureSeen(picture);

    if (QByteArray failure = dragBy(seen.center(), pictureHome.topLeft() - *picture);
        !failure.isEmpty())
        return failure;
    if (const std::optional<QPoint> moved = shot().picturePosition(area);
        moved != pictureHome.topLeft())
        return "the picture, dragged from " + describe(picture) + " to its place, shows at "
            + describe(moved);

    if (QByteArray failure = dragBy(QRect(parking, fillSize).center(), homeFill - parking);
        !failure.isEmpty())
        return failure;
    if (const QRect home = shot().boundsOf(Form1Layout::panelFill, area);
        home != QRect(homeFill, fillSize))
        return "the panel, dragged back to its place, shows at " + describe(home);
    return {};
}

// Everything let go, the menu closed, the window shown, the controls put back by known drags, and
// the window back at its first size: it must look exactly as it did at the start.
QByteArray tst_Soak::checkStretch()
{
    m_checkEvents += m_input->releaseAll();
    if (!m_input->closeMenu())
        return "the scroll bar's menu stayed open after Escape";
    if (!m_input->showWindow())
        return "the window did not come back on the screen";
    if (QByteArray failure = checkBatch(); !failure.isEmpty())
        return failure;
    // The whole screen, but for the window manager's frame.
    const QList<quint32> frame
        = display().cardinalProperty(program().window(), "_NET_FRAME_EXTENTS");
    const QSize decorations = frame.size() == 4
        ? QSize(int(frame[0] + frame[1]), int(frame[2] + frame[3]))
        : QSize(0, 0);
    if (!placeWindow(QRect(QPoint(0, 0), display().screenSize() - decorations)))
        return "the window did not take the whole screen";
    if (QByteArray failure = scrollHome(); !failure.isEmpty())
        return failure;
    if (QByteArray failure = putBack(); !failure.isEmpty())
        return failure;
    if (!placeWindow(m_startClient))
        return "the window did not go back to its first size";
    const WindowShot back(program().grabClient());
    if (back.image() != m_startImage)
        return "the window looks different from the start, in "
            + describe(back.differenceFrom(m_startImage, back.boxArea()));
    return {};
}

void tst_Soak::randomInputLeavesTheProgramWorking_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<int>("events");
    QTest::addColumn<quint32>("sequence");
    // Unmapped and mapped by another client on the bare server; minimised and restored under
    // openbox.
    QTest::newRow("bare X server") << false << 60'000 << quint32(20240601);
    QTest::newRow("under openbox") << true << 40'000 << quint32(20240602);
}

void tst_Soak::randomInputLeavesTheProgramWorking()
{
    QFETCH(bool, windowManager);
    QFETCH(int, events);
    QFETCH(quint32, sequence);
    if (const QByteArray failure = start(windowManager, sequence); !failure.isEmpty())
        QFAIL(failure.constData());

    const qint64 pid = program().processId();
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    std::optional<qint64> warmKiB;
    int warmEvents = 0;
    while (sent < events) {
        const int before = sent;
        sent += m_input->sendGesture();
        const bool stretchEnds
            = sent / eventsPerStretch != before / eventsPerStretch || sent >= events;
        const QByteArray checkpoint = m_input->takeCheckpoint();
        if (!stretchEnds && checkpoint.isEmpty()
            && sent / eventsPerBatch == before / eventsPerBatch)
            continue;
        QByteArray failure = stretchEnds ? checkStretch() : checkBatch();
        if (!failure.isEmpty() && !checkpoint.isEmpty())
            failure = checkpoint + ", then " + failure;
        if (!failure.isEmpty()) {
            WindowShot(program().grabClient()).keep(QStringLiteral("soak-failure"));
            qInfo("The last input before the failure:\n%s", m_input->recentInput().constData());
            QFAIL(qPrintable(QStringLiteral("after %1 random events: %2")
                                 .arg(sent)
                                 .arg(QString::fromLocal8Bit(failure))));
        }
        if (stretchEnds && !warmKiB && sent >= warmUpEvents) {
            warmKiB = ProcessStatus::residentKiB(pid);
            warmEvents = sent;
        }
    }
    const std::optional<qint64> endKiB = ProcessStatus::residentKiB(pid);
    const RandomInput::Counts counts = m_input->counts();
    qInfo("%d random input events sent (%d more for the checks) in %.1f s: %d window resizes, "
          "%d times off the screen, %d scroll-bar menus opened, %d entries chosen",
        sent, m_checkEvents, double(clock.elapsed()) / 1000, counts.resizes, counts.hides,
        counts.menus, counts.menuChoices);
    qInfo("VmRSS of Project1 after %d events: %lld KiB; at the end: %lld KiB", warmEvents,
        warmKiB.value_or(-1), endKiB.value_or(-1));
    QVERIFY(warmKiB && endKiB);
    if (programSanitized) {
        qInfo("The growth is not judged: AddressSanitizer holds freed memory back (up to 256 MiB)");
    } else {
        QVERIFY2(*endKiB - *warmKiB <= allowedGrowthKiB,
            qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(*endKiB - *warmKiB)));
    }

    m_input.reset();
    program().requestClose();
    QVERIFY2(program().waitForExit(30s), "the program did not end after its window was closed");
    QCOMPARE(program().exitCode(), std::optional(0));
}

QTEST_GUILESS_MAIN(tst_Soak)
#include "tst_soak.moc"
