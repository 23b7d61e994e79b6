#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Vcl {

// From before main, SIGTERM and SIGHUP no longer kill the process, also when the launcher passed
// them blocked; a signal the launcher ignored (nohup) stays ignored. While an object of this
// class exists, each runs `onSignal` from the event loop, one that came earlier as soon as the
// loop runs. Does nothing where POSIX signals do not exist.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Whether a signal came that the loop has not acted on yet.
    static bool Pending();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Vcl
