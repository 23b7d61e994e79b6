// A picture's stored form: the length-prefixed class tag "TBitmap", a 32-bit little-endian byte
// count and that many bytes of a BMP file; anything else leaves the picture empty.
#include "vcl/Picture.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using namespace Vcl;

namespace {

// The callers pass unequal sides, so that a swapped width and height would show. A failed save
// stops the program, as a helper that returns a value cannot use QVERIFY.
QByteArray bmpFile(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        qFatal("cannot write a BMP");
    return bytes;
}

// Stored data with every field given, right or wrong.
QByteArray stored(quint8 tagLength, QByteArrayView tag, quint32 count, QByteArrayView graphic)
{
    // Not terminated by a zero, which is why the length 4 is passed along when it is appended.
    char countBytes[4];
    qToLittleEndian(count, countBytes);
    // The length byte is independent of the tag's real length, so that rows can make the two
    // disagree.
    QByteArray data(1, char(tagLength));
    data.append(tag).append(countBytes, 4).append(graphic);
    return data;
}

QByteArray storedBitmap(QByteArrayView graphic)
{
    // 7 is the length of "TBitmap"; with the tag and the count, 12 bytes precede the graphic.
    return stored(7, "TBitmap", quint32(graphic.size()), graphic);
}

// Initialised before main runs, so bmpFile must not depend on an application object.
const QByteArray smallBmp = bmpFile({3, 2});

} // namespace

class tst_PictureData : public QObject {
    Q_OBJECT

private slots:
    void bitmapFromData_data();
    void bitmapFromData();
    void everyTruncationIsRejected();
    void setData_data();
    void setData();
};

void tst_PictureData::bitmapFromData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("bitmap");

    const qint32 size = qint32(smallBmp.size());
    QTest::newRow("a bitmap") << storedBitmap(smallBmp) << smallBmp;
    QTest::newRow("as StoredData writes it")
        << TPicture::StoredData("TBitmap", smallBmp) << smallBmp;
    // Well formed, but the result is the same empty array that the rejected rows below expect;
    // BitmapFromData does not tell the two apart.
    QTest::newRow("an empty bitmap") << storedBitmap({}) << QByteArray();

    QTest::newRow("no data") << QByteArray() << QByteArray();
    // Read with length 6 the tag is "TBitma" and the count would start at the "p"; with length 8
    // the tag swallows the first byte of the count.
    QTest::newRow("tag length 6") << stored(6, "TBitmap", size, smallBmp) << QByteArray();
    QTest::newRow("tag length 8") << stored(8, "TBitmap", size, smallBmp) << QByteArray();
    QTest::newRow("tag length 0") << stored(0, "", size, smallBmp) << QByteArray();
    QTest::newRow("tag length 255") << stored(255, "TBitmap", size, smallBmp) << QByteArray();
    QTest::newRow("another graphic class") << stored(5, "TIcon", size, smallBmp) << QByteArray();
    QTest::newRow("tag with one letter wrong")
        << stored(7, "TBitmaq", size, smallBmp) << QByteArray();
    QTest::newRow("count one more than the bytes")
        << stored(7, "TBitmap", size + 1, smallBmp) << QByteArray();
    // The count has to match the remaining bytes exactly: leftover bytes are refused just as
    // missing ones are.
    QTest::newRow("count one less than the bytes")
        << stored(7, "TBitmap", size - 1, smallBmp) << QByteArray();
    QTest::newRow("count 0 before a bitmap") << stored(7, "TBitmap", 0, smallBmp) << QByteArray();
    // As a signed 32-bit number this count is negative and the next one is -1, so either could
    // slip past a check that only asks whether the count is too large.
    QTest::newRow("count 2^31") << stored(7, "TBitmap", 0x80000000u, smallBmp) << QByteArray();
    QTest::newRow("count 2^32 - 1") << stored(7, "TBitmap", 0xFFFFFFFFu, smallBmp) << QByteArray();
    // On a little-endian host qToBigEndian swaps the bytes, and stored() then writes them with the
    // most significant one first.
    QTest::newRow("count stored big-endian")
        << stored(7, "TBitmap", qToBigEndian(quint32(size)), smallBmp) << QByteArray();
}

void tst_PictureData::bitmapFromData()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, bitmap);

    QCOMPARE(TPicture::BitmapFromData(data), bitmap);
}

void tst_PictureData::everyTruncationIsRejected()
{
    const QByteArray data = storedBitmap(smallBmp);
    // Covers each proper prefix, from no bytes to all but the last, so a cut inside the tag, the
    // count or the graphic is tried.
    for (qsizetype length = 0; length < data.size(); ++length) {
        if (!TPicture::BitmapFromData(data.first(length)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("took the first %1 bytes").arg(length)));
    }
}

void tst_PictureData::setData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");

    QTest::newRow("a bitmap") << storedBitmap(smallBmp) << QSize(3, 2);
    // A default QSize is invalid, which is how a row says that the picture must end up empty.
    QTest::newRow("the tag with no bitmap") << storedBitmap({}) << QSize();
    // The tag and the count are right in this row and the next, so the graphic passes
    // BitmapFromData and fails when it is decoded as an image.
    QTest::newRow("not a BMP file") << storedBitmap("BM not really") << QSize();
    QTest::newRow("a BMP cut short") << storedBitmap(smallBmp.first(40)) << QSize();
    QTest::newRow("another graphic class")
        << stored(5, "TIcon", quint32(smallBmp.size()), smallBmp) << QSize();
    QTest::newRow("no data") << QByteArray() << QSize();
}

// The picture before holds another bitmap: a rejected one must not leave it in place.
void tst_PictureData::setData()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);

    TPicture picture;
    picture.SetData(storedBitmap(bmpFile({5, 7})));
    QCOMPARE(picture.Graphic().size(), QSize(5, 7));
    // Attached after the first bitmap is set, so it counts the second SetData alone.
    QSignalSpy changed(&picture, &TPicture::Changed);

    picture.SetData(data);
    // One signal in each case: a rejected picture also changes, from the 5 x 7 bitmap to nothing.
    QCOMPARE(changed.count(), 1);
    const bool valid = size.isValid();
    // Data() gives back the whole stored form, with tag and count, and not just the BMP file
    // inside it.
    QCOMPARE(picture.Data(), valid ? data : QByteArray());
    QCOMPARE(picture.Graphic().isNull(), !valid);
    QCOMPARE(picture.Width(), valid ? size.width() : 0);
    QCOMPARE(picture.Height(), valid ? size.height() : 0);
}

QTEST_MAIN(tst_PictureData)
#include "tst_picturedata.moc"
