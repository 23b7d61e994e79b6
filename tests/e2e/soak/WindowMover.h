#pragma once

#include "XDisplay.h"

#include <QRect>
#include <QString>

#include <memory>

namespace E2e {

// Places a window anywhere on the screen, as a window manager or a user dragging its frame and
// border would: a connection of its own, since the harness's only resizes in place.
class WindowMover {
public:
    static std::unique_ptr<WindowMover> open(const QString &displayName, QString *error);
    ~WindowMover();
    WindowMover(const WindowMover &) = delete;
    WindowMover &operator=(const WindowMover &) = delete;

    // The window's inside takes this place and size in root coordinates.
    void place(WindowId window, const QRect &rect);

private:
    explicit WindowMover(_XDisplay *display);

    _XDisplay *m_display = nullptr;
};

} // namespace E2e
