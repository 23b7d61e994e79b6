#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace E2e {

// Makes the child get SIGTERM when the test process dies, even by a crash or a timeout's kill,
// so that no X server or program outlives its test. Call before starting it.
//
// The test process also becomes the reaper of whatever its children leave behind (a daemon that
// forks away, such as a session bus a program launched): such a process becomes its child, and
// the harness sees it. When the test process ends, any such process still running is reported,
// ended, and fails the suite.
void endWithParent(QProcess &process);

// The processes that children of the harness left running (neither one of the harness's own
// children nor ended), described for failure messages; with a mark, only those whose environment
// holds it (NAME=value), as what a child started inherits. Waits up to the timeout for them to end.
QStringList leftProcesses(std::chrono::milliseconds timeout, const QByteArray &mark = {});
// Ends (SIGKILL) and reaps the processes leftProcesses() reports, so that the next test starts
// clean.
void endLeftProcesses(const QByteArray &mark = {});

// Ends a child process: SIGTERM first, SIGKILL if it does not go within a moment.
void stopProcess(QProcess &process);

// The exit code of a normal exit; nothing while it runs or after a crash or a signal.
std::optional<int> exitCodeOf(const QProcess &process);
// How the process ended, or that it still runs, for failure messages.
QString exitDescriptionOf(const QProcess &process);

// Sets up the environment of a program run on Qt's wayland plugin with its wire traffic logged
// (WAYLAND_DEBUG), leak-checked at exit against the suppressions when sanitized.
void prepareWaylandClient(QProcessEnvironment &environment, const QString &leakSuppressions);

// The start of a log file, for failure messages.
QString readLog(const QString &path);

} // namespace E2e
