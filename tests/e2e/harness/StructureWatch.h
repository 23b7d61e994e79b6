#pragma once

#include "XDisplay.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace E2e {

// A root child's creation, change of geometry or mapping, as X reports it to the root's
// SubstructureNotify listeners.
struct StructureEvent {
    enum Type { Create, Configure, Map };
    Type type;
    WindowId window;
    // Where the window lies on the root (Create, Configure).
    QRect geometry;
};

// How a top-level window came onto the screen: where it stood when it was first mapped, and
// each place it moved to after that.
struct Appearance {
    std::optional<QPoint> firstShown;
    QList<QPoint> movesAfterShown;

    // For failure messages.
    QString describe() const;
};

// Everything the root's children did from the moment of starting, over a connection of its own,
// so that nothing else reads its events.
class StructureWatch {
public:
    static std::unique_ptr<StructureWatch> start(const QString &displayName, QString *error);
    ~StructureWatch();
    StructureWatch(const StructureWatch &) = delete;
    StructureWatch &operator=(const StructureWatch &) = delete;

    // The events so far, in the server's order.
    QList<StructureEvent> events();
    Appearance appearanceOf(WindowId window);

private:
    explicit StructureWatch(_XDisplay *display);

    _XDisplay *m_display;
    QList<StructureEvent> m_events;
};

} // namespace E2e
