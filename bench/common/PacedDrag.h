#pragma once

#include <QByteArray>
#include <QPoint>

#include <functional>

class QWindow;

namespace Bench {

// Real mouse input sent through a window, one event at a time, each painted before the next is
// sent: Qt delivers it (hit-testing, implicit grab), the event loop runs what it posted, and on
// X11 a round trip makes sure the server has drawn it too.
class PacedDrag {
public:
    explicit PacedDrag(QWindow *window);

    void press(QPoint windowPos);
    void moveTo(QPoint windowPos);
    void release(QPoint windowPos);

private:
    void waitUntilOnScreen();

    QWindow *m_window;
    QPoint m_last;
};

// A drag that swings between two pointer positions, so it can go on for as long as wanted without
// leaving the area where every move is accepted.
class Swing {
public:
    Swing(QPoint from, QPoint to);

    QPoint start() const { return m_from; }
    QPoint next();

private:
    QPoint m_from;
    QPoint m_to;
    bool m_atTo = false;
};

// CPU time (user and system, all threads) the process has used so far.
qint64 processCpuMicroseconds();
qint64 wallMicroseconds();
// VmRSS of this process.
qint64 residentKilobytes();

// One line the runner script picks up: "FIGURE <name>: <value> <unit>".
void reportFigure(const QByteArray &name, double value, const char *unit);
// Makes `moves` moves and reports the CPU and wall time of each, on average, and the X server's
// CPU time per move when BENCH_XSERVER_PID names the server's process.
void reportTimePerMove(const QByteArray &name, int moves, const std::function<void()> &move);

} // namespace Bench
