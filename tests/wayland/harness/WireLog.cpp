/*
 * Turns a growing protocol trace into counters and last-seen values that tests can query. update()
 * joins newly written bytes to the unfinished tail and hands finished lines to parse(), which
 * treats events and requests separately. Surface state follows Wayland's double buffering: attach
 * and frame only note pending values, and commit makes them count. Results are as old as the last
 * update(), so callers must call it before they compare counts.
 */
#include "WireLog.h"

#include <QFile>
#include <QRegularExpression>

namespace Wayland {

bool WireLog::update()
{
    QFile file(m_path);
    // A file that cannot be opened yet, or has not grown past the offset, counts as nothing new.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= m_offset)
        return false;
    file.seek(m_offset);
    const QByteArray bytes = file.readAll();
    // Advances by what was read, not by the size checked above, since the program may have written
    // more in between.
    m_offset += bytes.size();
    m_partial += bytes;
    const qsizetype end = m_partial.lastIndexOf('\n');
    // Bytes did arrive, so the answer is true although no line is finished and no counter has
    // moved.
    if (end < 0)
        return true;
    // Decoding only up to a newline keeps a multibyte character from being cut in two between
    // reads.
    const QString complete = QString::fromLocal8Bit(m_partial.left(end + 1));
    m_partial.remove(0, end + 1);
    m_text += complete;
    for (const QString &line : complete.split(u'\n', Qt::SkipEmptyParts))
        parse(line);
    return true;
}

void WireLog::parse(const QString &line)
{
    // "[1234.567]  -> wl_surface@20.commit()" for a request, without the arrow for an event.
    static const QRegularExpression message(
        QStringLiteral(R"(^\[\s*[\d.]+\]\s+(-> )?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$)"));
    const QRegularExpressionMatch match = message.match(line);
    // Other output of the program stays in m_text but changes no state.
    if (!match.hasMatch())
        return;
    const bool request = !match.captured(1).isEmpty();
    const QString interface = match.captured(2);
    const QString object = match.captured(3);
    const QString name = match.captured(4);
    // Splitting an empty list still gives one empty string, so "commit()" has size 1, not 0.
    const QStringList arguments = match.captured(5).split(QStringLiteral(", "));
    const auto id = [](const QString &argument) {
        // An argument without '@', such as "nil", gives an empty id, which below means no buffer
        // or no surface.
        return argument.section(u'@', 1); // "new id wl_buffer@40" or "wl_surface@30"
    };
    // Drops the quotes around a string argument: "Form1" with quotes is 7 characters, and mid(1,
    // 5) leaves Form1.
    const auto text = [](const QString &argument) { return argument.mid(1, argument.size() - 2); };

    if (!request) {
        ++m_dispatched[interface + u'.' + name];
        if (interface == QLatin1String("wl_pointer") && name == QLatin1String("frame"))
            ++m_pointerFrames;
        else if (interface == QLatin1String("zxdg_toplevel_decoration_v1")
            && name == QLatin1String("configure"))
            m_decorationMode = arguments.value(0);
        else if ((interface == QLatin1String("wl_callback") && name == QLatin1String("done"))
            || (interface == QLatin1String("wl_display") && name == QLatin1String("delete_id"))) {
            // A callback's done is followed by the deletion of its id, which the program reads
            // even where it leaves the done unread, as while it exits.
            const QString callback = name == QLatin1String("done") ? object : arguments.value(0);
            m_awaitedRoundTrips.remove(callback);
            if (callback == m_awaitedFrame)
                m_awaitedFrame.clear();
        }
        return;
    }
    ++m_requested[interface + u'.' + name];
    if (interface == QLatin1String("wl_shm_pool") && name == QLatin1String("create_buffer")
        && arguments.size() >= 4) {
        // With (new id wl_buffer@40, 0, 32, 24, 128, 0), buffer 40 is stored as 32x24; a reused id
        // overwrites the old size.
        m_bufferSizes.insert(id(arguments[0]), QSize(arguments[2].toInt(), arguments[3].toInt()));
    } else if (interface == QLatin1String("wl_surface") && name == QLatin1String("attach")) {
        m_attached.insert(object, id(arguments.value(0)));
        m_windowAttached = m_windowAttached || object == m_windowSurface;
    } else if (interface == QLatin1String("wl_surface") && name == QLatin1String("commit")) {
        // m_attached keeps its value after a commit, so a commit without a new attach leaves the
        // same buffer committed.
        m_committed.insert(object, m_attached.value(object));
        // Several attaches before one commit count as one paint, and a commit without an attach as
        // none.
        if (object == m_windowSurface && m_windowAttached)
            ++m_windowPaints;
        if (object == m_windowSurface)
            m_windowAttached = false;
        // A callback asked for counts from the commit that carries it.
        // A callback asked for counts from the commit that carries it; a surface without a
        // buffer is not shown, and gets none.
        if (object == m_windowSurface && m_attached.value(object).isEmpty())
            m_awaitedFrame.clear();
        else if (object == m_windowSurface && !m_requestedCallback.isEmpty())
            m_awaitedFrame = m_requestedCallback;
        if (object == m_windowSurface)
            m_requestedCallback.clear();
    } else if (interface == QLatin1String("wl_display") && name == QLatin1String("sync")) {
        m_awaitedRoundTrips.insert(id(arguments.value(0)));
    } else if (interface == QLatin1String("wl_surface") && name == QLatin1String("frame")) {
        if (object == m_windowSurface)
            m_requestedCallback = id(arguments.value(0));
    } else if (interface == QLatin1String("xdg_wm_base") && name == QLatin1String("get_xdg_surface")
        && arguments.size() == 2) {
        // The latest xdg_surface decides which wl_surface is the window.
        m_windowSurface = id(arguments[1]);
    } else if (interface == QLatin1String("wl_pointer") && name == QLatin1String("set_cursor")
        && arguments.size() == 4) {
        m_cursorSet = true;
        m_cursorSurface = id(arguments[1]);
        m_hotSpot = QPoint(arguments[2].toInt(), arguments[3].toInt());
    } else if (interface == QLatin1String("xdg_toplevel") && name == QLatin1String("set_title")) {
        m_title = text(arguments.value(0));
    } else if (interface == QLatin1String("xdg_toplevel") && name == QLatin1String("set_app_id")) {
        m_appId = text(arguments.value(0));
    } else if (interface == QLatin1String("xdg_surface")
        && name == QLatin1String("set_window_geometry") && arguments.size() == 4) {
        m_windowGeometry = QRect(
            arguments[0].toInt(), arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt());
    } else if (interface == QLatin1String("zxdg_toplevel_decoration_v1")) {
        m_decorationRequests.append(name + u'(' + arguments.join(QStringLiteral(", ")) + u')');
    }
}

std::optional<E2e::CursorImage> WireLog::cursor() const
{
    if (!m_cursorSet)
        return std::nullopt;
    if (m_cursorSurface.isEmpty())
        return E2e::CursorImage {};
    // Sizes are looked up at the call, so a buffer committed after set_cursor is reflected too.
    return E2e::CursorImage {
        m_bufferSizes.value(m_committed.value(m_cursorSurface)), m_hotSpot, {}, {}};
}

} // namespace Wayland
