#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWidget;

namespace Vcl {

// Asks the window manager which frame it will put around the window, before the window is mapped
// (EWMH _NET_REQUEST_FRAME_EXTENTS), and waits at most the timeout for the answer. On X11 this
// creates the native window. nullopt on other platforms, when no EWMH manager runs, when it does
// not answer in time, or when it answers nonsense.
std::optional<QMargins> RequestFrameExtents(QWidget *window, std::chrono::milliseconds timeout);

} // namespace Vcl
