/*
 * Finds colours and controls in a screenshot by scanning its pixels. Callers speak in box
 * coordinates: toImage shifts a rectangle by the box's origin and clips it to the image, and the
 * results are shifted back. The positions of the panel and the picture are both built on boundsOf.
 */
#include "WindowShot.h"

#include "Form1Layout.h"

#include <QDir>

namespace E2e {

namespace {

// Calls visit(x, y, pixel) for every pixel of the image inside the rectangle.
template <typename Visit> void forEachPixel(const QImage &image, const QRect &rect, Visit visit)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            visit(x, y, line[x]);
    }
}

} // namespace

WindowShot::WindowShot(QImage client)
    : m_image(std::move(client).convertToFormat(QImage::Format_RGB32))
{
}

QRect WindowShot::toImage(const QRect &boxRect) const
{
    return boxRect.translated(Form1Layout::boxClientOrigin).intersected(m_image.rect());
}

QRect WindowShot::boxArea() const
{
    // The origin counts as the edge on both sides: with an origin of 2,2, an image of 300 by 200
    // leaves 296 by 196.
    const QSize edges(2 * Form1Layout::boxClientOrigin.x(), 2 * Form1Layout::boxClientOrigin.y());
    return QRect(QPoint(0, 0), m_image.size() - edges);
}

QRgb WindowShot::boxPixel(QPoint boxPoint) const
{
    const QPoint point = boxPoint + Form1Layout::boxClientOrigin;
    // Outside the image the answer is 0, which has no alpha and so equals no opaque colour.
    return m_image.valid(point) ? m_image.pixel(point) : 0;
}

QRect WindowShot::boundsOf(QRgb colour, const QRect &area) const
{
    QRect bounds;
    forEachPixel(m_image, toImage(area), [&](int x, int y, QRgb pixel) {
        // Uniting a null rectangle with a pixel gives that pixel, so the first match starts the
        // bounds.
        if (pixel == colour)
            bounds |= QRect(x, y, 1, 1);
    });
    return bounds.translated(-Form1Layout::boxClientOrigin);
}

int WindowShot::countOf(QRgb colour, const QRect &area) const
{
    int count = 0;
    forEachPixel(m_image, toImage(area), [&](int, int, QRgb pixel) { count += pixel == colour; });
    return count;
}

QRect WindowShot::differenceFrom(const QImage &reference, const QRect &area) const
{
    const QImage other = reference.convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    // Only the part that both images cover is compared.
    forEachPixel(m_image, toImage(area).intersected(other.rect()), [&](int x, int y, QRgb pixel) {
        if (pixel != other.pixel(x, y))
            bounds |= QRect(x, y, 1, 1);
    });
    return bounds.translated(-Form1Layout::boxClientOrigin);
}

std::optional<QPoint> WindowShot::panelPosition() const
{
    const QRect fill = boundsOf(Form1Layout::panelFill, boxArea());
    // The fill lies inside the bevel, so fill touching the box's left or top edge means that the
    // bevel there is cut off.
    if (fill.isEmpty() || fill.left() == 0 || fill.top() == 0)
        return std::nullopt;
    // The fill's first column and row, read a few pixels in from the corner: away from the
    // caption, and so that the position does not hang on how the bevel's corners are drawn.
    const int probe = 5;
    const QRect row(fill.left(), fill.top() + probe, fill.width(), 1);
    const QRect column(fill.left() + probe, fill.top(), 1, fill.height());
    const int left = boundsOf(Form1Layout::panelFill, row).left();
    const int top = boundsOf(Form1Layout::panelFill, column).top();
    return QPoint(left, top) - QPoint(Form1Layout::panelBevel, Form1Layout::panelBevel);
}

std::optional<QPoint> WindowShot::picturePosition(const QRect &area) const
{
    const QRect silver = boundsOf(Form1Layout::pictureSilver, area);
    if (silver.isEmpty())
        return std::nullopt;
    const QSize size = Form1Layout::picture.size();
    // Each axis is judged alone. Silver that starts at the area's edge may be cut off, so the far
    // edge is used: a picture 100 wide whose silver ends at column 59 has its Left at 60 - 100 =
    // -40.
    return QPoint(silver.left() > area.left() ? silver.left() : silver.right() + 1 - size.width(),
        silver.top() > area.top() ? silver.top() : silver.bottom() + 1 - size.height());
}

void WindowShot::keep(const QString &name) const
{
    const QString directory = qEnvironmentVariable("E2E_SHOT_DIR");
    if (!directory.isEmpty() && QDir().mkpath(directory))
        m_image.save(QDir(directory).filePath(name + QStringLiteral(".png")));
}

} // namespace E2e
