/*
 * Builds a client's environment from the test's own, without the X11 display and session bus
 * addresses, and points it at the given runtime directory and this compositor's socket.
 */
#include "Compositor.h"

namespace Wayland {

QProcessEnvironment Compositor::clientEnvironment(const QString &runtimeDirectory) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY")); // no way back to X11
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
    return environment;
}

} // namespace Wayland
