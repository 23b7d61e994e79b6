#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace E2e {

using namespace std::chrono_literals;

// Polls until the condition holds or the timeout passes; true if it held. Every wait of the
// harness is bounded, so a program that never reacts fails a test instead of hanging it.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout,
    std::chrono::milliseconds interval = 10ms)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(interval.count()));
    }
}

} // namespace E2e
