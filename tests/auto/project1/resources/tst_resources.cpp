// Checks the committed application icon and manifest as Windows and Qt will read them.

#include "vcl/IconDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

namespace {

// Every size check in these tests builds on this count, and the rows of addIconImageRows() must
// cover the indexes 0 to 4.
constexpr int iconImageCount = 5;
constexpr int dibHeaderSize = 40;
constexpr quint32 biRgb = 0;
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QString asmV1 = QStringLiteral("urn:schemas-microsoft-com:asm.v1");
const QString asmV3 = QStringLiteral("urn:schemas-microsoft-com:asm.v3");

// A file that cannot be opened reads as an empty array, just like an empty file, so callers have
// to check the size or the parse error before they use the bytes.
QByteArray readResource(const QString &relativePath)
{
    QFile file(QStringLiteral(PROJECT1_RESOURCES_DIR "/") + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readIconFile()
{
    return readResource(QStringLiteral("icon/MAINICON.ico"));
}

// Callers check the bounds first.
int le16(const QByteArray &data, qsizetype offset)
{
    // The bytes are read through a char pointer, so the offset need not be aligned. The unsigned
    // 16-bit value widens to int and never turns negative: the bytes 20 00 give 32.
    return qFromLittleEndian<quint16>(data.constData() + offset);
}
quint32 le32(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}
quint32 be32(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

std::optional<Vcl::TIconDirectory> readIconDirectory(const QByteArray &ico)
{
    return Vcl::ReadIconDirectory(ico);
}

// The first byte an image may occupy. With the ICO format's 6-byte header and 16-byte entries this
// is 6 + 5 * 16 = 86.
constexpr qsizetype iconDirectoryEnd()
{
    return Vcl::IconDirectoryHeaderSize + iconImageCount * Vcl::IconDirectoryEntrySize;
}

// The rows shared by the per-image tests: directory index, edge length, stored as PNG.
void addIconImageRows()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("png");
    // The index is the position in the icon's directory, so these rows must keep the order in
    // which the file lists its images.
    QTest::newRow("256 x 256, PNG") << 0 << 256 << true;
    QTest::newRow("48 x 48, DIB") << 1 << 48 << false;
    QTest::newRow("32 x 32, DIB") << 2 << 32 << false;
    QTest::newRow("24 x 24, DIB") << 3 << 24 << false;
    QTest::newRow("16 x 16, DIB") << 4 << 16 << false;
}

QImage themeIcon(int size)
{
    // Both %1 markers take the same number, so 48 gives icon/hicolor/48x48/apps/project1.png. A
    // missing or unreadable picture comes back as a null image of size 0 x 0, which the caller's
    // size comparison catches.
    const QString path = QStringLiteral("icon/hicolor/%1x%1/apps/project1.png").arg(size);
    return QImage::fromData(readResource(path), "PNG");
}

// Compared premultiplied, where rounding differences of translucent pixels stay within one.
int largestChannelDifference(const QImage &first, const QImage &second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    // The loops run over the first image's size only, so the caller must have made sure that both
    // images are equally large.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int shift : {0, 8, 16, 24}) {
                // QRgb is unsigned, so both channels become int before the subtraction; otherwise
                // 3 - 5 would wrap to a huge value instead of giving -2.
                const int difference = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
                largest = std::max(largest, std::abs(difference));
            }
        }
    }
    return largest;
}

// The path is made of local names without prefixes, which is why the namespace is kept beside it.
struct XmlElement {
    QString path;
    QString namespaceUri;
    QXmlStreamAttributes attributes;
};

// After an error the elements read up to that point are still here, so a test that relies on the
// whole document checks that error is empty first.
struct ParsedXml {
    QList<XmlElement> elements;
    QString version;
    QString encoding;
    bool standalone = false;
    QString error;
};

// Every element with its slash-separated path from the root, in document order.
ParsedXml parseXml(const QByteArray &xml)
{
    ParsedXml parsed;
    QXmlStreamReader reader(xml);
    // A stack of the open elements' names. Inside assembly/dependency it holds two names, and each
    // end tag takes one off, so that a sibling gets its own path and not one below its
    // predecessor.
    QStringList path;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            parsed.version = reader.documentVersion().toString();
            parsed.encoding = reader.documentEncoding().toString();
            parsed.standalone = reader.isStandaloneDocument();
            break;
        case QXmlStreamReader::StartElement:
            // The reader's string views are good only until the next readNext(), hence the copies
            // made with toString().
            path.append(reader.name().toString());
            parsed.elements.append(
                {path.join(u'/'), reader.namespaceUri().toString(), reader.attributes()});
            break;
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        default:
            break;
        }
    }
    // atEnd() also turns true on an error, so malformed XML leaves the loop and is told apart only
    // here. Empty input, as from a missing file, ends as an error too.
    if (reader.hasError())
        parsed.error = reader.errorString();
    return parsed;
}

// Returns every match and not just the first, so that a test can insist on exactly one. The path
// must match in full; an element below it does not count.
QList<XmlElement> elementsAt(const ParsedXml &parsed, const QString &path)
{
    QList<XmlElement> found;
    for (const XmlElement &element : parsed.elements) {
        if (element.path == path)
            found.append(element);
    }
    return found;
}

// The manifest has two assemblyIdentity elements, the program's own and that of the library it
// depends on; only the full path tells them apart.
const QString ownIdentityPath = QStringLiteral("assembly/assemblyIdentity");
const QString commonControlsPath
    = QStringLiteral("assembly/dependency/dependentAssembly/assemblyIdentity");
const QString executionLevelPath
    = QStringLiteral("assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel");

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Each test reads its file anew, so none depends on another having run.
class tst_Resources : public QObject {
    Q_OBJECT

private slots:
    void iconDirectory();
    void iconImagesAreDisjoint();
    void iconImageStorage_data() { addIconImageRows(); }
    void iconImageStorage();
    void qtReadsIconImage_data() { addIconImageRows(); }
    void qtReadsIconImage();
    void manifestDeclaration();
    void manifestElement_data();
    void manifestElement();
    void manifestOwnIdentity();
};

void tst_Resources::iconDirectory()
{
    const QByteArray ico = readIconFile();
    // This comes first because a missing file arrives as an empty array.
    QVERIFY2(ico.size() >= iconDirectoryEnd(), "icon file missing or shorter than its directory");
    const std::optional<Vcl::TIconDirectory> directory = readIconDirectory(ico);
    QVERIFY2(directory, "no directory: its reserved word is not 0 or its type is unknown");
    QCOMPARE(directory->Type, Vcl::TIconDirectoryType::Icon); // an icon, not a cursor
    QCOMPARE(directory->Entries.size(), std::size_t(iconImageCount));
}

// Sorts the images' byte ranges by offset and walks them once, each having to begin at or after
// the end of the one before. Gaps are allowed.
void tst_Resources::iconImagesAreDisjoint()
{
    const QByteArray ico = readIconFile();
    QVERIFY(ico.size() >= iconDirectoryEnd());
    const std::optional<Vcl::TIconDirectory> directory = readIconDirectory(ico);
    QVERIFY(directory);
    // Ends are computed in 64 bits, because two 32-bit values may wrap: 4294967290 + 10 would
    // become 4 and seem to lie within the file.
    QList<std::pair<quint64, quint64>> ranges;
    for (const Vcl::TIconDirectoryEntry &entry : directory->Entries)
        ranges.append({entry.Offset, quint64(entry.Offset) + entry.ByteCount});
    std::sort(ranges.begin(), ranges.end());
    // Starting at the directory's end makes an image that reaches back into the directory fail
    // like any other overlap.
    quint64 previousEnd = iconDirectoryEnd();
    for (const auto &[begin, end] : ranges) {
        QVERIFY2(begin >= previousEnd, "an image overlaps the directory or another image");
        previousEnd = end;
    }
    // The ranges are sorted and disjoint by now, so the last end is also the largest and one
    // comparison covers them all.
    QVERIFY2(previousEnd <= quint64(ico.size()), "an image reaches past the end of the file");
}

// Checks one directory entry and then the image it points to, since both state the size and depth
// and must agree. PNG images return early; the rest is for DIBs.
void tst_Resources::iconImageStorage()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(bool, png);

    const QByteArray ico = readIconFile();
    QVERIFY(ico.size() >= iconDirectoryEnd());
    const std::optional<Vcl::TIconDirectory> directory = readIconDirectory(ico);
    QVERIFY(directory && std::size_t(index) < directory->Entries.size());
    const Vcl::TIconDirectoryEntry &entry = directory->Entries[index];
    QCOMPARE(entry.Width, size); // the reader reads a stored 0 as 256
    QCOMPARE(entry.Height, size);
    QCOMPARE(entry.ColourCount, 0);
    QCOMPARE(entry.Reserved, 0);
    QCOMPARE(entry.Planes, 1);
    QCOMPARE(entry.BitCount, 32);
    QVERIFY(entry.Offset >= iconDirectoryEnd());
    // mid() below silently shortens a range that passes the end of the data, so the range is
    // checked beforehand.
    QVERIFY(quint64(entry.Offset) + entry.ByteCount <= quint64(ico.size()));
    const QByteArray image = ico.mid(entry.Offset, entry.ByteCount);

    if (png) {
        QVERIFY(image.startsWith(pngSignature));
        // The first chunk follows the 8-byte signature. A chunk is a 4-byte length, a 4-byte type,
        // the data and a 4-byte checksum, so the data of IHDR starts at ihdr + 8 with the width,
        // then the height.
        constexpr qsizetype ihdr = 8;
        QVERIFY(image.size() >= ihdr + 8 + 13);
        QCOMPARE(be32(image, ihdr), 13u);
        QCOMPARE(image.mid(ihdr + 4, 4), QByteArray("IHDR"));
        QCOMPARE(be32(image, ihdr + 8), quint32(size));
        QCOMPARE(be32(image, ihdr + 12), quint32(size));
        QCOMPARE(int(image.at(ihdr + 16)), 8); // bits per channel
        QCOMPARE(int(image.at(ihdr + 17)), 6); // RGBA
        // The entry's byte count must end exactly with the IEND chunk.
        qsizetype chunk = ihdr;
        QByteArray type;
        while (type != "IEND") {
            // Twelve bytes is the size of a chunk without data. They must be there before the
            // length can be read.
            QVERIFY2(chunk + 12 <= image.size(), "PNG chunks run past the entry's byte count");
            // The length may be any 32-bit value, so the sum is made in 64 bits. Each pass moves
            // on by at least 12 bytes, so the loop ends at IEND or at a failed check.
            const quint64 chunkEnd = quint64(chunk) + 12 + be32(image, chunk);
            QVERIFY2(chunkEnd <= quint64(image.size()), "PNG chunk runs past the entry");
            type = image.mid(chunk + 4, 4);
            chunk = qsizetype(chunkEnd);
        }
        QCOMPARE(chunk, image.size());
        return;
    }

    QVERIFY(image.size() >= dibHeaderSize);
    QCOMPARE(le32(image, 0), quint32(dibHeaderSize));
    QCOMPARE(qint32(le32(image, 4)), size);
    // The header counts both bitmaps, so the 48 x 48 image states a height of 96.
    QCOMPARE(qint32(le32(image, 8)), 2 * size); // colour rows and mask rows
    QCOMPARE(le16(image, 12), 1);
    QCOMPARE(le16(image, 14), 32);
    // Uncompressed 32-bit pixels need no palette or channel masks, so the colour rows start right
    // after the header.
    QCOMPARE(le32(image, 16), biRgb);
    const qsizetype colourBytes = qsizetype(size) * size * 4;
    // The mask has one bit per pixel, with rows padded to 4 bytes: 48 pixels give 79 / 32 = 2
    // words, or 8 bytes, and 24 pixels give 4 bytes.
    const qsizetype maskStride = (size + 31) / 32 * 4;
    // For 48 x 48 this is 40 + 9216 + 384 = 9640 bytes.
    QCOMPARE(image.size(), dibHeaderSize + colourBytes + maskStride * size);

    for (int row = 0; row < size; ++row) {
        for (int x = 0; x < size; ++x) {
            // Alpha is the fourth byte of each pixel. Colour and mask rows are stored in the same
            // order, so the same row number serves both. The quint8 cast keeps an alpha of 200
            // from reading as -56 where char is signed.
            const int alpha = quint8(image.at(dibHeaderSize + (qsizetype(row) * size + x) * 4 + 3));
            const quint8 maskByte
                = quint8(image.at(dibHeaderSize + colourBytes + row * maskStride + x / 8));
            // The leftmost pixel is the highest bit: x = 10 is in byte 1 under 0x80 >> 2 = 0x20.
            const bool masked = maskByte & (0x80 >> (x % 8));
            // The mask bit must be set exactly where alpha is 0; even an alpha of 1 needs it
            // clear.
            if (masked != (alpha == 0)) {
                const QString where
                    = QStringLiteral("mask bit disagrees with alpha %1 at x %2, stored row %3")
                          .arg(alpha)
                          .arg(x)
                          .arg(row);
                QFAIL(qPrintable(where));
            }
        }
    }
}

void tst_Resources::qtReadsIconImage()
{
    QFETCH(int, index);
    QFETCH(int, size);

    // The buffer works on this array without copying it, so the array has to outlive both the
    // buffer and the reader.
    QByteArray ico = readIconFile();
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ico");
    QCOMPARE(reader.imageCount(), iconImageCount);
    QVERIFY(reader.jumpToImage(index));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());

    // The theme icon of the same size is the same picture; a channel swap or an upside-down
    // DIB shows up here. Qt's ico reader passes the pixels through premultiplied alpha, which
    // may round a channel of a translucent pixel by one.
    const QImage theme = themeIcon(size);
    // Also guards the pixel comparison, which assumes equal sizes.
    QCOMPARE(theme.size(), QSize(size, size));
    const int difference = largestChannelDifference(image, theme);
    QVERIFY2(
        difference <= 1, qPrintable(QStringLiteral("a channel differs by %1").arg(difference)));
}

void tst_Resources::manifestDeclaration()
{
    const ParsedXml manifest = parseXml(readResource(QStringLiteral("windows/Project1.manifest")));
    QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
    QCOMPARE(manifest.version, QStringLiteral("1.0"));
    // Encoding names ignore case, so utf-8 passes as well.
    QCOMPARE(manifest.encoding.toUpper(), QStringLiteral("UTF-8"));
    QVERIFY(manifest.standalone);
    QVERIFY(!manifest.elements.isEmpty());
    QCOMPARE(manifest.elements.first().path, QStringLiteral("assembly"));
}

// An empty attribute means that the row checks only the element's presence, uniqueness and
// namespace.
void tst_Resources::manifestElement_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namespaceUri");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");

    QTest::newRow("root") << "assembly" << asmV1 << "manifestVersion"
                          << "1.0";
    QTest::newRow("own identity type") << ownIdentityPath << asmV1 << "type"
                                       << "win32";
    QTest::newRow("own identity architecture")
        << ownIdentityPath << asmV1 << "processorArchitecture"
        << "*";

    QTest::newRow("one dependency") << "assembly/dependency" << asmV1 << ""
                                    << "";
    const QList<std::pair<QString, QString>> commonControls = {
        {"type", "win32"},
        {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"},
        {"language", "*"},
        {"processorArchitecture", "*"},
        {"publicKeyToken", "6595b64144ccf1df"},
    };
    for (const auto &[attribute, value] : commonControls) {
        QTest::addRow("common controls %s", qPrintable(attribute))
            << commonControlsPath << asmV1 << attribute << value;
    }

    QTest::newRow("trust info namespace") << "assembly/trustInfo" << asmV3 << ""
                                          << "";
    // The elements under trustInfo belong to the v3 namespace, while the others checked here are
    // in v1.
    QTest::newRow("execution level") << executionLevelPath << asmV3 << "level"
                                     << "asInvoker";
    QTest::newRow("no UI access") << executionLevelPath << asmV3 << "uiAccess"
                                  << "false";
}

void tst_Resources::manifestElement()
{
    QFETCH(QString, path);
    QFETCH(QString, namespaceUri);
    QFETCH(QString, attribute);
    QFETCH(QString, value);

    const ParsedXml manifest = parseXml(readResource(QStringLiteral("windows/Project1.manifest")));
    QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
    const QList<XmlElement> found = elementsAt(manifest, path);
    // Applies to every row, so a second dependency element would fail the test, and first() below
    // always has an element.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().namespaceUri, namespaceUri);
    if (!attribute.isEmpty()) {
        // value() gives an empty string for an absent attribute, so presence is checked separately
        // to give a clearer failure.
        QVERIFY2(found.first().attributes.hasAttribute(attribute), qPrintable(attribute));
        QCOMPARE(found.first().attributes.value(attribute).toString(), value);
    }
}

void tst_Resources::manifestOwnIdentity()
{
    const ParsedXml manifest = parseXml(readResource(QStringLiteral("windows/Project1.manifest")));
    const QList<XmlElement> found = elementsAt(manifest, ownIdentityPath);
    // An unreadable manifest yields no elements and stops here, before first() is used.
    QCOMPARE(found.size(), 1);
    QVERIFY(!found.first().attributes.value(QStringLiteral("name")).isEmpty());
    // Windows refuses to start a program whose assembly version is not four 16-bit numbers.
    const QStringList parts
        = found.first().attributes.value(QStringLiteral("version")).toString().split(u'.');
    QCOMPARE(parts.size(), 4);
    for (const QString &part : parts) {
        bool isNumber = false;
        const uint number = part.toUInt(&isNumber);
        // Both conditions are needed, since a failed conversion returns 0. 65535 passes; 65536 and
        // the empty last part of "1.2.3." fail.
        QVERIFY2(isNumber && number <= 0xFFFF, qPrintable(part));
    }
}

// Runs without a GUI application object, which QImage and QImageReader do not need.
QTEST_GUILESS_MAIN(tst_Resources)
#include "tst_resources.moc"
