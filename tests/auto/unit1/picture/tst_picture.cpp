// Checks the committed picture Image1.bmp byte by byte as the layout embeds it, and as Qt's own
// BMP reader decodes it.

#include <algorithm>
#include <array>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <QtTest>

namespace {

// At 153 four-bit pixels a row takes 612 bits, or 76.5 bytes. Because the width is odd, the last
// pixel has a byte to itself and leaves half of it as padding.
constexpr int pictureWidth = 153;
constexpr int pictureHeight = 139;
constexpr qsizetype fileHeaderSize = 14;
constexpr qsizetype infoHeaderSize = 40;
constexpr qsizetype paletteOffset = fileHeaderSize + infoHeaderSize;
// The two headers take 14 + 40 = 54 bytes and the 16 palette entries 4 bytes each, so the pixels
// start at 54 + 64 = 118.
constexpr qsizetype pixelOffset = 118;
constexpr qsizetype rowStride = 80;
constexpr qsizetype fileSize = 11238;
constexpr int backgroundIndex = 7;

struct PaletteEntry {
    const char *name;
    int red;
    int green;
    int blue;
};

// The position of an entry is its palette index, so the order must stay as it is. The number
// inside the name only labels the test row.
constexpr std::array<PaletteEntry, 16> palette {{
    {"0 black", 0, 0, 0},
    {"1 maroon", 128, 0, 0},
    {"2 green", 0, 128, 0},
    {"3 olive", 128, 128, 0},
    {"4 navy", 0, 0, 128},
    {"5 purple", 128, 0, 128},
    {"6 teal", 0, 128, 128},
    {"7 silver", 192, 192, 192},
    {"8 grey", 128, 128, 128},
    {"9 red", 255, 0, 0},
    {"10 lime", 0, 255, 0},
    {"11 yellow", 255, 255, 0},
    {"12 blue", 0, 0, 255},
    {"13 fuchsia", 255, 0, 255},
    {"14 aqua", 0, 255, 255},
    {"15 white", 255, 255, 255},
}};

QRgb paletteColour(int index)
{
    // at() throws for an index outside 0 to 15. qRgb sets alpha to 255, so comparing the result
    // with a decoded pixel checks that it is opaque too.
    const PaletteEntry &entry = palette.at(index);
    return qRgb(entry.red, entry.green, entry.blue);
}

} // namespace

class tst_Picture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void headerField_data();
    void headerField();
    void paletteEntry_data();
    void paletteEntry();
    void rowsArePaddedWithZeroBits();
    void usesThirteenPaletteEntries();
    void backgroundFillsCornersAndDominates();
    void qtDecodesEveryPixelToItsPaletteColour();
    void qtDecodedSample_data();
    void qtDecodedSample();

private:
    // The palette index of a pixel, counted from the top-left, read from the raw rows.
    int rawIndex(int x, int y) const;
    // A width of 2 reads an unsigned 16-bit value; any other width reads a signed 32-bit one.
    qint64 field(qsizetype offset, int width) const;

    // Filled once by initTestCase and only read by the tests after that.
    QByteArray m_bytes;
};

void tst_Picture::initTestCase()
{
    // PICTURE_PATH has to be a macro for a string literal, since QStringLiteral cannot take a
    // variable.
    QFile file(QStringLiteral(PICTURE_PATH));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    m_bytes = file.readAll();
    // Qt Test runs this function first and skips the tests when it fails, so the fixed offsets
    // used by them stay inside the data.
    QCOMPARE(m_bytes.size(), fileSize);
}

int tst_Picture::rawIndex(int x, int y) const
{
    const int storedRow = pictureHeight - 1 - y; // bottom row first
    // Two pixels share a byte, hence x / 2. Pixel 10,8 is in stored row 138 - 8 = 130, at byte 118
    // + 130 * 80 + 5 = 10523.
    const auto byte = static_cast<quint8>(m_bytes.at(pixelOffset + storedRow * rowStride + x / 2));
    // The left pixel of a pair is in the high nibble. The result is between 0 and 15, which lets
    // callers index 16 entries with it.
    return x % 2 == 0 ? byte >> 4 : byte & 0x0f;
}

qint64 tst_Picture::field(qsizetype offset, int width) const
{
    const char *data = m_bytes.constData() + offset;
    // The 32-bit fields are read as signed because a BMP marks rows stored from the top with a
    // negative height; such a file would give -139 here instead of a huge positive number.
    return width == 2 ? qint64(qFromLittleEndian<quint16>(data))
                      : qint64(qFromLittleEndian<qint32>(data));
}

void tst_Picture::headerField_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("expected");

    // The parameter types turn plain literals into the types of the columns. Qt Test rejects a row
    // whose value types differ from them, as a bare 0 for the qint64 column would.
    auto row = [](const char *name, qsizetype offset, int width, qint64 expected) {
        QTest::newRow(name) << offset << width << expected;
    };
    // The shift binds tighter than the bitwise or: 0x42 | 0x4d00 is 0x4d42, which is the bytes B,
    // M read as a little-endian word.
    row("signature BM", 0, 2, 'B' | 'M' << 8);
    row("file size", 2, 4, fileSize);
    row("first reserved word", 6, 2, 0);
    row("second reserved word", 8, 2, 0);
    row("pixel data offset", 10, 4, pixelOffset);
    row("info header size", 14, 4, infoHeaderSize);
    row("width", 18, 4, pictureWidth);
    row("positive height: bottom row first", 22, 4, pictureHeight);
    row("planes", 26, 2, 1);
    row("bits per pixel", 28, 2, 4);
    row("compression BI_RGB", 30, 4, 0);
    row("image size", 34, 4, pictureHeight * rowStride);
    row("horizontal resolution", 38, 4, 0);
    row("vertical resolution", 42, 4, 0);
    // This is the size of the colour table, not the number of colours that occur in the pixels;
    // usesThirteenPaletteEntries counts those.
    row("colours used", 46, 4, 16);
    row("colours important", 50, 4, 0);
}

void tst_Picture::headerField()
{
    QFETCH(qsizetype, offset);
    QFETCH(int, width);
    QFETCH(qint64, expected);
    QCOMPARE(field(offset, width), expected);
}

void tst_Picture::paletteEntry_data()
{
    QTest::addColumn<int>("index");

    for (int index = 0; index < int(palette.size()); ++index)
        QTest::newRow(palette.at(index).name) << index;
}

void tst_Picture::paletteEntry()
{
    QFETCH(int, index);
    // An entry is stored as blue, green, red and a zero byte. Entry 7 starts at 54 + 28 = 82.
    const qsizetype offset = paletteOffset + 4 * index;
    const PaletteEntry &expected = palette.at(index);
    QCOMPARE(int(quint8(m_bytes.at(offset))), expected.blue);
    QCOMPARE(int(quint8(m_bytes.at(offset + 1))), expected.green);
    QCOMPARE(int(quint8(m_bytes.at(offset + 2))), expected.red);
    QCOMPARE(int(quint8(m_bytes.at(offset + 3))), 0);
}

void tst_Picture::rowsArePaddedWithZeroBits()
{
    // 153 four-bit pixels fill 76 bytes and the high half of the 77th; the row is then filled
    // with zero bits up to the next multiple of 4 bytes.
    QCOMPARE((pictureWidth * 4 + 31) / 32 * 4, rowStride);
    QCOMPARE(pixelOffset + pictureHeight * rowStride, fileSize);
    // Rows are taken in file order here, so a failure message names the stored row: 0 is the
    // bottom of the picture.
    for (int row = 0; row < pictureHeight; ++row) {
        const qsizetype start = pixelOffset + row * rowStride;
        // Byte 76 of the row holds pixel 152 in its high nibble, and the low nibble is already
        // padding.
        const auto lastPixelByte = static_cast<quint8>(m_bytes.at(start + pictureWidth / 2));
        QVERIFY2((lastPixelByte & 0x0f) == 0, qPrintable(QString::number(row)));
        // That leaves the bytes 77 to 79 of the row.
        for (qsizetype pad = pictureWidth / 2 + 1; pad < rowStride; ++pad)
            QVERIFY2(m_bytes.at(start + pad) == 0, qPrintable(QString::number(row)));
    }
}

void tst_Picture::usesThirteenPaletteEntries()
{
    QSet<int> used;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            used.insert(rawIndex(x, y));
    QCOMPARE(used.size(), 13);
}

void tst_Picture::backgroundFillsCornersAndDominates()
{
    QCOMPARE(rawIndex(0, 0), backgroundIndex);
    QCOMPARE(rawIndex(pictureWidth - 1, 0), backgroundIndex);
    QCOMPARE(rawIndex(0, pictureHeight - 1), backgroundIndex);
    QCOMPARE(rawIndex(pictureWidth - 1, pictureHeight - 1), backgroundIndex);

    std::array<int, 16> counts {};
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            ++counts.at(rawIndex(x, y));
    const int background = counts.at(backgroundIndex);
    // Clearing the background's own count, after it has been copied, makes the maximum below the
    // runner-up. The comparison is strict, so a tie fails.
    counts.at(backgroundIndex) = 0;
    QVERIFY2(background > *std::max_element(counts.begin(), counts.end()),
        qPrintable(QString::number(background)));
}

void tst_Picture::qtDecodesEveryPixelToItsPaletteColour()
{
    const QImage image = QImage::fromData(m_bytes, "BMP");
    QVERIFY(!image.isNull());
    // The size is checked first so that the loop asks for no pixel outside the image.
    QCOMPARE(image.size(), QSize(pictureWidth, pictureHeight));
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            // A plain comparison with QFAIL stops at the first wrong pixel and names its
            // coordinates, which a QCOMPARE of two colours would not.
            if (image.pixel(x, y) != paletteColour(rawIndex(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void tst_Picture::qtDecodedSample_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    // Each sample differs from the pixel that shares its byte and from its mirror across the
    // middle row, so a swapped nibble order or a top-down reading would show.
    QTest::newRow("capital S, even column: high nibble") << 10 << 8;
    QTest::newRow("capital S, odd column: low nibble") << 11 << 8;
    QTest::newRow("face, even column") << 94 << 40;
    QTest::newRow("face, odd column") << 91 << 40;
    QTest::newRow("chest, even column") << 70 << 95;
    QTest::newRow("sphere, odd column") << 17 << 95;
    QTest::newRow("socle near the bottom, odd column") << 93 << 120;
}

void tst_Picture::qtDecodedSample()
{
    QFETCH(int, x);
    QFETCH(int, y);
    const int index = rawIndex(x, y);
    // x ^ 1 flips the lowest bit and gives the other pixel of the byte: 10 becomes 11, and 91
    // becomes 90. These two checks guard the choice of samples, so that a changed picture cannot
    // leave a sample that proves nothing.
    QVERIFY2(index != rawIndex(x ^ 1, y), "sample no longer tells the nibbles apart");
    // The mirror of row 8 is row 130. Row 69 is its own mirror and could never serve as a sample.
    QVERIFY2(index != rawIndex(x, pictureHeight - 1 - y), "sample no longer tells the rows apart");

    const QImage image = QImage::fromData(m_bytes, "BMP");
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(x, y), paletteColour(index));
}

QTEST_MAIN(tst_Picture)
#include "tst_picture.moc"
