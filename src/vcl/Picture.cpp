#include "Picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

namespace Vcl {

namespace {

constexpr QByteArrayView bitmapTag = "TBitmap";

// Qt's own BMP decoder alone: with the format named but detection on, Qt loads and asks every
// image plugin first.
QImage DecodeBitmap(const QByteArray &bitmap)
{
    QBuffer buffer;
    buffer.setData(bitmap);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

TPicture::TPicture(QObject *parent)
    : QObject(parent)
{
}

QByteArray TPicture::StoredData(QByteArrayView graphicClass, const QByteArray &graphic)
{
    QByteArray data;
    data.reserve(1 + graphicClass.size() + 4 + graphic.size());
    data.append(char(graphicClass.size()));
    data.append(graphicClass);
    char size[4];
    qToLittleEndian<quint32>(quint32(graphic.size()), size);
    data.append(size, 4);
    data.append(graphic);
    return data;
}

QByteArray TPicture::BitmapFromData(const QByteArray &data)
{
    const qsizetype tagEnd = 1 + bitmapTag.size();
    const qsizetype headerSize = tagEnd + 4;
    if (data.size() < headerSize || quint8(data[0]) != bitmapTag.size()
        || QByteArrayView(data).sliced(1, bitmapTag.size()) != bitmapTag)
        return {};
    const quint32 count = qFromLittleEndian<quint32>(data.constData() + tagEnd);
    if (count != quint64(data.size() - headerSize))
        return {};
    return data.sliced(headerSize);
}

void TPicture::SetData(const QByteArray &data)
{
    const QImage image = DecodeBitmap(BitmapFromData(data));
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
