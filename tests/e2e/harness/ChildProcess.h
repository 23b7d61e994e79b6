#pragma once

#include <QProcess>
#include <QString>

namespace E2e {

// Makes the child get SIGTERM when the test process dies, even by a crash or a timeout's kill,
// so that no X server or program outlives its test. Call before starting it.
void endWithParent(QProcess &process);

// Ends a child process: SIGTERM first, SIGKILL if it does not go within a moment.
void stopProcess(QProcess &process);

// The start of a log file, for failure messages.
QString readLog(const QString &path);

} // namespace E2e
