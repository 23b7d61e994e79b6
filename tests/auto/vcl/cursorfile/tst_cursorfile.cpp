/*
 * Runs cursor files through three stages: ReadCursorFile() fetches bytes from a path,
 * DecodeCursor() turns bytes into an image and a hot spot, and LoadCursorFromFile() yields a
 * QCursor for a path. Fixture files feed the decoding tables, while the reading test makes its own
 * files in a temporary directory. A refused input shows as an empty optional at each stage, and
 * the last test also demands that refusal leaves no warning and no text on stderr. A slot ending
 * in _data fills the table from which the slot of the same name fetches its values, one run per
 * row.
 */
#include "vcl/qt/QtCursorFile.h"
#include "vcl/qt/QtCursorPlatform.h"

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vcl;

namespace {

// Both macros have to expand to string literals supplied by the build, because QStringLiteral
// builds its data at compile time.
const QString DataDir = QStringLiteral(CURSORFILE_DATA_DIR);
const QString SampleCursor = QStringLiteral(SAMPLE_CURSOR_FILE);

QString fixturePath(const QString &name)
{
    return DataDir + QLatin1Char('/') + name;
}

// A file that cannot be opened ends the run. Returning an empty array instead would let a missing
// fixture pass as a rejected row, since empty input is expected to be refused too.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(path));
    return file.readAll();
}

// QRgb is laid out as 0xAARRGGBB, so 0x80ff0000 further down is red at about half opacity.
constexpr QRgb Transparent = 0;
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;

// A fully transparent pixel has no colour worth comparing.
QColor visible(QColor colour)
{
    // Whatever red, green and blue remain under alpha 0 are dropped, so that such a pixel equals
    // the Transparent value in the table.
    return colour.alpha() == 0 ? QColor::fromRgba(Transparent) : colour;
}

// Tells readCursorFile() what to put at the path before reading it. A new value needs a case in
// that switch and a row in readCursorFile_data().
enum class FileKind {
    Regular,
    Empty,
    AtSizeLimit,
    OverSizeLimit,
    Sparse10GiB,
    Missing,
    Directory,
    Fifo,
    Device,
    Unreadable
};

// The values are streamed in the order in which decode_data() adds its columns. Qt Test also
// checks each value's type against its column, so the typed parameters matter: a colour literal
// arrives here as a QRgb whatever its own type.
void addDecodedRow(const char *name, const QString &path, QSize size, QPoint hotSpot,
    QPoint samplePos, QRgb sample)
{
    QTest::newRow(name) << path << true << size << hotSpot << samplePos << sample;
}

// The values after false are fillers: a row has to supply every column, but decode() returns
// before it compares them. QRgb(0) is spelled out because a plain 0 would be an int and not match
// the column.
void addRejectedRow(const char *name, const QString &fixture)
{
    QTest::newRow(name) << fixturePath(fixture) << false << QSize() << QPoint() << QPoint()
                        << QRgb(0);
}

// What the process writes to stderr (where libpng reports broken files) while call runs. A
// sanitizer report would land in the capture, but decode() has run every fixture uncaptured.
template <typename Call> QByteArray stderrDuring(Call call)
{
    // The redirection works on the descriptor, so it also catches C code that writes to stderr
    // without passing through Qt's message handler.
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("cannot create a file for stderr");
    // Text still buffered from earlier has to reach the real stderr now, or it would be counted as
    // output of call.
    std::fflush(stderr);
    // Keeps the original stderr open under a second descriptor, since dup2() below closes what
    // STDERR_FILENO referred to.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    call();
    // Flushes while the capture is still in place. Done after the switch back, buffered text from
    // call would miss the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file offset with capture, so writing has moved the
    // position to the end and reading has to start over.
    capture.seek(0);
    return capture.readAll();
}

// Replaces what the file held before. The file is closed by the time the caller gets the path
// back, so callers can resize it or change its permissions in the same expression.
QString writtenFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class tst_CursorFile : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void entryChoice_data();
    void entryChoice();
    void everyTruncationIsRejected();
    void readCursorFile_data();
    void readCursorFile();
    void loadSampleCursor();
    void loadFailsSilently_data();
    void loadFailsSilently();

private:
    // Shared by all rows of readCursorFile(), which name their file after the row's tag. Tags
    // there must therefore differ from each other and be valid file names, without a slash.
    QTemporaryDir m_dir;
};

void tst_CursorFile::decode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QPoint>("samplePos");
    QTest::addColumn<QRgb>("sample");

    // The sample cursor has its hot spot in the middle, so centre serves both as the expected hot
    // spot and as a pixel to look at.
    const QSize size32(32, 32);
    const QPoint centre(16, 16);
    addDecodedRow(
        "sample: black arrow at the hot spot", SampleCursor, size32, centre, centre, Black);
    addDecodedRow("sample: white outline", SampleCursor, size32, centre, {3, 3}, White);
    addDecodedRow("sample: transparent corner", SampleCursor, size32, centre, {0, 0}, Transparent);

    const QString mono = fixturePath("mono-1bit.cur");
    addDecodedRow("1-bit: white index", mono, size32, {5, 7}, {2, 2}, White);
    addDecodedRow("1-bit: black index", mono, size32, {5, 7}, {20, 2}, Black);
    addDecodedRow("1-bit: AND mask", mono, size32, {5, 7}, {2, 30}, Transparent);

    // Pixel (x, y) has palette index (x + y) % 16; a swapped nibble order reads its neighbour.
    const QString vga = fixturePath("vga-4bit.cur");
    // Two pixels share a byte, the even x in the high half. (2, 4) has index 6 and (3, 4) has
    // index 7, so swapped halves would exchange the two expected colours.
    addDecodedRow("4-bit: high nibble", vga, {16, 16}, {3, 4}, {2, 4}, 0xff008080);
    addDecodedRow("4-bit: low nibble", vga, {16, 16}, {3, 4}, {3, 4}, 0xffc0c0c0);

    // The hot spot (47, 0) lies in the last column of a 48 pixel wide image, so it has to come
    // through unclamped.
    const QString shortPalette = fixturePath("short-palette-8bit.cur");
    addDecodedRow(
        "8-bit with 3 colours: last colour", shortPalette, {48, 48}, {47, 0}, {40, 10}, 0xff0000ff);
    addDecodedRow("8-bit with 3 colours: middle colour", shortPalette, {48, 48}, {47, 0}, {20, 47},
        0xff00ff00);

    // 15 pixels of 3 bytes: each row is padded to 48 bytes.
    const QString odd = fixturePath("odd-width-24bit.cur");
    // The expected colours fit red = 17 * x and green = 17 * y with blue fixed at 0x80: (13, 14)
    // gives 221 and 238, which is 0xdd and 0xee. Rows read upside down or with the wrong stride
    // therefore show up in the sampled colour.
    addDecodedRow("24-bit odd width: first row", odd, {15, 15}, {7, 7}, {7, 0}, 0xff770080);
    addDecodedRow("24-bit odd width: last row", odd, {15, 15}, {7, 7}, {13, 14}, 0xffddee80);
    addDecodedRow("24-bit odd width: AND mask", odd, {15, 15}, {7, 7}, {14, 3}, Transparent);

    // Alpha 0x80 on the left, 0x40 on the right, over an AND mask that marks every pixel opaque.
    const QString translucent = fixturePath("translucent-32bit.cur");
    addDecodedRow("32-bit alpha channel over the AND mask", translucent, {16, 16}, {0, 0}, {3, 9},
        0x80ff0000);
    addDecodedRow(
        "32-bit alpha channel, second value", translucent, {16, 16}, {0, 0}, {12, 9}, 0x400000ff);

    // With zero alpha in the colour data, opacity has to come from the AND mask. Taking the alpha
    // literally would make the whole cursor invisible.
    const QString legacy = fixturePath("legacy-32bit-zero-alpha.cur");
    addDecodedRow(
        "32-bit with zero alpha: opaque colour", legacy, {16, 16}, {1, 2}, {5, 10}, 0xff204060);
    addDecodedRow(
        "32-bit with zero alpha: AND mask", legacy, {16, 16}, {1, 2}, {5, 1}, Transparent);

    const QString png = fixturePath("png-entry.cur");
    addDecodedRow(
        "PNG entry with a text chunk: opaque half", png, size32, centre, {4, 4}, 0xffff00ff);
    addDecodedRow(
        "PNG entry with a text chunk: transparent half", png, size32, centre, {20, 4}, Transparent);

    const QString palettePng = fixturePath("png-palette-transparency.cur");
    addDecodedRow(
        "palette PNG: transparent colour", palettePng, size32, centre, {4, 4}, Transparent);
    addDecodedRow("palette PNG: opaque colour", palettePng, size32, centre, {20, 4}, 0xff00ff00);

    // For 32 x 32 pixels the furthest valid hot spot is (31, 31). A hot spot beyond it is moved
    // there and does not cause the file to be refused.
    addDecodedRow("hot spot outside the image is clamped", fixturePath("hotspot-outside.cur"),
        size32, {31, 31}, {0, 0}, Black);

    addRejectedRow("empty file", "empty.cur");
    addRejectedRow("directory header cut short", "truncated-directory.cur");
    addRejectedRow("entry cut short", "truncated-entry.cur");
    addRejectedRow("icon instead of cursor", "icon-type.cur");
    addRejectedRow("reserved directory field set", "reserved-set.cur");
    addRejectedRow("no entries", "count-zero.cur");
    addRejectedRow("entry count past the end", "count-past-end.cur");
    addRejectedRow("image offset past the end", "offset-past-end.cur");
    // An offset of 0xfffffff0 plus a size of 0x20, for example, is 0x10 in 32-bit arithmetic,
    // which would slip through a comparison with the file length.
    addRejectedRow("offset + size wraps in 32 bits", "offset-wraps.cur");
    addRejectedRow("image size 0", "size-zero.cur");
    addRejectedRow("image size 4 GiB", "size-huge.cur");
    addRejectedRow("bit count 0 (Qt would take the hot spot's y)", "bit-count-zero.cur");
    addRejectedRow("16 bits per pixel", "bit-count-16.cur");
    addRejectedRow("planes 0", "planes-zero.cur");
    addRejectedRow("RLE compression", "rle8.cur");
    addRejectedRow("bit-field compression", "bitfields.cur");
    addRejectedRow("BITMAPV5HEADER", "header-v5.cur");
    // The height in a cursor's DIB header counts the colour rows and the mask rows together, so a
    // 32 pixel high image states 64.
    addRejectedRow("DIB height not twice the image", "height-not-doubled.cur");
    addRejectedRow("top-down DIB", "top-down.cur");
    addRejectedRow("entry larger than its DIB", "entry-larger-than-dib.cur");
    addRejectedRow("257 palette colours", "palette-too-large.cur");
    addRejectedRow("colour table on a 32-bit DIB", "colour-table-on-32bit.cur");
    addRejectedRow("palette cut short", "palette-cut.cur");
    addRejectedRow("AND mask missing", "mask-missing.cur");
    // Mask rows take one bit per pixel and are padded to 4 bytes, so a 32 x 32 image needs 4 * 32
    // = 128 bytes and 127 are too few.
    addRejectedRow("AND mask one byte short", "mask-one-byte-short.cur");
    addRejectedRow("PNG size differs from its entry", "png-wrong-dims.cur");
    addRejectedRow("PNG 65535 wide", "png-huge-width.cur");
    addRejectedRow("PNG 65535 high", "png-huge-height.cur");
    addRejectedRow("PNG with a chunk before IHDR", "png-ihdr-not-first.cur");
    addRejectedRow("PNG without IEND", "png-truncated.cur");
    addRejectedRow("PNG chunk longer than the entry", "png-chunk-length-huge.cur");
    addRejectedRow("PNG with a corrupt CRC", "png-bad-crc.cur");
    addRejectedRow("PNG signature only", "png-signature-only.cur");
    addRejectedRow("PNG without image data", "png-no-image-data.cur");
}

void tst_CursorFile::decode()
{
    QFETCH(QString, path);
    QFETCH(bool, decodes);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    QFETCH(QPoint, samplePos);
    QFETCH(QRgb, sample);

    // The preferred size only selects an entry and does not scale it: the 48 x 48 and 15 x 15
    // fixtures are expected back at their own size.
    const std::optional<DecodedCursor> cursor = DecodeCursor(contentsOf(path), 32);
    QCOMPARE(cursor.has_value(), decodes);
    if (!cursor)
        return;
    QCOMPARE(cursor->image.size(), size);
    QCOMPARE(cursor->hotSpot, hotSpot);
    QCOMPARE(visible(cursor->image.pixelColor(samplePos)), QColor::fromRgba(sample));
}

// The rows spell out the order of preference: an exact size first, then the largest entry that
// fits, then the smallest of those too large. Between entries of equal size the greater colour
// depth wins, and after that the place in the directory.
void tst_CursorFile::entryChoice_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("preferredSize");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");

    // The directory lists 48 (blue), 16 (red), 256 (yellow PNG) and 32 (green), in that order.
    const QString multi = QStringLiteral("multi-size.cur");
    const QRgb blue = 0xff0000ff;
    const QRgb red = 0xffff0000;
    QTest::newRow("exact 16") << multi << 16 << QSize(16, 16) << red;
    QTest::newRow("exact 32, listed last") << multi << 32 << QSize(32, 32) << QRgb(0xff00ff00);
    QTest::newRow("exact 48, listed first") << multi << 48 << QSize(48, 48) << blue;
    // A directory entry keeps its width and height in one byte each, where 0 means 256. Read
    // literally, this entry would count as the smallest one.
    QTest::newRow("exact 256, stored as 0") << multi << 256 << QSize(256, 256) << QRgb(0xffffff00);
    QTest::newRow("smaller than all: smallest") << multi << 1 << QSize(16, 16) << red;
    QTest::newRow("between 16 and 32: next smaller") << multi << 20 << QSize(16, 16) << red;
    QTest::newRow("between 48 and 256: next smaller") << multi << 49 << QSize(48, 48) << blue;
    QTest::newRow("larger than all: largest")
        << multi << 1000 << QSize(256, 256) << QRgb(0xffffff00);

    // Each directory has its one right entry for 32 x 32 in red.
    QTest::newRow("24 then 48: the smaller") << "choice-24-48.cur" << 32 << QSize(24, 24) << red;
    QTest::newRow("48 then 24: the smaller") << "choice-48-24.cur" << 32 << QSize(24, 24) << red;
    QTest::newRow("64 then 24: the smaller") << "choice-64-24.cur" << 32 << QSize(24, 24) << red;
    QTest::newRow("64 then 48: the smallest larger")
        << "choice-64-48.cur" << 32 << QSize(48, 48) << red;
    // 40 x 8 covers 320 pixels and 16 x 16 only 256, yet the wide entry loses because 40 exceeds
    // 32. Both sides have to fit before areas are compared.
    QTest::newRow("40 x 8 does not fit: 16 x 16")
        << "choice-wide-over.cur" << 32 << QSize(16, 16) << red;
    QTest::newRow("both fit: 24 x 24 has the larger area")
        << "choice-wide-fits.cur" << 32 << QSize(24, 24) << red;
    QTest::newRow("4, 32 and 24 bits: the 32") << "choice-depth.cur" << 32 << QSize(32, 32) << red;
    QTest::newRow("same depth: the first listed")
        << "choice-same-depth.cur" << 32 << QSize(32, 32) << red;
    QTest::newRow("RGBA PNG over 8 bits") << "choice-png-rgba.cur" << 32 << QSize(32, 32) << red;
    QTest::newRow("24 bits over a palette PNG")
        << "choice-png-palette.cur" << 32 << QSize(32, 32) << red;
    QTest::newRow("64-bit PNG counts as 32 bits: the first listed")
        << "choice-png-64bit.cur" << 32 << QSize(32, 32) << red;
    QTest::newRow("an image we cannot read counts as no depth")
        << "choice-broken-first.cur" << 32 << QSize(32, 32) << red;
}

void tst_CursorFile::entryChoice()
{
    QFETCH(QString, fixture);
    QFETCH(int, preferredSize);
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);

    const std::optional<DecodedCursor> cursor
        = DecodeCursor(contentsOf(fixturePath(fixture)), preferredSize);
    QVERIFY(cursor);
    QCOMPARE(cursor->image.size(), size);
    // The hot spot is expected at the middle of the chosen entry, (24, 24) for 48 x 48. A hot spot
    // taken from another entry than the image would differ.
    QCOMPARE(cursor->hotSpot, QPoint(size.width() / 2, size.height() / 2));
    QCOMPARE(
        cursor->image.pixelColor(size.width() - 1, size.height() - 1), QColor::fromRgba(colour));
}

// Cuts the sample at each length from 0 to one byte short of the whole. This needs a sample whose
// last byte belongs to the image: spare bytes at its end could be cut off without harm to
// decoding, and the test would fail.
void tst_CursorFile::everyTruncationIsRejected()
{
    const QByteArray sample = contentsOf(SampleCursor);
    // Without this check, a sample that never decodes would pass the loop below.
    QVERIFY(DecodeCursor(sample, 32));
    for (qsizetype length = 0; length < sample.size(); ++length) {
        if (DecodeCursor(QByteArrayView(sample).first(length), 32))
            QFAIL(qPrintable(QStringLiteral("decoded the first %1 bytes").arg(length)));
    }
}

void tst_CursorFile::readCursorFile_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("readable");

    QTest::newRow("regular file") << FileKind::Regular << true;
    // Reading and decoding are judged apart: an empty file reads successfully as no bytes, and it
    // is DecodeCursor() that refuses it.
    QTest::newRow("empty file") << FileKind::Empty << true;
    QTest::newRow("file at the size limit") << FileKind::AtSizeLimit << true;
    QTest::newRow("file one byte over the limit") << FileKind::OverSizeLimit << false;
    QTest::newRow("sparse 10 GiB file") << FileKind::Sparse10GiB << false;
    QTest::newRow("missing file") << FileKind::Missing << false;
    QTest::newRow("directory") << FileKind::Directory << false;
    // Opened without O_NONBLOCK, a FIFO without writer would hang here until the test times out.
    QTest::newRow("FIFO without writer") << FileKind::Fifo << false;
    QTest::newRow("character device") << FileKind::Device << false;
    QTest::newRow("file without read permission") << FileKind::Unreadable << false;
}

void tst_CursorFile::readCursorFile()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, readable);
    QVERIFY(m_dir.isValid());

    QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    // Holds what a successful read must return. It stays empty for the empty file, and rows that
    // expect a refusal never compare it.
    QByteArray contents;
    switch (kind) {
    case FileKind::Regular:
        contents = contentsOf(SampleCursor);
        writtenFile(path, contents);
        break;
    case FileKind::Empty:
        writtenFile(path, contents);
        break;
    case FileKind::AtSizeLimit:
        contents = QByteArray(MaxCursorFileSize, 'c');
        writtenFile(path, contents);
        break;
    case FileKind::OverSizeLimit:
        writtenFile(path, QByteArray(MaxCursorFileSize + 1, 'c'));
        break;
    case FileKind::Sparse10GiB:
        // 10 * 2^30 bytes overflow a 32-bit int, hence the qint64. The file gets its length
        // without its data being written.
        if (!QFile(writtenFile(path, {})).resize(qint64(10) << 30))
            QSKIP("the file system cannot make a sparse 10 GiB file");
        break;
    case FileKind::Missing:
        break;
    case FileKind::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case FileKind::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case FileKind::Device:
        // This device supplies bytes without end, so reading until the end of the file would never
        // finish.
        path = QStringLiteral("/dev/zero");
        break;
    case FileKind::Unreadable:
        // Permission bits do not stop root from reading, so the row would find the file readable.
        if (::geteuid() == 0)
            QSKIP("root reads files without read permission");
        QVERIFY(QFile(writtenFile(path, "cursor")).setPermissions(QFileDevice::WriteOwner));
        break;
    }

    // The encoded name is a temporary that lasts until the end of this statement, which keeps the
    // pointer valid during the call.
    const std::optional<std::vector<char>> read
        = ReadCursorFile(QFile::encodeName(path).constData());
    // An empty optional and an empty array stay distinct here: the first is a refused file, the
    // second a file of length 0.
    const std::optional<QByteArray> bytes
        = read ? std::optional(QByteArray(read->data(), qsizetype(read->size()))) : std::nullopt;
    QCOMPARE(bytes.has_value(), readable);
    if (bytes)
        QVERIFY(*bytes == contents);
}

// Takes the sample through reading, decoding and conversion in one call and expects the hot spot
// and size that decode() finds for it.
void tst_CursorFile::loadSampleCursor()
{
    const std::optional<QCursor> cursor = LoadCursorFromFile(SampleCursor);
    QVERIFY(cursor);
    QCOMPARE(cursor->shape(), Qt::BitmapCursor);
    QCOMPARE(cursor->hotSpot(), QPoint(16, 16));
    QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
}

void tst_CursorFile::loadFailsSilently_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << fixturePath("no-such-file.cur");
    QTest::newRow("directory") << DataDir;
    QTest::newRow("empty file") << fixturePath("empty.cur");
    // This source file serves as the input that is readable text and no cursor.
    QTest::newRow("not a cursor") << QStringLiteral(__FILE__);
    QTest::newRow("bit count 0") << fixturePath("bit-count-zero.cur");
    // libpng reports these on stderr unless they are caught before it sees them.
    QTest::newRow("PNG with a corrupt CRC") << fixturePath("png-bad-crc.cur");
    QTest::newRow("PNG without image data") << fixturePath("png-no-image-data.cur");
    QTest::newRow("PNG without IEND") << fixturePath("png-truncated.cur");
    QTest::newRow("PNG 65535 wide") << fixturePath("png-huge-width.cur");
    QTest::newRow("PNG 65535 high") << fixturePath("png-huge-height.cur");
}

void tst_CursorFile::loadFailsSilently()
{
    QFETCH(QString, path);

    // Covers messages sent through Qt, while stderrDuring() covers direct writes to stderr.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Starts as true so that the check below fails unless the call really ran and returned
    // nothing.
    bool loaded = true;
    const QByteArray written = stderrDuring([&] { loaded = LoadCursorFromFile(path).has_value(); });
    QVERIFY(!loaded);
    QCOMPARE(written, QByteArray());
}

// Pixmaps and cursors need a GUI application object, which this macro creates before the tests
// run.
QTEST_MAIN(tst_CursorFile)
#include "tst_cursorfile.moc"
