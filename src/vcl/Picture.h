#pragma once

#include "qt/QtProperties.h"

#include <QByteArray>
#include <QObject>
#include <QPixmap>

namespace Vcl {

// The picture of an image control. Data is the stored form: a length-prefixed class tag
// ("TBitmap"), a 32-bit little-endian byte count and that many bytes of a BMP file.
class TPicture : public QObject, public TObject {
    Q_OBJECT
    VCL_CLASS(TPicture, TObject)

public:
    explicit TPicture(QObject *parent = nullptr);

    // Empty unless the last data given was a valid picture.
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &data);

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TPicture::Data, &TPicture::SetData>("Data"));

    // Kept in the display's native format, ready to be drawn.
    const QPixmap &Graphic() const { return m_graphic; }
    int Width() const { return m_graphic.width(); }
    int Height() const { return m_graphic.height(); }

    // The stored form of a graphic of the given class.
    static QByteArray StoredData(QByteArrayView graphicClass, const QByteArray &graphic);
    // The BMP file inside stored picture data, or an empty array when the data is malformed.
    static QByteArray BitmapFromData(const QByteArray &data);

signals:
    void Changed();

private:
    QByteArray m_data;
    QPixmap m_graphic;
};

} // namespace Vcl
