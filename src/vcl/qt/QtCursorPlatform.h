#pragma once

#include "vcl/CursorPlatform.h"

#include <QCursor>
#include <QString>

#include <optional>

// The screen's cursors on Qt: each is a QCursor, and the screen-wide cursor is Qt's override.
namespace Vcl {

class TQtCursor final : public TPlatformCursor {
public:
    explicit TQtCursor(QCursor cursor)
        : m_cursor(std::move(cursor))
    {
    }
    const QCursor &Cursor() const { return m_cursor; }

private:
    QCursor m_cursor;
};

// A Qt cursor for the screen's table.
TCursorHandle CursorHandle(QCursor cursor);
// The Qt cursor of a handle this platform made; the standard arrow for null.
QCursor ToQCursor(const TCursorHandle &cursor);

// The core's LoadCursorFromFile as a Qt cursor, or nullopt when it cannot be loaded. Needs a
// QGuiApplication.
std::optional<QCursor> LoadCursorFromFile(const QString &fileName);

} // namespace Vcl
