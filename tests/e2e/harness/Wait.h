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

// Grabs pictures 10 ms apart until two in a row are the same: whatever showed them has stopped
// changing. True if that happened within the timeout.
template <typename Grab> bool waitUntilStill(Grab grab, std::chrono::milliseconds timeout)
{
    auto previous = grab();
    return waitUntil(
        [&] {
            QThread::msleep(10);
            auto current = grab();
            const bool same = current == previous;
            previous = std::move(current);
            return same;
        },
        timeout, 0ms);
}

} // namespace E2e
