#include "Application.h"

#include "Control.h"
#include "Screen.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Vcl {

TApplication *Application = nullptr;

namespace {

// The launcher's show commands that change how the main form first appears.
constexpr int showMaximized = 3;
constexpr int showMinimizedNoActivate = 7;
constexpr int showDefault = 10;

// What Qt logs while it opens the display is held back: should opening fail, one line says why
// instead of Qt's screenful and abort; should it succeed, the messages go out as usual.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct DisplayOpening {
    QMutex mutex; // Qt's platform plugins may log from threads of their own
    bool active = false;
    QList<HeldMessage> held;
    std::string programName;
};

DisplayOpening &Opening()
{
    static DisplayOpening opening;
    return opening;
}

QString DisplayFailureReason(const QList<HeldMessage> &held, const QString &fatalText)
{
    for (const HeldMessage &message : held) {
        const bool problem = message.type == QtWarningMsg || message.type == QtCriticalMsg;
        if (problem && message.category.startsWith("qt.qpa"))
            return message.text.trimmed();
    }
    return fatalText.section(u'\n', 0, 0).trimmed();
}

void HoldDisplayMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    DisplayOpening &opening = Opening();
    QMutexLocker lock(&opening.mutex);
    if (!opening.active) { // a thread that logged just as the display opened
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", opening.programName.c_str(),
            DisplayFailureReason(opening.held, text).toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    opening.held.append({type, QByteArray(context.category), text});
}

std::string ProgramName(int argc, char **argv)
{
    if (argc < 1 || !argv[0] || !*argv[0])
        return "application";
    return std::filesystem::path(argv[0]).stem().string();
}

void PrepareUnscaledDisplay()
{
    // Stored positions, sizes and font heights are pixels on every screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char *scaling :
        {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(scaling);
}

std::unique_ptr<QApplication> OpenDisplay(int &argc, char **argv)
{
    PrepareUnscaledDisplay();
    DisplayOpening &opening = Opening();
    {
        QMutexLocker lock(&opening.mutex);
        opening.programName = ProgramName(argc, argv);
        opening.active = true;
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldDisplayMessage);
    auto core = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QList<HeldMessage> held;
    {
        QMutexLocker lock(&opening.mutex);
        opening.active = false;
        held = std::exchange(opening.held, {});
    }
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return core;
}

QIcon LoadApplicationIcon()
{
    const QIcon icon(QStringLiteral(":/icon/MAINICON.ico"));
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

int LauncherShowCommand()
{
#ifdef Q_OS_WIN
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        return startup.wShowWindow;
#endif
    return showDefault;
}

void ShowErrorBox(const QString &message)
{
    QMessageBox::critical(
        QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), message);
}

// The text to report for the exception being handled; none for EAbort.
std::optional<QString> CurrentExceptionMessage()
{
    const QString unknown = QStringLiteral("An error of an unknown kind occurred.");
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return unknown;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        return message.isEmpty() ? unknown : message;
    } catch (...) {
        return unknown;
    }
}

// Installed only while the application object exists.
void ReportToApplication(TObject *)
{
    Application->HandleException();
}

#ifdef Q_OS_UNIX
// The signals that end the program in order; their handler only writes to a pipe that the event
// loop watches, since nothing else it could do is async-signal-safe.
constexpr int terminationSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(terminationSignals)];
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void DrainSignalPipe()
{
    char bytes[64];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}
#endif

} // namespace

Qt::WindowState WindowStateForShowCommand(int showCommand)
{
    switch (showCommand) {
    case showMaximized:
        return Qt::WindowMaximized;
    case showMinimizedNoActivate:
        return Qt::WindowMinimized;
    default:
        return Qt::WindowNoState;
    }
}

TApplication::TApplication(int &argc, char **argv)
    : m_core(OpenDisplay(argc, argv))
    , m_screen(std::make_unique<TScreen>())
    , m_icon(LoadApplicationIcon())
    , m_errorReporter(ShowErrorBox)
{
    Application = this;
    QGuiApplication::setWindowIcon(m_icon);
    // Only Terminate ends the loop: an error box closing while the main form is hidden must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    SetExceptionHandler(ReportToApplication);
    // Qt's advice for the session's end, where exec() may never return.
    QObject::connect(m_core.get(), &QCoreApplication::aboutToQuit, m_core.get(),
        [this] { DestroyFormsAndScreen(); });
    InstallTerminationSignals();
}

TApplication::~TApplication()
{
    DestroyFormsAndScreen();
    RemoveTerminationSignals();
    SetExceptionHandler(nullptr);
    Application = nullptr;
    m_core.reset();
}

void TApplication::Initialize()
{
    if (m_startupHook)
        m_startupHook();
}

void TApplication::CompleteCreation(TForm *form)
{
    m_forms.append(form);
    form->DoCreate();
    form->Handle()->winId();
    if (m_mainForm)
        return;
    m_mainForm = form;
    QObject::connect(form, &TForm::Closed, form, [this] { Terminate(); });
}

void TApplication::FailStart()
{
    m_startFailed = true;
    m_exitCode = EXIT_FAILURE;
    ReportCurrentException();
}

void TApplication::Run()
{
    if (m_startFailed || m_terminated || !m_mainForm)
        return;
    if (m_showMainForm)
        ShowMainFormAsLaunched();
    m_exitCode = QCoreApplication::exec();
}

void TApplication::ShowMainFormAsLaunched()
{
    QWidget *window = m_mainForm->Handle();
    const Qt::WindowState state = WindowStateForShowCommand(LauncherShowCommand());
    window->setAttribute(Qt::WA_ShowWithoutActivating, state == Qt::WindowMinimized);
    window->setWindowState(state);
    m_mainForm->Show();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::exit(EXIT_SUCCESS);
}

void TApplication::HandleException()
{
    SetCaptureControl(nullptr);
    ReportCurrentException();
}

void TApplication::ReportCurrentException()
{
    if (const std::optional<QString> message = CurrentExceptionMessage())
        m_errorReporter(*message);
}

void TApplication::DestroyFormsAndScreen()
{
    // Later forms may refer to earlier ones, so they go first; the main form is the earliest.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast().data();
    m_screen.reset();
}

#ifdef Q_OS_UNIX
void TApplication::InstallTerminationSignals()
{
    if (::pipe(g_signalPipe) != 0)
        return; // the signals keep their default action
    for (const int end : g_signalPipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    }
    m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(
        m_signalNotifier.get(), &QSocketNotifier::activated, m_signalNotifier.get(), [this] {
            DrainSignalPipe();
            Terminate();
        });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i) {
        // A launcher that ignores SIGHUP (nohup) keeps it ignored.
        if (::sigaction(terminationSignals[i], nullptr, &g_previousActions[i]) == 0
            && g_previousActions[i].sa_handler != SIG_IGN)
            ::sigaction(terminationSignals[i], &action, nullptr);
    }
}

void TApplication::RemoveTerminationSignals()
{
    if (!m_signalNotifier)
        return;
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i)
        ::sigaction(terminationSignals[i], &g_previousActions[i], nullptr);
    m_signalNotifier.reset();
    for (int &end : g_signalPipe)
        ::close(std::exchange(end, -1));
}
#else
void TApplication::InstallTerminationSignals() { }
void TApplication::RemoveTerminationSignals() { }
#endif

} // namespace Vcl
