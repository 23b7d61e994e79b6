// Bitmap files as the core decodes them: every layout it accepts gives the pixels Qt's own BMP
// reader gives, and a file that is not one it accepts, or lies about its size, gives nothing.
#include "vcl/Bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <climits>

using namespace Vcl;

namespace {

// A view and not a copy: the bytes have to outlive it. A temporary passed within one call
// expression lasts long enough.
std::span<const char> Span(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

QByteArray bmpOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        qFatal("cannot write a BMP");
    return bytes;
}

// The channels follow x, y and their sum at different rates, so swapped rows, columns or colours
// show up. Pixel (1, 2) is red 37, green 118 and blue 33.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 37 % 256, y * 59 % 256, (x + y) * 11 % 256));
    }
    return image;
}

QImage readByQt(const QByteArray &bmp)
{
    QBuffer buffer;
    buffer.setData(bmp);
    QImageReader reader(&buffer, "bmp");
    // Without this Qt might choose another reader by looking at the content, and the comparison
    // would no longer be with its BMP reader.
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

QByteArray programPicture()
{
    QFile file(QStringLiteral(PROGRAM_PICTURE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the program's picture");
    return file.readAll();
}

// Writes sizeof(T) bytes with no range check, so the type of the value decides how wide the
// changed field is.
template <typename T> void put(QByteArray &bytes, qsizetype at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The rows stored in the other order, marked by a negative height.
QByteArray topDown(QByteArray bmp)
{
    const qint32 width = qFromLittleEndian<qint32>(bmp.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    const int bitCount = qFromLittleEndian<quint16>(bmp.constData() + 28);
    const quint32 offset = qFromLittleEndian<quint32>(bmp.constData() + 10);
    // Rows are padded to whole groups of 4 bytes. For 5 pixels of 24 bits, (120 + 31) / 32 * 4
    // gives 16 bytes for 15 bytes of colour.
    const qsizetype stride = (qsizetype(width) * bitCount + 31) / 32 * 4;
    QByteArray flipped = bmp;
    // Rows are read from the unchanged `bmp`, so none is read after being overwritten. With 3
    // rows, row 0 takes row 2, row 1 itself and row 2 row 0. The height has to be positive on
    // entry.
    for (qint32 y = 0; y < height; ++y)
        flipped.replace(
            offset + y * stride, stride, bmp.mid(offset + (height - 1 - y) * stride, stride));
    put<qint32>(flipped, 22, -height);
    return flipped;
}

} // namespace

class tst_BitmapFile : public QObject {
    Q_OBJECT

private slots:
    void agreesWithQt_data();
    void agreesWithQt();
    void refused_data();
    void refused();
    void everyTruncationIsRefused();
    void pictureData();
};

void tst_BitmapFile::agreesWithQt_data()
{
    QTest::addColumn<QByteArray>("bmp");

    QTest::newRow("the program's picture, 4 bits") << programPicture();
    QTest::newRow("24 bits, rows padded") << bmpOf(pattern({5, 3}));
    QTest::newRow("8 bits") << bmpOf(pattern({6, 4}).convertToFormat(QImage::Format_Indexed8));
    QTest::newRow("1 bit") << bmpOf(
        pattern({13, 3}).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    QTest::newRow("one pixel") << bmpOf(pattern({1, 1}));
}

void tst_BitmapFile::agreesWithQt()
{
    QFETCH(QByteArray, bmp);

    const QImage expected = readByQt(bmp);
    QVERIFY(!expected.isNull());
    // Both row orders describe the same picture, so the flipped file is held against the same
    // expected image.
    for (const QByteArray &file : {bmp, topDown(bmp)}) {
        const std::optional<TBitmapImage> decoded = DecodeBitmapFile(Span(file));
        QVERIFY(decoded);
        QCOMPARE(QSize(decoded->Width, decoded->Height), expected.size());
        QCOMPARE(decoded->Pixels.size(), std::size_t(expected.width() * expected.height()));
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // The pixels lie row by row from the top without padding. The comparison covers
                // the top byte as well, which is 0xff in what Qt returns for this format.
                const std::uint32_t pixel = decoded->Pixels[std::size_t(y * expected.width() + x)];
                if (pixel != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, Qt reads %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
            }
        }
    }
}

void tst_BitmapFile::refused_data()
{
    QTest::addColumn<QByteArray>("bmp");

    const QByteArray good = bmpOf(pattern({5, 3}));
    // Each call starts from a fresh copy of the good file and changes one field, so a refusal can
    // be put down to that field. The casts at the calls set the field's width.
    const auto changed = [&good](qsizetype at, auto value) {
        QByteArray bmp = good;
        put(bmp, at, value);
        return bmp;
    };
    QTest::newRow("no data") << QByteArray();
    QTest::newRow("not BM") << changed(0, quint16('B' | 'A' << 8));
    QTest::newRow("a core header (12 bytes)") << changed(14, quint32(12));
    QTest::newRow("a V5 header") << changed(14, quint32(124));
    QTest::newRow("width 0") << changed(18, qint32(0));
    QTest::newRow("width negative") << changed(18, qint32(-5));
    QTest::newRow("width past the limit") << changed(18, qint32(MaxBitmapSide + 1));
    QTest::newRow("height 0") << changed(22, qint32(0));
    // INT_MIN has no positive counterpart in 32 bits, so turning a negative height into a row
    // count would overflow here.
    QTest::newRow("height INT_MIN") << changed(22, qint32(INT_MIN));
    QTest::newRow("height past the limit") << changed(22, qint32(MaxBitmapSide + 1));
    QTest::newRow("two planes") << changed(26, quint16(2));
    QTest::newRow("16 bits") << changed(28, quint16(16));
    QTest::newRow("bit count 0") << changed(28, quint16(0));
    QTest::newRow("run-length compressed") << changed(30, quint32(1));
    QTest::newRow("bit fields") << changed(30, quint32(3));
    QTest::newRow("a colour table on 24 bits") << changed(46, quint32(1));
    // The two headers take 14 + 40 = 54 bytes, so bits at 40 would overlap them.
    QTest::newRow("bits before the header's end") << changed(10, quint32(40));
    QTest::newRow("bits past the end") << changed(10, quint32(good.size() + 1));
    // Adding the size of the bits to this offset in 32 bits would wrap round to a small number and
    // seem to fit.
    QTest::newRow("bits offset 2^32 - 1") << changed(10, quint32(0xffffffffu));
    // The file holds 3 rows of 16 bytes, 48 in all, while 4 rows would need 64.
    QTest::newRow("height larger than the bits") << changed(22, qint32(4));
    QTest::newRow("width larger than the bits") << changed(18, qint32(7));
    QByteArray indexed = bmpOf(pattern({6, 4}).convertToFormat(QImage::Format_Indexed8));
    put(indexed, 46, quint32(257));
    QTest::newRow("more than 256 colours on 8 bits") << indexed;
    // A count of 0 stands for the full 256 colours on 8 bits. The table then takes 1024 bytes
    // after the headers, and bits may not start before byte 1078.
    put(indexed, 46, quint32(0));
    put(indexed, 10, quint32(14 + 40 + 4)); // the bits inside the colour table
    QTest::newRow("bits inside the colour table") << indexed;
}

void tst_BitmapFile::refused()
{
    QFETCH(QByteArray, bmp);
    QVERIFY(!DecodeBitmapFile(Span(bmp)));
}

void tst_BitmapFile::everyTruncationIsRefused()
{
    const QByteArray bmp = programPicture();
    // The whole file has to decode first, or the refusals below would show nothing about the cuts.
    QVERIFY(DecodeBitmapFile(Span(bmp)));
    for (qsizetype length = 0; length < bmp.size(); ++length) {
        if (DecodeBitmapFile(Span(bmp.first(length))))
            QFAIL(qPrintable(QStringLiteral("decoded when cut to %1 bytes").arg(length)));
    }
}

void tst_BitmapFile::pictureData()
{
    const QByteArray bmp = bmpOf(pattern({2, 2}));
    const std::vector<char> stored = StoredPictureData("TBitmap", Span(bmp));
    // One byte for the length of the name, 7 for "TBitmap", 4 more before the file, then the file
    // itself.
    QCOMPARE(stored.size(), std::size_t(1 + 7 + 4 + bmp.size()));
    // The result points into `stored`, which therefore has to be kept while it is in use.
    const std::span<const char> inside = BitmapFromPictureData(stored);
    QCOMPARE(QByteArray(inside.data(), qsizetype(inside.size())), bmp);
    // The same bytes under another class name are not taken for a bitmap. The temporary is gone
    // after this statement, so nothing but emptiness is asked of the view.
    QVERIFY(BitmapFromPictureData(StoredPictureData("TIcon", Span(bmp))).empty());
}

QTEST_GUILESS_MAIN(tst_BitmapFile)
#include "tst_bitmapfile.moc"
