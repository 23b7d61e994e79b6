#include "WaylandProgram.h"

#include "ChildProcess.h"
#include "Form1Layout.h"
#include "Wait.h"
#include "WindowShot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace Wayland {

using namespace std::chrono_literals;

namespace {

// The program's own title bar, 30 pixels tall, where the compositor leaves decorations to it.
constexpr QMargins clientSideDecoration(0, 30, 0, 0);

} // namespace

WaylandProgram::WaylandProgram(Compositor &compositor, const E2e::ProgramOptions &options)
    : m_compositor(compositor)
    , m_options(options)
    , m_wire(m_directory.filePath(QStringLiteral("output.log")))
{
}

WaylandProgram::~WaylandProgram()
{
    E2e::stopProcess(m_process);
}

bool WaylandProgram::start(QString *error)
{
    const std::optional<E2e::ProgramFiles> files
        = E2e::prepareProgramFiles(m_directory, m_options, m_process, error);
    if (!files)
        return false;
    QProcessEnvironment environment = m_compositor.clientEnvironment(files->runtimeDirectory);
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_WAYLAND_DECORATION",
             "QT_WAYLAND_DISABLE_WINDOWDECORATION", "XCURSOR_THEME", "XCURSOR_SIZE"})
        environment.remove(QString::fromLatin1(name));
    E2e::prepareWaylandClient(environment, QStringLiteral(WAYLAND_LSAN_SUPPRESSIONS));
    m_process.setProgram(QStringLiteral(WAYLAND_PROGRAM));
    m_process.setProcessEnvironment(environment);
    E2e::endWithParent(m_process);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("the program did not start: %1").arg(m_process.errorString());
        return false;
    }
    // Placed: the compositor has put the window where it stays.
    const auto placed = [this] {
        m_windowRect = windowRect();
        return m_process.state() != QProcess::Running
            || (!m_windowRect.isEmpty() && m_compositor.isPlaced(m_windowRect));
    };
    // Generous: a sanitizer build's first start, with a cold font cache on a busy machine, takes
    // a while.
    if (!E2e::waitUntil(placed, 60s, 50ms) || m_process.state() != QProcess::Running) {
        *error = QStringLiteral("no window \"Form1\" was placed (%1): %2")
                     .arg(exitDescription(), output());
        return false;
    }
    // Painted: the panel shows at its place, and nothing changes any more.
    const auto painted = [this] {
        m_wire.update();
        return E2e::WindowShot(grabClient()).panelPosition() == E2e::Form1Layout::panel.topLeft();
    };
    if (!E2e::waitUntil(painted, 10s, 20ms) || !waitUntilStable(5s)) {
        *error = QStringLiteral("the window was not painted");
        return false;
    }
    m_wire.update();
    return true;
}

QRect WaylandProgram::windowRect()
{
    m_wire.update();
    return m_compositor.windowRect(processId(), m_wire.windowGeometry().size());
}

QRect WaylandProgram::clientRect() const
{
    // Without server-side decorations ("2") the program draws its title bar itself.
    return m_wire.decorationMode() == QLatin1String("2") ? m_windowRect
                                                         : m_windowRect - clientSideDecoration;
}

QPoint WaylandProgram::boxToScreen(QPoint boxPoint) const
{
    return clientRect().topLeft() + E2e::Form1Layout::boxClientOrigin + boxPoint;
}

QImage WaylandProgram::grabClient() const
{
    return m_compositor.grab(clientRect());
}

void WaylandProgram::settle(const QString &event, int dispatched, bool due)
{
    if (!event.isEmpty()) {
        const bool arrived = E2e::waitUntil(
            [&] {
                m_wire.update();
                return m_wire.dispatched(event) >= dispatched
                    || m_process.state() != QProcess::Running;
            },
            due ? 10s : 300ms, 2ms);
        if (due && !arrived)
            qWarning("The program got no %s in time", qPrintable(event));
    }
    if (!waitUntilHandled(10s))
        qWarning("The program did not come to rest in time");
}

bool WaylandProgram::waitUntilHandled(std::chrono::milliseconds timeout)
{
    // What the program does about an event (moving, painting, setting the cursor) follows on its
    // own threads, which write nothing on the wire while they paint: done once they all sleep
    // and have used no time, the wire has stayed quiet, and the program waits for nothing from
    // the compositor, as a program that waits for a frame callback paints only once it comes.
    // Rest is seen in a run of looks as well as over a while: on a busy machine this process
    // may look only once in that while, and catch the threads in a moment's wait between two
    // steps of the work.
    constexpr auto quiet = 40ms;
    constexpr int looks = 5;
    QElapsedTimer sinceChange;
    sinceChange.start();
    std::optional<qint64> cpuTime;
    int restingLooks = 0;
    return E2e::waitUntil(
        [&] {
            if (m_process.state() != QProcess::Running)
                return true;
            const std::optional<qint64> now = sleepingCpuTime();
            ++restingLooks;
            if (m_wire.update() || !now || now != cpuTime || m_wire.awaitsCompositor()) {
                sinceChange.restart();
                restingLooks = 0;
            }
            cpuTime = now;
            return restingLooks >= looks
                && std::chrono::milliseconds(sinceChange.elapsed()) >= quiet;
        },
        timeout, 5ms);
}

std::optional<qint64> WaylandProgram::sleepingCpuTime() const
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(processId()));
    qint64 total = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/stat")));
        if (!file.open(QIODevice::ReadOnly))
            continue; // A thread that just ended.
        // "pid (comm) state ppid ...": the name may hold spaces, the fields after it do not;
        // utime and stime are the 12th and 13th after the state.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields
            = stat.mid(stat.lastIndexOf(')') + 2).simplified().split(' ');
        if (fields.size() < 13 || fields[0] == "R")
            return std::nullopt;
        total += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return total;
}

bool WaylandProgram::waitUntilStable(std::chrono::milliseconds timeout)
{
    return E2e::waitUntilStill([this] { return grabClient(); }, timeout);
}

void WaylandProgram::keepWire(const QString &name)
{
    m_wire.update();
    const QString directory = qEnvironmentVariable("E2E_SHOT_DIR");
    QFile file(QDir(directory).filePath(name + QStringLiteral(".wire.txt")));
    if (!directory.isEmpty() && QDir().mkpath(directory) && file.open(QIODevice::WriteOnly))
        file.write(m_wire.text().toLocal8Bit());
}

bool WaylandProgram::waitForClientSize(QSize size)
{
    const bool resized = E2e::waitUntil(
        [&] {
            m_windowRect = windowRect();
            return clientRect().size() == size;
        },
        5s, 20ms);
    settle();
    return resized && waitUntilStable(2s);
}

void WaylandProgram::focus()
{
    m_compositor.focus(processId());
    settle();
}

void WaylandProgram::requestClose()
{
    m_compositor.close(processId());
}

void WaylandProgram::sendTerminate()
{
    m_process.terminate();
}

bool WaylandProgram::waitForExit(std::chrono::milliseconds timeout)
{
    return m_process.waitForFinished(int(timeout.count()));
}

std::optional<int> WaylandProgram::exitCode() const
{
    return E2e::exitCodeOf(m_process);
}

QString WaylandProgram::exitDescription() const
{
    return E2e::exitDescriptionOf(m_process);
}

QString WaylandProgram::output()
{
    m_wire.update();
    return m_wire.text().right(4000);
}

} // namespace Wayland
