#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Vcl {

// While it exists, SIGTERM and SIGHUP run `onSignal` from the event loop instead of killing the
// process; a signal the launcher ignored (nohup) stays ignored. Does nothing where POSIX signals
// do not exist.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Vcl
