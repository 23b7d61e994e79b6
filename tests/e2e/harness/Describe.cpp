/*
 * Turns positions, rectangles and cursors into short texts for failure messages and recognises the
 * sample cursor by size and hot spot, without its pixels.
 */
#include "Describe.h"

namespace E2e {

QByteArray describe(const QRect &rect)
{
    return QByteArray::number(rect.x()) + ',' + QByteArray::number(rect.y()) + ' '
        + QByteArray::number(rect.width()) + 'x' + QByteArray::number(rect.height());
}

QByteArray describe(const std::optional<QPoint> &point)
{
    return point ? QByteArray::number(point->x()) + ',' + QByteArray::number(point->y())
                 : QByteArrayLiteral("not found");
}

// Gives, for example, "left_ptr" 10x16 with its hot spot at 1,1; without a name the quoted part is
// dropped.
QByteArray describe(const CursorImage &cursor)
{
    return (cursor.name.isEmpty() ? QByteArray() : '"' + cursor.name + "\" ")
        + QByteArray::number(cursor.size.width()) + 'x' + QByteArray::number(cursor.size.height())
        + " with its hot spot at " + describe(std::optional(cursor.hotSpot));
}

bool isSampleCursor(const CursorImage &cursor)
{
    return cursor.size == QSize(32, 32) && cursor.hotSpot == QPoint(16, 16);
}

} // namespace E2e
