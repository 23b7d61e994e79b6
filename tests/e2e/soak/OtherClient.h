#pragma once

#include "XDisplay.h"

#include <QRect>
#include <QString>

#include <memory>

namespace E2e {

// Another X client acting on the program's window, on a connection of its own, as a window
// manager, a pager or a user dragging the frame would: it places the window anywhere, takes it
// off the screen and puts it back.
class OtherClient {
public:
    static std::unique_ptr<OtherClient> open(const QString &displayName, QString *error);
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // The window's inside takes this place and size in root coordinates.
    void place(WindowId window, const QRect &rect);
    // Unmaps and maps the window itself, which needs no window manager.
    void unmap(WindowId window);
    void map(WindowId window);
    // Asks the window manager to iconify the window, and to show and activate it again, as a
    // taskbar does.
    void minimise(WindowId window);
    void restore(WindowId window);

private:
    explicit OtherClient(_XDisplay *display);

    _XDisplay *m_display = nullptr;
};

} // namespace E2e
