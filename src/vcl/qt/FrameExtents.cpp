#include "vcl/qt/FrameExtents.h"

#ifdef PROJECT1_X11
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#endif

namespace Vcl {

#ifdef PROJECT1_X11

namespace {

// xcb hands out replies allocated with malloc.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> TakeReply(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t *connection, QByteArrayView name)
{
    const auto reply = TakeReply(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, false, uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit items of the given type; empty when missing or of another kind.
QList<uint32_t> Property32(
    xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Bounded: _NET_SUPPORTED of the largest managers lists a few hundred atoms.
    constexpr uint32_t maxItems = 4096;
    const auto reply = TakeReply(xcb_get_property_reply(connection,
        xcb_get_property(connection, false, window, property, type, 0, maxItems), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *items = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<uint32_t>(items, items + count);
}

// A running EWMH manager leaves a check window on the root that names itself; a stale property
// of one that ended names a window that is gone or names none.
bool ManagerSupports(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t feature)
{
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const QList<uint32_t> checkWindow = Property32(connection, root, check, XCB_ATOM_WINDOW);
    if (checkWindow.size() != 1
        || Property32(connection, checkWindow[0], check, XCB_ATOM_WINDOW) != checkWindow)
        return false;
    return Property32(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM)
        .contains(feature);
}

// Frames wider than this are no frames: the answer is not to be trusted.
constexpr uint32_t maxExtent = 4096;

} // namespace

std::optional<QMargins> RequestFrameExtents(QWidget *window, std::chrono::milliseconds timeout)
{
    // Only Qt's X11 platform: others may offer the interface without a connection (offscreen).
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const auto geometry
        = TakeReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!ManagerSupports(connection, root, request))
        return std::nullopt;

    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, false, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    // The manager sets the property on the still unmapped window. Reading it again leaves the
    // program's events to Qt.
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const QList<uint32_t> value = Property32(connection, id, extents, XCB_ATOM_CARDINAL);
        if (value.size() == 4) {
            if (std::ranges::any_of(value, [](uint32_t extent) { return extent > maxExtent; }))
                return std::nullopt;
            // Left, right, top, bottom.
            return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::usleep(500);
    }
}

#else

// Elsewhere the frame is known only once the window is shown, if at all; Wayland compositors
// place windows themselves.
std::optional<QMargins> RequestFrameExtents(QWidget *, std::chrono::milliseconds)
{
    return std::nullopt;
}

#endif

} // namespace Vcl
