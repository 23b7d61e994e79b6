#pragma once

#include "Types.h"
// LoadCursorFromFile, which makes the cursors SetCursors takes.
#include "vcl/qt/QtCursorFile.h"

#include <QCursor>
#include <QObject>

#include <map>
#include <optional>

namespace Vcl {

// The screen object: a table from cursor identifiers to cursors, and the screen-wide cursor
// override. Identifier 0 (crDefault) lets every window show its own cursor; an identifier
// without an entry shows the standard arrow.
class TScreen : public QObject {
    Q_OBJECT

public:
    explicit TScreen(QObject *parent = nullptr);
    ~TScreen() override;

    TCursor Cursor() const { return m_cursor; }
    // Setting the current value again changes nothing on the screen.
    void SetCursor(TCursor cursor);

    // An entry replaces any earlier one under the same identifier; nullopt only removes it.
    void SetCursors(TCursor id, std::optional<QCursor> cursor);
    QCursor Cursors(TCursor id) const;
    bool HasCursor(TCursor id) const { return m_cursors.contains(id); }

private:
    TCursor m_cursor = crDefault;
    std::map<TCursor, QCursor> m_cursors;
};

// The one screen object, from its construction to its destruction.
extern TScreen *Screen;

} // namespace Vcl
