#include "Program.h"

#include "ChildProcess.h"
#include "Form1Layout.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace E2e {

namespace {

const QString windowTitle = QStringLiteral("Form1");

// The program's environment: the test display on the xcb platform, and nothing that would scale
// or redirect it from the outside. A sanitizer build checks for leaks at exit, which then shows
// in the exit code.
QProcessEnvironment programEnvironment(const QString &displayName, const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    environment.insert(
        QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" E2E_LSAN_SUPPRESSIONS));
    return environment;
}

} // namespace

Program::Program(XDisplay &display, const QString &displayName, const ProgramOptions &options)
    : m_display(display)
    , m_displayName(displayName)
    , m_options(options)
{
}

Program::~Program()
{
    stopProcess(m_process);
}

QString Program::sampleCursorPath()
{
    return QStringLiteral(E2E_SAMPLE_CURSOR);
}

QImage Program::sampleCursorImage()
{
    return QImage(sampleCursorPath(), "cur").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString Program::outputPath() const
{
    return m_directory.filePath(QStringLiteral("output.log"));
}

bool Program::start(QString *error)
{
    const bool freshDirectory = m_options.workingDirectory.isEmpty();
    const QString workDir = freshDirectory ? m_directory.filePath(QStringLiteral("work"))
                                           : m_options.workingDirectory;
    const QString runtimeDir = m_directory.filePath(QStringLiteral("runtime"));
    if (!m_directory.isValid() || (freshDirectory && !QDir().mkpath(workDir))
        || !QDir().mkpath(runtimeDir)
        || !QFile::setPermissions(
            runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot make the working directory");
        return false;
    }
    if (freshDirectory && m_options.withCursorFile
        && !QFile::copy(sampleCursorPath(), workDir + QStringLiteral("/hnwse.cur"))) {
        *error = QStringLiteral("cannot copy %1").arg(sampleCursorPath());
        return false;
    }
    const QString program
        = m_options.executable.isEmpty() ? QStringLiteral(E2E_PROGRAM) : m_options.executable;
    m_process.setProgram(program);
    m_process.setWorkingDirectory(workDir);
    m_process.setProcessEnvironment(programEnvironment(m_displayName, runtimeDir));
    // To a file: a pipe nobody reads could fill up and stall the program.
    m_process.setStandardOutputFile(outputPath());
    m_process.setStandardErrorFile(outputPath(), QIODevice::Append);
    endWithParent(m_process);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
        return false;
    }
    return waitForWindow(error);
}

bool Program::waitForWindow(QString *error)
{
    const auto shown = [this] {
        if (m_process.state() != QProcess::Running)
            return true;
        for (const WindowId window : m_display.findWindowsByTitle(windowTitle)) {
            if (m_display.cardinalProperty(window, "_NET_WM_PID")
                    == QList<quint32> {quint32(processId())}
                && m_display.isViewable(window)) {
                m_window = window;
                return true;
            }
        }
        return false;
    };
    // Generous: a sanitizer build's first start, with a cold font cache, takes a while.
    if (!waitUntil(shown, 30s) || !m_window) {
        *error = QStringLiteral("no window \"Form1\" appeared (%1): %2")
                     .arg(exitDescription(), output());
        return false;
    }
    // Painted: something besides the background shows, and nothing changes any more.
    const auto painted = [this] {
        const QImage image = grabClient();
        return image.pixel(image.width() / 2, image.height() / 2) != image.pixel(0, 0);
    };
    if (!waitUntil(painted, 10s) || !waitUntilStable(5s)) {
        *error = QStringLiteral("the window was not painted");
        return false;
    }
    return true;
}

QRect Program::clientRect() const
{
    return m_display.geometry(m_window);
}

QPoint Program::boxToScreen(QPoint boxPoint) const
{
    return clientRect().topLeft() + Form1Layout::boxClientOrigin + boxPoint;
}

QImage Program::grabClient() const
{
    return m_display.grab(clientRect());
}

bool Program::catchUp()
{
    m_display.sync();
    // The first answer shows the program has read the input; it handles that input before it
    // reads the second ping, so the second answer comes after the handling and its painting.
    for (int round = 0; round < 2; ++round) {
        if (!m_display.ping(m_window, 5s)) {
            qWarning("Project1 did not answer a ping (%s)", qPrintable(exitDescription()));
            return false;
        }
    }
    return true;
}

void Program::settle()
{
    if (catchUp())
        waitUntilStable(2s);
}

bool Program::waitUntilStable(std::chrono::milliseconds timeout)
{
    QImage previous = grabClient();
    return waitUntil(
        [&] {
            QThread::msleep(10);
            QImage current = grabClient();
            const bool same = current == previous;
            previous = std::move(current);
            return same;
        },
        timeout, 0ms);
}

bool Program::resizeClient(QSize size)
{
    m_display.resizeWindow(m_window, size);
    const bool resized = waitUntil([&] { return clientRect().size() == size; }, 5s);
    settle();
    return resized;
}

void Program::requestClose()
{
    m_display.sendDeleteWindow(m_window);
}

void Program::sendTerminate()
{
    m_process.terminate();
}

bool Program::waitForExit(std::chrono::milliseconds timeout)
{
    return m_process.waitForFinished(int(timeout.count()));
}

std::optional<int> Program::exitCode() const
{
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

QString Program::exitDescription() const
{
    if (m_process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("ended by a signal or a crash");
    return QStringLiteral("exited with code %1").arg(m_process.exitCode());
}

QString Program::output() const
{
    return readLog(outputPath());
}

} // namespace E2e
