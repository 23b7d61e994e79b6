#pragma once

#include <QtGlobal>

#include <optional>

// What /proc tells about a process, for a test that watches a program over a long run.
namespace E2e::ProcessStatus {

// Resident memory (VmRSS) in KiB; nothing once the process is gone.
std::optional<qint64> residentKiB(qint64 pid);
// True while the process exists and has not ended: a crashed child that is not yet reaped is a
// zombie and counts as ended.
bool isRunning(qint64 pid);

} // namespace E2e::ProcessStatus
