#pragma once

#include "CursorPlatform.h"

#include <array>
#include <map>

namespace Vcl {

// The standard cursors every screen starts with.
inline constexpr std::array<TCursor, 19> StandardCursorIds {
    -1, crArrow, -3, -4, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -18, -19, -20, -21, -22};

// The screen's table from cursor identifiers to cursors, and the screen-wide cursor. Identifier 0
// (crDefault) lets every window show its own cursor; an identifier without an entry shows the
// standard arrow. What the cursors are and how one is shown is the platform's.
class TScreenCursors {
public:
    TScreenCursors();
    // Gives the windows their own cursors back.
    ~TScreenCursors();
    TScreenCursors(const TScreenCursors &) = delete;
    TScreenCursors &operator=(const TScreenCursors &) = delete;

    TCursor Cursor() const { return m_cursor; }
    // Setting the current value again changes nothing on the screen.
    void SetCursor(TCursor cursor);

    // An entry replaces any earlier one under the same identifier; null only removes it.
    void SetCursors(TCursor id, TCursorHandle cursor);
    // Never null.
    TCursorHandle Cursors(TCursor id) const;
    bool HasCursor(TCursor id) const { return m_cursors.contains(id); }

private:
    TCursor m_cursor = crDefault;
    // A standard entry holds null until it is first used: most programs show none of them.
    mutable std::map<TCursor, TCursorHandle> m_cursors;
    // What an identifier without an entry shows.
    mutable TCursorHandle m_arrow;
};

// The cursor in fileName (in the platform's file-name encoding), chosen for the platform's cursor
// size, or null when it cannot be loaded: a missing, unreadable or malformed file, which the
// caller passes on to the table as it is, so the standard arrow stands in, silently.
TCursorHandle LoadCursorFromFile(const char *fileName);

} // namespace Vcl
