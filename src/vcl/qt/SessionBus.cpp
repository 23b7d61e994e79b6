#include "vcl/qt/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Vcl {

namespace {

// Where libdbus looks when no address is given, before it autolaunches: a socket of the user's
// own in the runtime directory.
bool RuntimeDirectoryHasBus()
{
#ifdef Q_OS_UNIX
    const QByteArray runtimeDirectory = qgetenv("XDG_RUNTIME_DIR");
    if (runtimeDirectory.isEmpty())
        return false;
    struct stat status = {};
    return ::stat((runtimeDirectory + "/bus").constData(), &status) == 0 && S_ISSOCK(status.st_mode)
        && status.st_uid == ::geteuid();
#else
    return false;
#endif
}

} // namespace

void KeepSessionBusFromAutolaunching()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || RuntimeDirectoryHasBus())
        return;
    // A path that can never be a socket: connecting fails at once, and nothing is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
#endif
}

} // namespace Vcl
