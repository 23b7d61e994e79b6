#pragma once

#include "CursorImage.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <optional>

// Texts for failure messages, and what tells the sample drag cursor from any other.
namespace E2e {

QByteArray describe(const QRect &rect);
QByteArray describe(const std::optional<QPoint> &point);
QByteArray describe(const CursorImage &cursor);

// The sample cursor is 32 x 32 with its hot spot in the middle; the arrow is neither.
bool isSampleCursor(const CursorImage &cursor);

} // namespace E2e
