/*
 * Listens to the root window's children over a separate X connection and turns the server's
 * notifications into a list that grows for the life of the watch. Reading the list first drains
 * what has arrived; a window's appearance is then worked out by replaying the whole list from its
 * start.
 */
#include "StructureWatch.h"

#include <X11/Xlib.h>

namespace E2e {

QString Appearance::describe() const
{
    const auto point = [](QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    QString text = firstShown ? QStringLiteral("shown at ") + point(*firstShown)
                              : QStringLiteral("never shown");
    for (const QPoint &move : movesAfterShown)
        text += QStringLiteral(", moved to ") + point(move);
    return text;
}

std::unique_ptr<StructureWatch> StructureWatch::start(const QString &displayName, QString *error)
{
    Display *display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display) {
        *error = QStringLiteral("cannot open display %1").arg(displayName);
        return nullptr;
    }
    // On the root, this mask reports its direct children only, not windows deeper in the tree.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Listening once the server has the request: every later change is reported.
    XSync(display, False);
    return std::unique_ptr<StructureWatch>(new StructureWatch(display));
}

StructureWatch::StructureWatch(Display *display)
    : m_display(display)
{
}

StructureWatch::~StructureWatch()
{
    XCloseDisplay(m_display);
}

QList<StructureEvent> StructureWatch::events()
{
    // The round trip brings in every event the server produced before it, so XPending sees them
    // all.
    XSync(m_display, False);
    while (XPending(m_display)) {
        XEvent event {};
        XNextEvent(m_display, &event);
        switch (event.type) {
        case CreateNotify: {
            const XCreateWindowEvent &create = event.xcreatewindow;
            m_events.append({StructureEvent::Create, create.window,
                QRect(create.x, create.y, create.width, create.height)});
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent &configure = event.xconfigure;
            m_events.append({StructureEvent::Configure, configure.window,
                QRect(configure.x, configure.y, configure.width, configure.height)});
            break;
        }
        case MapNotify:
            m_events.append({StructureEvent::Map, event.xmap.window, {}});
            break;
        default:
            break;
        }
    }
    return m_events;
}

Appearance StructureWatch::appearanceOf(WindowId window)
{
    Appearance appearance;
    std::optional<QPoint> position;
    for (const StructureEvent &event : events()) {
        if (event.window != window)
            continue;
        switch (event.type) {
        case StructureEvent::Create:
        case StructureEvent::Configure:
            // A change of size alone keeps the corner and counts as no move. Created at 10,10,
            // mapped, resized in place, then configured at 30,10: shown at 10,10, with one move to
            // 30,10.
            if (appearance.firstShown && event.geometry.topLeft() != position)
                appearance.movesAfterShown.append(event.geometry.topLeft());
            position = event.geometry.topLeft();
            break;
        case StructureEvent::Map:
            // Later mappings leave the first place as it was. Without an earlier Create or
            // Configure the position is still empty, and so is firstShown.
            if (!appearance.firstShown)
                appearance.firstShown = position;
            break;
        }
    }
    return appearance;
}

} // namespace E2e
