/*
 * Sends mouse events to a window one at a time and measures what they cost. Press, move and
 * release each end in waitUntilOnScreen, so the time of a move includes its painting, and Swing
 * supplies the alternating positions. reportTimePerMove reads the CPU and wall counters around a
 * loop of moves and prints the averages through reportFigure.
 */
#include "PacedDrag.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#if BENCH_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace Bench {

PacedDrag::PacedDrag(QWindow *window)
    : m_window(window)
{
}

void PacedDrag::press(QPoint windowPos)
{
    QTest::mousePress(m_window, Qt::LeftButton, {}, windowPos);
    m_last = windowPos;
    waitUntilOnScreen();
}

void PacedDrag::moveTo(QPoint windowPos)
{
    QTest::mouseMove(m_window, windowPos);
    m_last = windowPos;
    waitUntilOnScreen();
}

void PacedDrag::release(QPoint windowPos)
{
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, windowPos);
    waitUntilOnScreen();
}

void PacedDrag::waitUntilOnScreen()
{
    // QTest has already run the event loop once, so whatever the move scheduled is painted and
    // flushed; the round trip returns once the server has processed the flush.
#if BENCH_HAVE_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // offscreen has an X11 interface too, without a display
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
#endif
}

Swing::Swing(QPoint from, QPoint to)
    : m_from(from)
    , m_to(to)
{
}

QPoint Swing::next()
{
    // The flag flips before it is read, so the first call gives m_to and the second m_from. After
    // a press at start(), each move therefore changes the position as long as the two points
    // differ.
    m_atTo = !m_atTo;
    return m_atTo ? m_to : m_from;
}

qint64 processCpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval &t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

qint64 wallMicroseconds()
{
    // The clock starts at the first call, so only the difference between two calls has a meaning.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed() / 1000;
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label is six characters long; a line with "5120 kB" after it is trimmed, split at
        // the space and gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void reportFigure(const QByteArray &name, double value, const char *unit)
{
    std::printf("FIGURE %s: %.2f %s\n", name.constData(), value, unit);
    // A piped stdout is buffered in blocks; the flush passes the line on at once.
    std::fflush(stdout);
}

std::optional<qint64> xServerCpuMicroseconds()
{
    const QByteArray pid = qgetenv("BENCH_XSERVER_PID");
    if (pid.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name in parentheses may hold spaces; utime and stime are the 12th and 13th
    // fields after it, in clock ticks.
    const QByteArray line = stat.readAll();
    // The split starts two characters past the last parenthesis, so index 0 is the process state
    // and indexes 11 and 12 are the two times. Searching from the end also copes with a name that
    // itself holds a parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // At 100 ticks a second, 3 ticks make 30000 microseconds. The figure grows in whole ticks, so
    // it needs many moves to average out.
    return ticks * 1000000 / sysconf(_SC_CLK_TCK);
}

// The averages divide by `moves`, which must be above zero.
void reportTimePerMove(const QByteArray &name, int moves, const std::function<void()> &move)
{
    const qint64 cpuBefore = processCpuMicroseconds();
    const std::optional<qint64> serverBefore = xServerCpuMicroseconds();
    const qint64 wallBefore = wallMicroseconds();
    for (int i = 0; i < moves; ++i)
        move();
    const double cpu = double(processCpuMicroseconds() - cpuBefore) / moves;
    const double wall = double(wallMicroseconds() - wallBefore) / moves;
    const std::optional<qint64> serverAfter = xServerCpuMicroseconds();
    reportFigure(name + " cpu per move", cpu, "us");
    reportFigure(name + " wall per move", wall, "us");
    if (serverBefore && serverAfter)
        reportFigure(
            name + " x server cpu per move", double(*serverAfter - *serverBefore) / moves, "us");
}

} // namespace Bench
