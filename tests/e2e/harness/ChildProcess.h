#pragma once

#include <QProcess>
#include <QString>

#include <optional>

namespace E2e {

// Makes the child get SIGTERM when the test process dies, even by a crash or a timeout's kill,
// so that no X server or program outlives its test. Call before starting it.
void endWithParent(QProcess &process);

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
