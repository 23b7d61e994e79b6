#pragma once

#include "Buttons.h"
#include "CursorImage.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>

struct _XDisplay;

namespace E2e {

// An X resource id, as Xlib's Window; kept out of the headers so Xlib's macros stay in the .cpp.
using WindowId = unsigned long;

// One Xlib connection to a test display: finding and inspecting windows, reading the screen and
// the cursor, and generating real input through XTest.
class XDisplay {
public:
    // Fails (null) when the display cannot be opened or lacks XTest or XFixes.
    static std::unique_ptr<XDisplay> open(const QString &name, QString *error);
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    QSize screenSize() const;
    WindowId root() const;

    // Every window in the tree whose _NET_WM_NAME or WM_NAME equals the title.
    QList<WindowId> findWindowsByTitle(const QString &title) const;
    // Every viewable window in the tree that carries _NET_WM_PID = pid: the process's shown
    // top-level windows.
    QList<WindowId> viewableWindowsOfProcess(qint64 pid) const;
    bool isViewable(WindowId window) const;
    // The child of the root that holds the window: its frame under a reparenting window manager,
    // the window itself otherwise; 0 once the window is gone.
    WindowId topLevelOf(WindowId window) const;
    // The window's inside, border excluded, in root coordinates; empty once the window is gone.
    QRect geometry(WindowId window) const;
    // The same with the window's border: a frame's outer edges.
    QRect outerGeometry(WindowId window) const;
    // A text property (STRING, UTF8_STRING), empty when missing.
    QString textProperty(WindowId window, const char *property) const;
    // The values of a format-32 property (CARDINAL and the like), empty when missing.
    QList<quint32> cardinalProperty(WindowId window, const char *property) const;

    // Maps a small window of the harness's own and waits until a window manager has framed it:
    // the manager handles new windows. The window is destroyed again.
    bool probeWindowManager(std::chrono::milliseconds timeout);

    void resizeWindow(WindowId window, QSize size);
    // Moves the window itself, as another client may (XMoveWindow).
    void moveWindow(WindowId window, QPoint position);
    // Asks the window manager to move the window's frame to the position, as a pager does
    // (_NET_MOVERESIZE_WINDOW, north-west gravity).
    void requestFrameMove(WindowId window, QPoint framePosition);
    // Takes the window off the screen and puts it back, as another client may at any time; a
    // window manager then forgets the window and manages it anew.
    void unmapWindow(WindowId window);
    void mapWindow(WindowId window);
    // Asks the window manager to minimise the window, as a taskbar does.
    void iconifyWindow(WindowId window);
    // Asks the window to close, as a window manager's close box does.
    void sendDeleteWindow(WindowId window);
    // Sends _NET_WM_PING and waits for the answer: the client has read everything sent before.
    bool ping(WindowId window, std::chrono::milliseconds timeout);

    // The screen's pixels inside the rectangle (clipped to the screen), as RGB32.
    QImage grab(const QRect &rect) const;
    CursorImage cursorImage() const;

    QPoint pointerPosition() const;
    void fakeMotion(QPoint position);
    void fakeButton(int button, bool press);
    // A key by its X keysym (XK_Right and so on), pressed or released.
    void fakeKey(unsigned long keysym, bool press);
    // Gives the window the keyboard focus, as a window manager does when it activates it.
    void focusWindow(WindowId window);
    // Waits until the server has processed every request sent so far.
    void sync() const;

private:
    explicit XDisplay(_XDisplay *display);
    unsigned long atom(const char *name) const;
    QList<WindowId> children(WindowId window) const;
    // A WM_PROTOCOLS client message, as window managers send them.
    void sendProtocol(WindowId window, const char *protocol, long argument1, long argument2);
    bool waitForPingReply(unsigned long serial, std::chrono::milliseconds timeout);

    _XDisplay *m_display = nullptr;
    unsigned long m_pingSerial = 0;
};

} // namespace E2e
