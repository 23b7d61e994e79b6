#pragma once

#include "vcl/CursorFile.h"

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

// Cursor files on Qt: the core reads and decodes them; Qt inflates a PNG image and makes the
// cursor.
namespace Vcl {

struct DecodedCursor {
    QImage image;
    QPoint hotSpot;
};

// The core's image as Qt's: a DIB's premultiplied, a PNG's as Qt reads it; nullopt when a PNG does
// not inflate to the size its entry and header state.
std::optional<DecodedCursor> CursorImageToQt(const TCursorImage &image);

// DecodeCursorFile, converted for Qt.
std::optional<DecodedCursor> DecodeCursor(QByteArrayView bytes, int preferredSize);

} // namespace Vcl
