/*
 * Keeps test processes from leaving others behind. endWithParent() registers a child and, at its
 * first call, makes this process adopt orphaned descendants. strays() then finds them by reading
 * /proc and leaving out the registered children that still run. leftProcesses() and
 * endLeftProcesses() work on that list, and the destructor of finalCheck goes through it a last
 * time at exit.
 */
#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace E2e {

namespace {

struct ChildStatus {
    qint64 pid;
    char state;
    QString name;
};

// The children of this process, from /proc.
QList<ChildStatus> children()
{
    QList<ChildStatus> result;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The process may have ended since the listing.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...; the name may itself hold parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skips the parenthesis and the space after it. For "42 (a) b) S 7 ..." the name is "a)
        // b", the state S and the parent 7.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != self)
            continue;
        result.append({pid, fields[0].isEmpty() ? '?' : fields[0][0],
            QString::fromLocal8Bit(line.mid(open + 1, close - open - 1))});
    }
    return result;
}

// The harness's own children, while they run.
QSet<QProcess *> &harnessProcesses();

// Compares whole entries, so A=1 does not match A=12. An environment that cannot be read counts as
// not marked, while an empty mark accepts any process.
bool carriesMark(qint64 pid, const QByteArray &mark)
{
    if (mark.isEmpty())
        return true;
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    return environment.open(QIODevice::ReadOnly)
        && environment.readAll().split('\0').contains(mark);
}

QList<ChildStatus> strays(const QByteArray &mark = {})
{
    QSet<qint64> own;
    for (const QProcess *process : std::as_const(harnessProcesses())) {
        // A registered child that has ended but is not yet noticed by its QProcess still counts as
        // own. Reaping it here would take the exit status away from QProcess.
        if (process->state() != QProcess::NotRunning)
            own.insert(process->processId());
    }
    QList<ChildStatus> result;
    for (const ChildStatus &child : children()) {
        if (own.contains(child.pid))
            continue;
        if (child.state == 'Z') // ended: reap it, nobody else will
            ::waitpid(pid_t(child.pid), nullptr, WNOHANG);
        else if (carriesMark(child.pid, mark))
            result.append(child);
    }
    return result;
}

// At the end of the test process, after every object of the harness is gone.
struct FinalCheck {
    // The set is a member, so it still exists while this body runs and strays() reads it.
    ~FinalCheck()
    {
        if (!armed)
            return;
        const QStringList left = leftProcesses(std::chrono::seconds(2));
        if (left.isEmpty())
            return;
        std::fprintf(stderr, "FAIL: the harness left processes running: %s\n",
            qPrintable(left.join(QStringLiteral(", "))));
        endLeftProcesses();
        // The process is already exiting, so exit() cannot be called again; this replaces the
        // suite's result with a failure.
        std::_Exit(EXIT_FAILURE);
    }
    bool armed = false;
    // The harness's own children; outlives every use.
    QSet<QProcess *> processes;
};

FinalCheck finalCheck;

QSet<QProcess *> &harnessProcesses()
{
    return finalCheck.processes;
}

} // namespace

void endWithParent(QProcess &process)
{
    if (!finalCheck.armed) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        finalCheck.armed = true;
    }
    // Runs in the child between fork and exec, where little more than plain system calls is
    // allowed.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    harnessProcesses().insert(&process);
    // The pointer serves just as a key for the removal, as the object is being destroyed by then.
    QObject::connect(&process, &QObject::destroyed,
        [pointer = &process] { harnessProcesses().remove(pointer); });
}

// Looks again every 20 ms until nothing is left or the time is up. A timeout of zero gives a
// single look.
QStringList leftProcesses(std::chrono::milliseconds timeout, const QByteArray &mark)
{
    QList<ChildStatus> left = strays(mark);
    const QDeadlineTimer deadline(timeout);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(20);
        left = strays(mark);
    }
    QStringList described;
    for (const ChildStatus &child : std::as_const(left))
        described.append(QStringLiteral("%1 (%2)").arg(child.pid).arg(child.name));
    return described;
}

void endLeftProcesses(const QByteArray &mark)
{
    // Takes a new look instead of an earlier result, and waits for each killed process, so it is
    // gone on return.
    for (const ChildStatus &child : strays(mark)) {
        ::kill(pid_t(child.pid), SIGKILL);
        ::waitpid(pid_t(child.pid), nullptr, 0);
    }
}

// May block for up to six seconds, three for each signal.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

std::optional<int> exitCodeOf(const QProcess &process)
{
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

QString exitDescriptionOf(const QProcess &process)
{
    // Asked first, because the exit status means something just for a process that has ended.
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("ended by a signal or a crash");
    return QStringLiteral("exited with code %1").arg(process.exitCode());
}

void prepareWaylandClient(QProcessEnvironment &environment, const QString &leakSuppressions)
{
    // No session bus: the program is to start none of its own either.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Makes libwayland write each request and event to standard error.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    // The slow unwinder follows the stacks through the EGL driver, which has no frame pointers,
    // to where the suppressions can name them.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:fast_unwind_on_malloc=0"));
    environment.insert(
        QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + leakSuppressions);
}

QString readLog(const QString &path)
{
    // Reads at most 4096 bytes; a file that cannot be opened gives an empty text.
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.read(4096)) : QString();
}

} // namespace E2e
