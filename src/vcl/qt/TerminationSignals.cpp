#include "vcl/qt/TerminationSignals.h"

#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#endif

namespace Vcl {

#ifdef Q_OS_UNIX
namespace {

// The handler only writes to a pipe that the event loop watches, since nothing else it could do
// is async-signal-safe. The pipe and the handler exist from before main: a signal that comes
// while the program starts waits in the pipe for the loop.
constexpr int terminationSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(terminationSignals)];
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_pending = 0;

void OnTerminationSignal(int)
{
    g_pending = 1;
    if (g_signalPipe[1] < 0)
        ::_exit(EXIT_SUCCESS); // nowhere to keep it: end at once, as asked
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
    g_pending = 0;
}

struct sigaction HandlerAction()
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

// Runs at static initialisation, before main. A launcher may pass the signals on blocked; they
// are unblocked here, so that one already pending is taken now.
struct EarlyCatch {
    EarlyCatch()
    {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            g_signalPipe[0] = g_signalPipe[1] = -1;
        const struct sigaction action = HandlerAction();
        sigset_t unblock;
        sigemptyset(&unblock);
        for (const int signal : terminationSignals) {
            struct sigaction inherited = {};
            if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
                ::sigaction(signal, &action, nullptr);
            sigaddset(&unblock, signal);
        }
        ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    }
};
const EarlyCatch earlyCatch;

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
{
    if (g_signalPipe[0] < 0)
        return; // the signals end the process at once
    // A byte written before the loop runs is read, and acted on, once it does.
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
        [onSignal = std::move(onSignal)] {
            DrainSignalPipe();
            onSignal();
        });
    const struct sigaction action = HandlerAction();
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i) {
        if (::sigaction(terminationSignals[i], nullptr, &g_previousActions[i]) == 0
            && g_previousActions[i].sa_handler != SIG_IGN)
            ::sigaction(terminationSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i)
        ::sigaction(terminationSignals[i], &g_previousActions[i], nullptr);
    m_notifier.reset();
}

bool TerminationSignals::Pending()
{
    return g_pending != 0;
}
#else
TerminationSignals::TerminationSignals(std::function<void()>) { }
TerminationSignals::~TerminationSignals() = default;
bool TerminationSignals::Pending()
{
    return false;
}
#endif

} // namespace Vcl
