/*
 * Reads /proc/<pid>/status anew on each call and picks one field from it; a process that is gone
 * and a field that is absent both give no value.
 */
#include "ProcessStatus.h"

#include <QFile>

namespace E2e::ProcessStatus {

namespace {

// The value of one "Name:\tvalue" line of /proc/<pid>/status.
std::optional<QByteArray> statusField(qint64 pid, QByteArrayView name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QByteArrayView(line).first(colon) == name)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> residentKiB(qint64 pid)
{
    const std::optional<QByteArray> field = statusField(pid, "VmRSS");
    if (!field || !field->endsWith(" kB"))
        return std::nullopt;
    bool numeric = false;
    // From "5120 kB", dropping the last three characters leaves "5120", which gives 5120.
    const qint64 kib = field->chopped(3).trimmed().toLongLong(&numeric);
    return numeric ? std::optional(kib) : std::nullopt;
}

bool isRunning(qint64 pid)
{
    const std::optional<QByteArray> state = statusField(pid, "State");
    // The value looks like "S (sleeping)", so the first letter decides: Z is a zombie, X is dead.
    return state && !state->startsWith('Z') && !state->startsWith('X');
}

} // namespace E2e::ProcessStatus
