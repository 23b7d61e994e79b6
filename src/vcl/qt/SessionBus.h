#pragma once

namespace Vcl {

// Qt's accessibility bridge connects to the session bus when the first window is shown. Where the
// session names no bus, libdbus would start one (dbus-launch --autolaunch), which outlives the
// program and leaves its address under $HOME: this points libdbus at no bus instead. A bus the
// session has, named in DBUS_SESSION_BUS_ADDRESS or at $XDG_RUNTIME_DIR/bus, stays in use.
// Call before the application object exists.
void KeepSessionBusFromAutolaunching();

} // namespace Vcl
