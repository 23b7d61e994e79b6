#include "Program.h"

#include "ChildProcess.h"
#include "Form1Layout.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

namespace E2e {

namespace {

const QString windowTitle = QStringLiteral("Form1");

// The program's environment: the test display on the xcb platform, and nothing that would scale
// or redirect it from the outside. A sanitizer build checks for leaks at exit, which then shows
// in the exit code.
// Marks the program's environment, and with it that of whatever it starts.
QByteArray launchMark()
{
    static int launches = 0;
    return QByteArrayLiteral("E2E_LAUNCH=") + QByteArray::number(QCoreApplication::applicationPid())
        + '-' + QByteArray::number(++launches);
}

QProcessEnvironment programEnvironment(const QString &displayName, const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        environment.remove(QString::fromLatin1(name));
    // No session bus: the program is to start none of its own either. A test that wants one
    // gives it a private one.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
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
    // What the program started must end with it.
    const QStringList left = leftProcesses(1s, m_mark);
    if (left.isEmpty())
        return;
    endLeftProcesses(m_mark);
    const QString message
        = QStringLiteral("the program left processes running: ") + left.join(u',');
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
}

bool Program::start(QString *error, Readiness readiness)
{
    const std::optional<ProgramFiles> files
        = prepareProgramFiles(m_directory, m_options, m_process, error);
    if (!files)
        return false;
    m_outputPath = files->outputPath;
    const QString program
        = m_options.executable.isEmpty() ? QStringLiteral(E2E_PROGRAM) : m_options.executable;
    m_process.setProgram(program);
    m_process.setArguments(m_options.arguments);
    QProcessEnvironment environment = programEnvironment(m_displayName, files->runtimeDirectory);
    m_mark = launchMark();
    const qsizetype equals = m_mark.indexOf('=');
    environment.insert(
        QString::fromLatin1(m_mark.left(equals)), QString::fromLatin1(m_mark.mid(equals + 1)));
    if (m_options.adjustEnvironment)
        m_options.adjustEnvironment(environment);
    m_process.setProcessEnvironment(environment);
    endWithParent(m_process);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
        return false;
    }
    return waitForWindow(error, readiness);
}

bool Program::waitForWindow(QString *error, Readiness readiness)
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
    // Generous: a sanitizer build's first start, with a cold font cache, takes a while. Closely
    // watched when the moment of the mapping matters.
    const auto interval = readiness == Readiness::Mapped ? 1ms : 10ms;
    if (!waitUntil(shown, 30s, interval) || !m_window) {
        *error = QStringLiteral("no window \"Form1\" appeared (%1): %2")
                     .arg(exitDescription(), output());
        return false;
    }
    if (readiness == Readiness::Mapped)
        return true;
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
    return waitUntilStill([this] { return grabClient(); }, timeout);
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
    return exitCodeOf(m_process);
}

QString Program::exitDescription() const
{
    return exitDescriptionOf(m_process);
}

QString Program::output() const
{
    return readLog(m_outputPath);
}

} // namespace E2e
