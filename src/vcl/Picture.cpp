/*
 * Turns stored picture data into a pixmap ready to draw, and wraps or unwraps the graphic's bytes.
 * SetData keeps the data only if it decodes to an image; otherwise it clears both data and pixmap,
 * and it emits Changed either way.
 */
#include "Picture.h"

#include "Bitmap.h"
#include "qt/QtBitmap.h"

namespace Vcl {

namespace {

// The span does not own the bytes, so the array must outlive it.
std::span<const char> Span(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

TPicture::TPicture(QObject *parent)
    : QObject(parent)
{
}

QByteArray TPicture::StoredData(QByteArrayView graphicClass, const QByteArray &graphic)
{
    const std::vector<char> data = StoredPictureData(
        std::string_view(graphicClass.data(), std::size_t(graphicClass.size())), Span(graphic));
    return QByteArray(data.data(), qsizetype(data.size()));
}

QByteArray TPicture::BitmapFromData(const QByteArray &data)
{
    // This span views data's own bytes, hence the copy in the result.
    const std::span<const char> bitmap = BitmapFromPictureData(Span(data));
    return bitmap.empty() ? QByteArray() : QByteArray(bitmap.data(), qsizetype(bitmap.size()));
}

void TPicture::SetData(const QByteArray &data)
{
    const std::optional<TBitmapImage> bitmap = DecodeBitmapFile(BitmapFromPictureData(Span(data)));
    const QImage image = bitmap ? BitmapToQImage(*bitmap) : QImage();
    if (image.isNull()) {
        m_data.clear();
        m_graphic = QPixmap();
    } else {
        m_data = data;
        m_graphic = QPixmap::fromImage(image);
    }
    emit Changed();
}

} // namespace Vcl
