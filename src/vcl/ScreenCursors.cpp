/*
 * Keeps a table of cursors by id, making standard ones on first lookup, and tells the platform
 * which cursor to show screen-wide.
 */
#include "ScreenCursors.h"

#include <utility>

namespace Vcl {

TScreenCursors::TScreenCursors()
{
    // A null entry marks a standard cursor not made yet; Cursors fills it in.
    for (const TCursor id : StandardCursorIds)
        m_cursors.emplace(id, nullptr);
}

TScreenCursors::~TScreenCursors()
{
    SetCursor(crDefault);
}

void TScreenCursors::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    CursorPlatform().ShowScreenCursor(cursor == crDefault ? nullptr : Cursors(cursor).get());
}

void TScreenCursors::SetCursors(TCursor id, TCursorHandle cursor)
{
    // A null handle removes even a standard entry, after which that id yields the arrow.
    if (cursor)
        m_cursors.insert_or_assign(id, std::move(cursor));
    else
        m_cursors.erase(id);
}

TCursorHandle TScreenCursors::Cursors(TCursor id) const
{
    const auto entry = m_cursors.find(id);
    if (entry == m_cursors.end()) {
        // The fallback arrow is kept outside the table, so replacing the crArrow entry does not
        // change what unknown ids get.
        if (!m_arrow)
            m_arrow = CursorPlatform().StandardCursor(crArrow);
        return m_arrow;
    }
    // Only a standard entry is ever null.
    if (!entry->second)
        entry->second = CursorPlatform().StandardCursor(id);
    return entry->second;
}

TCursorHandle LoadCursorFromFile(const char *fileName)
{
    const std::optional<std::vector<char>> bytes = ReadCursorFile(fileName);
    if (!bytes)
        return nullptr;
    ICursorPlatform &platform = CursorPlatform();
    const std::optional<TCursorImage> image = DecodeCursorFile(*bytes, platform.CursorSize());
    return image ? platform.MakeCursor(*image) : nullptr;
}

} // namespace Vcl
