// The directory of icon and cursor files as both readers see it: which headers it refuses, what
// each entry's bytes mean, and which images lie within the file.
#include "vcl/IconDirectory.h"

#include <QtEndian>
#include <QtTest>

#include <optional>

using namespace Vcl;

namespace {

// Writes sizeof(T) bytes, low byte first on any host. The width comes from the argument's type, so
// fields must arrive as quint16 or quint32; a plain int literal would add four bytes.
template <typename T> void append(QByteArray &bytes, T value)
{
    const T stored = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&stored), sizeof stored);
}

// Six bytes in all. The count is written as given and is not checked against the entries a row
// adds after it, so a row can make the two disagree.
QByteArray header(quint16 reserved, quint16 type, quint16 count)
{
    QByteArray bytes;
    append(bytes, reserved);
    append(bytes, type);
    append(bytes, count);
    return bytes;
}

// The defaults describe a plausible 32 x 32 entry, so a row names just the fields it is about.
// Designated initialisers must follow the order of declaration, which is also the order of the
// bytes in the file.
struct RawEntry {
    quint8 width = 32;
    quint8 height = 32;
    quint8 colourCount = 0;
    quint8 reserved = 0;
    quint16 planes = 1;
    quint16 bitCount = 32;
    quint32 byteCount = 0;
    quint32 offset = 0;
};

// Writes field by field instead of copying the struct, so neither padding nor the host's byte
// order can leak in: 4 single bytes, 2 words and 2 double words make 16 bytes.
QByteArray entryBytes(const RawEntry &entry)
{
    QByteArray bytes;
    bytes.append(char(entry.width));
    bytes.append(char(entry.height));
    bytes.append(char(entry.colourCount));
    bytes.append(char(entry.reserved));
    append(bytes, entry.planes);
    append(bytes, entry.bitCount);
    append(bytes, entry.byteCount);
    append(bytes, entry.offset);
    return bytes;
}

} // namespace

// Lets a RawEntry travel in a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RawEntry)

class tst_IconDirectory : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
    void entryFields_data();
    void entryFields();
    void entryImage_data();
    void entryImage();
    void chosenEntry_data();
    void chosenEntry();
};

void tst_IconDirectory::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray oneEntry = entryBytes({});
    QTest::newRow("empty") << QByteArray();
    // The same header in full is accepted below as an icon without images, so the missing sixth
    // byte is the sole ground for refusal.
    QTest::newRow("header cut short") << header(0, 1, 0).left(5);
    QTest::newRow("reserved word set") << header(1, 1, 1) + oneEntry;
    // 0x100 has a low byte of 0, so a reader that tested one byte would take the reserved word for
    // zero.
    QTest::newRow("reserved word's high byte set") << header(0x100, 1, 1) + oneEntry;
    QTest::newRow("type 0") << header(0, 0, 1) + oneEntry;
    QTest::newRow("type 3") << header(0, 3, 1) + oneEntry;
    // The low byte of 0x101 is 1, the type of an icon, so both bytes have to be compared.
    QTest::newRow("type's high byte set") << header(0, 0x101, 1) + oneEntry;
    // Two entries need 6 + 2 * 16 = 38 bytes, and 37 are given.
    QTest::newRow("last entry cut short") << header(0, 2, 2) + oneEntry + oneEntry.left(15);
    // 0x101 is 257 entries, or 6 + 257 * 16 = 4118 bytes, against the 22 present. Read as one byte
    // the count would be 1 and the data would fit.
    QTest::newRow("count's high byte counts") << header(0, 1, 0x101) + oneEntry;
}

void tst_IconDirectory::refused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!ReadIconDirectory(bytes));
}

void tst_IconDirectory::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    const QByteArray oneEntry = entryBytes({});
    QTest::newRow("icon without images") << header(0, 1, 0) << 1 << 0;
    QTest::newRow("cursor with two images") << header(0, 2, 2) + oneEntry + oneEntry << 2 << 2;
    // The images follow the directory; only the header's count says where it ends.
    QTest::newRow("bytes after the entries")
        << header(0, 1, 1) + oneEntry + QByteArray(40, '\xff') << 1 << 1;
}

void tst_IconDirectory::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(int, entries);
    // The size follows from the count in the header, not from the length of the data: 22 for the
    // last row, although 62 bytes are passed.
    QCOMPARE(IconDirectorySize(bytes), IconDirectoryHeaderSize + entries * IconDirectoryEntrySize);
    const std::optional<TIconDirectory> directory = ReadIconDirectory(bytes);
    // QVERIFY returns from the test on failure, so the dereferences below are not reached without
    // a directory.
    QVERIFY(directory);
    QCOMPARE(int(directory->Type), type);
    QCOMPARE(directory->Entries.size(), std::size_t(entries));
}

void tst_IconDirectory::entryFields_data()
{
    QTest::addColumn<RawEntry>("raw");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("planesAndBitCount");

    QTest::newRow("32 x 32") << RawEntry {} << QSize(32, 32) << QPoint(1, 32);
    QTest::newRow("0 stands for 256")
        << RawEntry {.width = 0, .height = 0} << QSize(256, 256) << QPoint(1, 32);
    // 255 is the largest side stored as itself, and unequal sides would show width and height
    // swapped.
    QTest::newRow("sides apart") << RawEntry {.width = 255, .height = 1} << QSize(255, 1)
                                 << QPoint(1, 32);
    // A cursor stores its hot spot where an icon stores planes and bit count.
    QTest::newRow("hot spot past a signed byte") << RawEntry {.planes = 0x80ff, .bitCount = 0xff80}
                                                 << QSize(32, 32) << QPoint(0x80ff, 0xff80);
    // Each byte of the two double words has its top bit set and differs from its neighbours, so
    // both sign extension and a wrong byte order would change the result.
    QTest::newRow("counts with every byte high") << RawEntry {.colourCount = 0xf0,
        .reserved = 0x81,
        .byteCount = 0x8091a2b3,
        .offset = 0xf4e5d6c7} << QSize(32, 32) << QPoint(1, 32);
}

void tst_IconDirectory::entryFields()
{
    QFETCH(RawEntry, raw);
    QFETCH(QSize, size);
    QFETCH(QPoint, planesAndBitCount);
    // Read as a cursor, type 2. The last row's offset lies far outside this 22-byte file and the
    // directory must still be read: the range of an image is checked by EntryImage.
    const std::optional<TIconDirectory> directory
        = ReadIconDirectory(header(0, 2, 1) + entryBytes(raw));
    QVERIFY(directory);
    QCOMPARE(directory->Entries.size(), std::size_t(1));
    const TIconDirectoryEntry &entry = directory->Entries.front();
    QCOMPARE(QSize(entry.Width, entry.Height), size);
    QCOMPARE(entry.ColourCount, int(raw.colourCount));
    QCOMPARE(entry.Reserved, int(raw.reserved));
    QCOMPARE(QPoint(entry.Planes, entry.BitCount), planesAndBitCount);
    // Both pairs of accessors read the same two stored words, so 0x80ff must come back as 33023
    // from Planes and from HotSpotX alike, not as a negative number.
    QCOMPARE(QPoint(entry.HotSpotX(), entry.HotSpotY()), planesAndBitCount);
    QCOMPARE(entry.ByteCount, raw.byteCount);
    QCOMPARE(entry.Offset, raw.offset);
}

void tst_IconDirectory::entryImage_data()
{
    QTest::addColumn<quint32>("offset");
    QTest::addColumn<quint32>("byteCount");
    QTest::addColumn<bool>("within");
    // The file below is 100 bytes long.
    QTest::newRow("ends at the file's end") << 60u << 40u << true;
    QTest::newRow("one byte past the end") << 61u << 40u << false;
    // An offset equal to the file's length is allowed when nothing is to be read there; one more,
    // as in the next row, is not.
    QTest::newRow("empty, at the end") << 100u << 0u << true;
    QTest::newRow("empty, past the end") << 101u << 0u << false;
    // In 32 bits 0xffffffff + 2 is 1, which would look like an end well inside the file.
    QTest::newRow("sum wraps in 32 bits") << 0xffffffffu << 2u << false;
    QTest::newRow("count alone past the end") << 0u << 0xffffffffu << false;
}

void tst_IconDirectory::entryImage()
{
    QFETCH(quint32, offset);
    QFETCH(quint32, byteCount);
    QFETCH(bool, within);
    QByteArray file = header(0, 1, 1) + entryBytes({.byteCount = byteCount, .offset = offset});
    // The directory takes the first 22 bytes, and the filler brings the file to exactly 100, the
    // length the rows reckon with.
    for (int i = file.size(); i < 100; ++i)
        file.append(char(i));
    const std::optional<TIconDirectory> directory = ReadIconDirectory(file);
    QVERIFY(directory);
    const std::optional<std::span<const char>> image = EntryImage(file, directory->Entries.front());
    QCOMPARE(image.has_value(), within);
    if (within) {
        QCOMPARE(image->size(), std::size_t(byteCount));
        // Compares addresses, not contents: the image has to be a view into the file's own bytes,
        // so it is valid only as long as they are. constData() does not detach, which keeps the
        // address comparable.
        QCOMPARE(image->data(), file.constData() + offset);
    }
}

using SizeList = QList<QSize>;

void tst_IconDirectory::chosenEntry_data()
{
    QTest::addColumn<SizeList>("listed");
    QTest::addColumn<QSize>("asked");
    // The position in the listed sizes, counted from 0.
    QTest::addColumn<int>("chosen");

    const SizeList program {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};
    QTest::newRow("a listed size") << program << QSize(32, 32) << 2;
    // 32 does not cover 40, and 48 at position 3 is the smallest that does.
    QTest::newRow("between two: the larger") << program << QSize(40, 40) << 3;
    QTest::newRow("smaller than all: the smallest") << program << QSize(8, 8) << 0;
    QTest::newRow("larger than all: the largest") << program << QSize(512, 512) << 4;
    QTest::newRow("the largest listed last")
        << SizeList {{256, 256}, {16, 16}} << QSize(300, 300) << 0;
    // 64 x 16 is wide enough but lower than 20. Both images have an area of 1024, so comparing
    // areas without checking each side would wrongly settle on the first.
    QTest::newRow("covering in one side only does not cover")
        << SizeList {{64, 16}, {32, 32}} << QSize(32, 20) << 1;
    QTest::newRow("equal areas: the first listed")
        << SizeList {{32, 32}, {32, 32}} << QSize(16, 16) << 0;
    QTest::newRow("one image") << SizeList {{48, 48}} << QSize(16, 16) << 0;
    // The result is 0 here too, which is no valid position in an empty list, so a caller has to
    // rule out an empty directory before indexing.
    QTest::newRow("none") << SizeList {} << QSize(16, 16) << 0;
}

void tst_IconDirectory::chosenEntry()
{
    QFETCH(SizeList, listed);
    QFETCH(QSize, asked);
    QFETCH(int, chosen);

    std::vector<TIconDirectoryEntry> entries;
    for (const QSize size : listed)
        entries.push_back({.Width = size.width(), .Height = size.height()});
    QCOMPARE(ChooseIconEntry(entries, asked.width(), asked.height()), std::size_t(chosen));
}

// No application object is created; the tests work on bytes and plain values and need none.
QTEST_APPLESS_MAIN(tst_IconDirectory)
#include "tst_icondirectory.moc"
