#include "ChildProcess.h"

#include <QFile>

#include <csignal>
#include <sys/prctl.h>

namespace E2e {

void endWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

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
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("ended by a signal or a crash");
    return QStringLiteral("exited with code %1").arg(process.exitCode());
}

void prepareWaylandClient(QProcessEnvironment &environment, const QString &leakSuppressions)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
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
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.read(4096)) : QString();
}

} // namespace E2e
