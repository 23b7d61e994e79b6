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

void WaylandProgram::settle(int framesSent)
{
    // The program has dispatched the frames when its wire shows them; what it does about them
    // (moving, painting, setting the cursor) follows at once on the same thread, and is done
    // once nothing more is written for a while.
    constexpr auto quiet = 40ms;
    E2e::waitUntil(
        [&] {
            m_wire.update();
            return m_wire.pointerFrames() >= framesSent || m_process.state() != QProcess::Running;
        },
        300ms, 2ms);
    QElapsedTimer sinceChange;
    sinceChange.start();
    E2e::waitUntil(
        [&] {
            if (m_wire.update())
                sinceChange.restart();
            return std::chrono::milliseconds(sinceChange.elapsed()) >= quiet;
        },
        3s, 5ms);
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
    settle(m_wire.pointerFrames());
    return resized && waitUntilStable(2s);
}

void WaylandProgram::focus()
{
    m_compositor.focus(processId());
    settle(m_wire.pointerFrames());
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
