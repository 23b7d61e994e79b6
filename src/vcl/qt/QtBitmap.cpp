/*
 * Copies the core's bitmap into a Qt image row by row, since scanLine follows Qt's own stride
 * while the source rows lie packed at Width pixels.
 */
#include "vcl/qt/QtBitmap.h"

#include <cstring>

namespace Vcl {

QImage BitmapToQImage(const TBitmapImage &bitmap)
{
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const std::size_t rowBytes = std::size_t(bitmap.Width) * sizeof(std::uint32_t);
    for (int y = 0; y < bitmap.Height; ++y)
        std::memcpy(image.scanLine(y),
            bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width), rowBytes);
    return image;
}

} // namespace Vcl
