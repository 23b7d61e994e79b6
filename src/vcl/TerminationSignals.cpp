/*
 * Turns termination signals into a callback that runs in the event loop. The signal handler writes
 * a byte to a pipe, a QSocketNotifier on the read end wakes, and its slot drains the pipe before
 * calling onSignal. The pipe and the saved signal actions are globals, so one object at a time can
 * own them.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#endif

namespace Vcl {

#ifdef Q_OS_UNIX
namespace {

// The handler only writes to a pipe that the event loop watches, since nothing else it could do
// is async-signal-safe.
constexpr int terminationSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(terminationSignals)];
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    // The handler may interrupt code that is about to read errno, and write() can change it.
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void DrainSignalPipe()
{
    char bytes[64];
    // Ends when the non-blocking pipe is empty, so signals that arrive close together may share
    // one onSignal call.
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
{
    if (::pipe(g_signalPipe) != 0)
        return; // the signals keep their default action
    // Without O_NONBLOCK the drain loop would hang on an empty pipe, and the handler on a full
    // one.
    for (const int end : g_signalPipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
        [onSignal = std::move(onSignal)] {
            DrainSignalPipe();
            onSignal();
        });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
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
    // The old actions come back before the pipe closes, so the handler can't write to a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(terminationSignals); ++i)
        ::sigaction(terminationSignals[i], &g_previousActions[i], nullptr);
    m_notifier.reset();
    for (int &end : g_signalPipe)
        ::close(std::exchange(end, -1));
}
#else
TerminationSignals::TerminationSignals(std::function<void()>) { }
TerminationSignals::~TerminationSignals() = default;
#endif

} // namespace Vcl
