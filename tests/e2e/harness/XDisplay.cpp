/*
 * Wraps one Xlib connection for the tests: it looks up windows and their properties, asks for
 * changes to them, fakes input and reads back the screen and the cursor. Lookups are round trips
 * whose failure becomes an empty result, because windows may vanish at any time. Changes and input
 * are only flushed to the server, so a caller that needs their effect has to wait for it. Events
 * on this connection are read solely while waiting for a ping's answer, and the others met there
 * are dropped.
 */
#include "XDisplay.h"

#include "Wait.h"

#include <QDeadlineTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <optional>

#include <poll.h>

namespace E2e {

namespace {

// Windows come and go under our feet (the program starts and ends, menus and frames appear):
// a request on a vanished window must fail quietly, not end the test process.
int ignoreXError(Display *, XErrorEvent *)
{
    // Returning is what matters, as Xlib's default handler ends the process. Callers learn of a
    // failure from the request's own result.
    return 0;
}

// Property data as Xlib hands it out, freed with XFree.
struct Property {
    Atom type = None;
    // Bits per item: 8, 16 or 32, and 0 when the window lacks the property.
    int format = 0;
    // Counts items of that format, not bytes.
    unsigned long count = 0;
    std::unique_ptr<unsigned char, int (*)(void *)> data {nullptr, XFree};
};

// A generous bound on a property's size: the largest icon set is well below it.
constexpr long maxPropertyLongs = 4 * 1024 * 1024;

Property readProperty(Display *display, Window window, Atom property)
{
    Property result;
    unsigned long bytesAfter = 0;
    unsigned char *data = nullptr;
    // The length is in 32-bit units, so the bound allows 16 MiB. After a failure data stays null,
    // which is what the callers test.
    if (XGetWindowProperty(display, window, property, 0, maxPropertyLongs, False, AnyPropertyType,
            &result.type, &result.format, &result.count, &bytesAfter, &data)
        == Success)
        result.data.reset(data);
    return result;
}

// A window's place in the tree; nothing once the window is gone.
struct Tree {
    Window root = None;
    Window parent = None;
    QList<WindowId> children;
};

std::optional<Tree> queryTree(Display *display, Window window)
{
    Tree tree;
    Window *list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &tree.root, &tree.parent, &list, &count))
        return std::nullopt;
    // A window without children gives a null list.
    if (list) {
        tree.children = QList<WindowId>(list, list + count);
        XFree(list);
    }
    return tree;
}

} // namespace

std::unique_ptr<XDisplay> XDisplay::open(const QString &name, QString *error)
{
    // The handler is global to the process, so it covers every Xlib connection in it.
    XSetErrorHandler(ignoreXError);
    Display *display = XOpenDisplay(name.toLocal8Bit().constData());
    if (!display) {
        *error = QStringLiteral("cannot open display %1").arg(name);
        return nullptr;
    }
    // Owned from here on, so the early returns below close the connection.
    std::unique_ptr<XDisplay> result(new XDisplay(display));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        *error = QStringLiteral("display %1 has no XTest").arg(name);
        return nullptr;
    }
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        *error = QStringLiteral("display %1 has no XFixes").arg(name);
        return nullptr;
    }
    // Answers to _NET_WM_PING are sent to the root window for its structure listeners.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    XSync(display, False);
    return result;
}

XDisplay::XDisplay(Display *display)
    : m_display(display)
{
}

XDisplay::~XDisplay()
{
    XCloseDisplay(m_display);
}

QSize XDisplay::screenSize() const
{
    const int screen = DefaultScreen(m_display);
    return QSize(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
}

WindowId XDisplay::root() const
{
    return DefaultRootWindow(m_display);
}

unsigned long XDisplay::atom(const char *name) const
{
    // False creates an atom the server does not know yet, so asking for a property no window has
    // is no special case.
    return XInternAtom(m_display, name, False);
}

QList<WindowId> XDisplay::children(WindowId window) const
{
    const std::optional<Tree> tree = queryTree(m_display, window);
    // A vanished window looks like one without children, which lets the searches below carry on.
    return tree ? tree->children : QList<WindowId>();
}

QList<WindowId> XDisplay::findWindowsByTitle(const QString &title) const
{
    QList<WindowId> found;
    // Searches the whole tree, with the list as a stack, since a window manager may have put the
    // window inside a frame.
    QList<WindowId> pending = children(root());
    while (!pending.isEmpty()) {
        const WindowId window = pending.takeLast();
        if (textProperty(window, "_NET_WM_NAME") == title
            || textProperty(window, "WM_NAME") == title)
            found.append(window);
        pending.append(children(window));
    }
    return found;
}

QList<WindowId> XDisplay::viewableWindowsOfProcess(qint64 pid) const
{
    QList<WindowId> found;
    QList<WindowId> pending = children(root());
    while (!pending.isEmpty()) {
        const WindowId window = pending.takeLast();
        // A window is viewable only if all its ancestors are mapped, so nothing below this one can
        // be viewable either.
        if (!isViewable(window))
            continue;
        // A window without the property gives an empty list and does not match.
        if (cardinalProperty(window, "_NET_WM_PID") == QList<quint32> {quint32(pid)})
            found.append(window);
        pending.append(children(window));
    }
    return found;
}

WindowId XDisplay::topLevelOf(WindowId window) const
{
    // Climbs until the parent is the root: for a window inside a frame it returns the frame, for
    // an unframed one the window itself. The answer is 0 if a window on the way is gone.
    for (;;) {
        const std::optional<Tree> tree = queryTree(m_display, window);
        if (!tree)
            return 0;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

bool XDisplay::isViewable(WindowId window) const
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(m_display, window, &attributes)
        && attributes.map_state == IsViewable;
}

QRect XDisplay::outerGeometry(WindowId window) const
{
    const QRect inside = geometry(window);
    XWindowAttributes attributes {};
    if (inside.isNull() || !XGetWindowAttributes(m_display, window, &attributes))
        return {};
    const int border = attributes.border_width;
    // A 100 by 50 window at 20,20 with a border of 2 gives 104 by 54 at 18,18.
    return inside.adjusted(-border, -border, border, border);
}

QRect XDisplay::geometry(WindowId window) const
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own 0,0 is translated to the root.
    if (!XTranslateCoordinates(m_display, window, root(), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

QString XDisplay::textProperty(WindowId window, const char *property) const
{
    const Property value = readProperty(m_display, window, atom(property));
    if (!value.data || value.format != 8)
        return {};
    const auto *bytes = reinterpret_cast<const char *>(value.data.get());
    const auto size = qsizetype(value.count);
    if (value.type == atom("UTF8_STRING"))
        return QString::fromUtf8(bytes, size);
    // The STRING type is Latin-1 by convention; other 8-bit types are read the same way.
    return QString::fromLatin1(bytes, size);
}

QList<quint32> XDisplay::cardinalProperty(WindowId window, const char *property) const
{
    const Property value = readProperty(m_display, window, atom(property));
    if (!value.data || value.format != 32)
        return {};
    // Xlib hands out format-32 data as an array of long, whatever the size of long.
    const auto *longs = reinterpret_cast<const unsigned long *>(value.data.get());
    QList<quint32> result;
    result.reserve(qsizetype(value.count));
    for (unsigned long i = 0; i < value.count; ++i)
        result.append(quint32(longs[i]));
    return result;
}

bool XDisplay::probeWindowManager(std::chrono::milliseconds timeout)
{
    // A manager that is still starting may drop a map request: ask again until it answers.
    const Window probe = XCreateSimpleWindow(m_display, root(), 0, 0, 16, 16, 0, 0, 0);
    // One attempt maps the probe and watches it for 200 ms. The outer wait repeats attempts
    // without a pause, about 50 in 10 s, and the last may run past the timeout.
    const auto framed = [&] {
        XMapWindow(m_display, probe);
        XFlush(m_display);
        // Framed: reparented into a frame, or told its frame (a manager that does not
        // reparent).
        return waitUntil(
            [&] {
                return topLevelOf(probe) != probe
                    || cardinalProperty(probe, "_NET_FRAME_EXTENTS").size() == 4;
            },
            200ms);
    };
    const bool managed = waitUntil(framed, timeout, 0ms);
    XDestroyWindow(m_display, probe);
    // The probe is gone from the server before the caller looks at any windows.
    XSync(m_display, False);
    return managed;
}

void XDisplay::resizeWindow(WindowId window, QSize size)
{
    XResizeWindow(m_display, window, unsigned(size.width()), unsigned(size.height()));
    // Xlib buffers requests, and this one could stay in the client without a flush. The flush does
    // not wait for the server to act.
    XFlush(m_display);
}

void XDisplay::moveWindow(WindowId window, QPoint position)
{
    XMoveWindow(m_display, window, position.x(), position.y());
    XFlush(m_display);
}

void XDisplay::requestFrameMove(WindowId window, QPoint framePosition)
{
    // Gravity in the low byte, then the flags for x and y given, then the source: a pager.
    constexpr long northWestGravity = 1;
    constexpr long xAndY = (1 << 8) | (1 << 9);
    constexpr long fromPager = 2 << 12;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_MOVERESIZE_WINDOW");
    event.xclient.format = 32;
    // The sum is 1 + 768 + 8192 = 8961. Width and height are not flagged, so their fields stay 0.
    event.xclient.data.l[0] = northWestGravity | xAndY | fromPager;
    event.xclient.data.l[1] = framePosition.x();
    event.xclient.data.l[2] = framePosition.y();
    // These masks on the root are how a message reaches the window manager, which then does the
    // moving.
    XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

void XDisplay::unmapWindow(WindowId window)
{
    XUnmapWindow(m_display, window);
    XFlush(m_display);
}

void XDisplay::mapWindow(WindowId window)
{
    XMapWindow(m_display, window);
    XFlush(m_display);
}

void XDisplay::iconifyWindow(WindowId window)
{
    // This only sends a message asking the window manager to minimise the window, whereas
    // unmapWindow acts on the window directly.
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    XFlush(m_display);
}

void XDisplay::sendProtocol(WindowId window, const char *protocol, long argument1, long argument2)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(atom(protocol));
    event.xclient.data.l[1] = argument1;
    event.xclient.data.l[2] = argument2;
    // With an empty mask the event goes to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

void XDisplay::sendDeleteWindow(WindowId window)
{
    sendProtocol(window, "WM_DELETE_WINDOW", CurrentTime, 0);
}

bool XDisplay::ping(WindowId window, std::chrono::milliseconds timeout)
{
    // A new number for every ping keeps a late answer to an earlier one from being taken for this
    // one's.
    const unsigned long serial = ++m_pingSerial;
    // The number travels in the timestamp field, which the client sends back unchanged.
    sendProtocol(window, "_NET_WM_PING", long(serial), long(window));
    return waitForPingReply(serial, timeout);
}

bool XDisplay::waitForPingReply(unsigned long serial, std::chrono::milliseconds timeout)
{
    const Atom protocols = atom("WM_PROTOCOLS");
    const Atom pingAtom = atom("_NET_WM_PING");
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // Xlib may already have read events off the socket, and poll would not report those, so
        // the queue is emptied before sleeping.
        while (XPending(m_display)) {
            XEvent event {};
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && Atom(event.xclient.data.l[0]) == pingAtom
                && (unsigned long)event.xclient.data.l[1] == serial)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        pollfd descriptor {ConnectionNumber(m_display), POLLIN, 0};
        // Sleeps until the socket has data or the time is up. The minimum of 1 ms avoids spinning
        // just before the deadline.
        poll(&descriptor, 1, int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QImage XDisplay::grab(const QRect &rect) const
{
    // XGetImage fails for an area beyond the root. A rectangle 100 wide that starts at x = -10
    // therefore gives an image 90 wide.
    const QRect area = rect.intersected(QRect(QPoint(0, 0), screenSize()));
    if (area.isEmpty())
        return {};
    XImage *image = XGetImage(m_display, root(), area.x(), area.y(), unsigned(area.width()),
        unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    // Pixels laid out like QRgb are copied whole; any other layout goes through XGetPixel, one
    // pixel at a time.
    const bool plainRgb32 = image->bits_per_pixel == 32 && image->red_mask == 0xff0000
        && image->green_mask == 0xff00 && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < area.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (plainRgb32) {
            // Rows may be padded, so they are found by bytes_per_line and not by the width.
            const auto *source = reinterpret_cast<const quint32 *>(
                image->data + qsizetype(y) * image->bytes_per_line);
            for (int x = 0; x < area.width(); ++x)
                line[x] = 0xff000000u | source[x];
            continue;
        }
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const auto channel = [pixel](unsigned long mask) {
                // Dividing by the mask scales without a shift: with mask 0xf800, 0x8000 gives 131
                // and the full field 255.
                return mask ? int((pixel & mask) * 255 / mask) : 0;
            };
            line[x] = qRgb(
                channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

CursorImage XDisplay::cursorImage() const
{
    XFixesCursorImage *cursor = XFixesGetCursorImage(m_display);
    if (!cursor)
        return {};
    CursorImage result;
    result.size = QSize(cursor->width, cursor->height);
    result.hotSpot = QPoint(cursor->xhot, cursor->yhot);
    // XFixes delivers colours already multiplied by alpha.
    result.image = QImage(result.size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cursor->height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.image.scanLine(y));
        // Each pixel takes a whole unsigned long, so rows cannot be copied as blocks of 32-bit
        // values.
        for (int x = 0; x < cursor->width; ++x)
            line[x] = QRgb(cursor->pixels[qsizetype(y) * cursor->width + x]);
    }
    if (cursor->name)
        result.name = cursor->name;
    // Pixels and name share the structure's allocation, so this one call comes after their last
    // use.
    XFree(cursor);
    return result;
}

QPoint XDisplay::pointerPosition() const
{
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(
        m_display, root(), &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return QPoint(rootX, rootY);
}

void XDisplay::fakeMotion(QPoint position)
{
    // XTest input passes through the server like a real device's, so grabs and the pointer's
    // position follow it.
    XTestFakeMotionEvent(
        m_display, DefaultScreen(m_display), position.x(), position.y(), CurrentTime);
    XFlush(m_display);
}

void XDisplay::fakeButton(int button, bool press)
{
    XTestFakeButtonEvent(m_display, unsigned(button), press ? True : False, CurrentTime);
    XFlush(m_display);
}

void XDisplay::fakeKey(unsigned long keysym, bool press)
{
    XTestFakeKeyEvent(
        m_display, XKeysymToKeycode(m_display, keysym), press ? True : False, CurrentTime);
    XFlush(m_display);
}

void XDisplay::focusWindow(WindowId window)
{
    // The server refuses a window that is not viewable, and the error handler swallows that error,
    // so the focus then stays where it was.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XFlush(m_display);
}

void XDisplay::sync() const
{
    // Returns once the server has handled all earlier requests, which says nothing about the
    // program's reaction to them.
    XSync(m_display, False);
}

} // namespace E2e
