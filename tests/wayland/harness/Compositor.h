#pragma once

#include "InputDevices.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <memory>

namespace Wayland {

// A headless compositor on a runtime directory of its own, as the suites drive it: where it puts
// the program's window, its pixels, its input, and what a user does to the window through it.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual QString name() const = 0;
    virtual QSize outputSize() const = 0;
    // Whether it draws the window's title bar (server-side decorations) or leaves it to the
    // client.
    virtual bool drawsTitleBar() const = 0;
    // An absolute path, which libwayland takes as it stands in WAYLAND_DISPLAY.
    virtual QString socketPath() const = 0;
    // For a client: the compositor's socket and a private runtime directory of the client's own.
    virtual QProcessEnvironment clientEnvironment(const QString &runtimeDirectory) const;

    // Where the window "Form1" of the process shows its surface on the output; empty before it
    // shows and once gone. The surface is the window's geometry: the client area and whatever
    // title bar the client draws itself.
    virtual QRect windowRect(qint64 pid, QSize surfaceSize) = 0;
    // Whether the window at this place is where the compositor puts it for good.
    virtual bool isPlaced(const QRect &) const { return true; }
    // The output's pixels inside the rectangle, as RGB32; null when they cannot be had.
    virtual QImage grab(const QRect &rect, QString *error = nullptr) = 0;
    // Whether a grab may show the output as it was a moment ago, from a stream of pictures,
    // rather than as the compositor has it now.
    virtual bool picturesLag() const { return false; }
    // Where they do: how many pictures of the output the stream has delivered so far.
    virtual int picturesReceived() { return 0; }
    virtual std::unique_ptr<InputDevices> connectInput(QString *error) = 0;
    // Has the compositor resize the window's client area, as a user dragging its border does;
    // false where it has no request for that, and only the user's drag does it.
    virtual bool resizeWindow(qint64 pid, QSize size) = 0;
    virtual void focus(qint64 pid) = 0;
    // Asks the window to close, as the compositor's own close does (xdg_toplevel.close).
    virtual void close(qint64 pid) = 0;
    virtual QString log() const = 0;
};

} // namespace Wayland
