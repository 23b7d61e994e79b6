#pragma once

#include "CursorImage.h"

#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>

#include <optional>

namespace Wayland {

// The program's side of the Wayland wire, read from what WAYLAND_DEBUG=1 makes libwayland write:
// every request it sends ("-> object@id.request(...)") and every event it dispatches. Read
// incrementally, a line once complete.
class WireLog {
public:
    explicit WireLog(QString path)
        : m_path(std::move(path))
    {
    }

    // Reads what was written since the last call; true when anything was.
    bool update();
    qint64 size() const { return m_offset; }
    // Pointer frames the program has dispatched so far.
    int pointerFrames() const { return m_pointerFrames; }
    // Events of the kind ("wl_keyboard.key") the program has dispatched so far.
    int dispatched(const QString &event) const { return m_dispatched.value(event); }
    // Requests of the kind ("xdg_toplevel.move") the program has sent so far.
    int requested(const QString &request) const { return m_requested.value(request); }
    // Whether the window's surface has the keyboard focus.
    bool keyboardFocused() const
    {
        return dispatched(QStringLiteral("wl_keyboard.enter"))
            > dispatched(QStringLiteral("wl_keyboard.leave"));
    }
    // Whether the program waits for the compositor: to show what it last committed to the
    // window's surface (the frame callback it asked for with that commit is not done yet), or to
    // answer a round trip (wl_display.sync). Until then the picture may be older than the
    // program's last paint, and the program may hold back its next one.
    bool awaitsCompositor() const
    {
        return !m_awaitedFrame.isEmpty() || !m_awaitedRoundTrips.isEmpty();
    }
    // The commits to the window's surface so far that brought a new picture of it (or took it
    // away): each makes the compositor paint.
    int windowPaints() const { return m_windowPaints; }
    // The cursor the program last set over its window: the size of the buffer committed to the
    // cursor surface and the hot spot; nothing before the first, an empty size for a hidden one.
    std::optional<E2e::CursorImage> cursor() const;
    // The xdg_toplevel's title and app id as last set; empty when never.
    QString title() const { return m_title; }
    QString appId() const { return m_appId; }
    // The decoration mode the compositor last configured ("1" client side, "2" server side), and
    // whether the program asked for any mode itself.
    QString decorationMode() const { return m_decorationMode; }
    QStringList decorationRequests() const { return m_decorationRequests; }
    // The window geometry the program last set on its xdg_surface; empty when never.
    QRect windowGeometry() const { return m_windowGeometry; }
    // Everything read so far, for failure messages.
    const QString &text() const { return m_text; }

private:
    void parse(const QString &line);

    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
    QString m_text;
    int m_pointerFrames = 0;
    QHash<QString, int> m_dispatched;
    QHash<QString, int> m_requested;
    QHash<QString, QSize> m_bufferSizes;
    QHash<QString, QString> m_attached;
    QHash<QString, QString> m_committed;
    QString m_cursorSurface;
    QString m_windowSurface;
    QString m_requestedCallback;
    QString m_awaitedFrame;
    QSet<QString> m_awaitedRoundTrips;
    int m_windowPaints = 0;
    bool m_windowAttached = false;
    QPoint m_hotSpot;
    bool m_cursorSet = false;
    QString m_title;
    QString m_appId;
    QString m_decorationMode;
    QStringList m_decorationRequests;
    QRect m_windowGeometry;
};

} // namespace Wayland
