/*
 * Turns the core's cursor images into Qt images with a hot spot. DecodeCursor has the core read
 * the file's bytes, then passes the image to CursorImageToQt, which takes the PNG data if there is
 * any and the raw pixels otherwise.
 */
#include "vcl/qt/QtCursorFile.h"

#include <cstring>

namespace Vcl {
namespace {

// Premultiplied, the form a cursor's pixmap takes.
QImage PixelsToQImage(const TCursorImage &image)
{
    // Filled as straight alpha and premultiplied only on return, so the source pixels must not be
    // premultiplied already.
    QImage converted(image.Width, image.Height, QImage::Format_ARGB32);
    if (converted.isNull())
        return {};
    const std::size_t rowBytes = std::size_t(image.Width) * sizeof(std::uint32_t);
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(
            converted.scanLine(y), image.Pixels.data() + std::size_t(y) * image.Width, rowBytes);
    return converted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage PngToQImage(const TCursorImage &image)
{
    return QImage::fromData(QByteArrayView(image.Png.data(), qsizetype(image.Png.size())), "png");
}

} // namespace

std::optional<DecodedCursor> CursorImageToQt(const TCursorImage &image)
{
    // Either helper may return a null image; its size of 0 x 0 then fails the comparison below.
    const QImage converted = image.Png.empty() ? PixelsToQImage(image) : PngToQImage(image);
    // The core pins the PNG header's size; this keeps the promise whatever libpng makes of it.
    if (converted.size() != QSize(image.Width, image.Height))
        return std::nullopt;
    return DecodedCursor {converted, QPoint(image.HotSpotX, image.HotSpotY)};
}

std::optional<DecodedCursor> DecodeCursor(QByteArrayView bytes, int preferredSize)
{
    const std::optional<TCursorImage> image
        = DecodeCursorFile({bytes.data(), std::size_t(bytes.size())}, preferredSize);
    if (!image)
        return std::nullopt;
    return CursorImageToQt(*image);
}

} // namespace Vcl
