#include "vcl/CursorFile.h"

#include "vcl/IconDirectory.h"

#include <QFile>
#include <QPixmap>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <tuple>

#ifdef Q_OS_UNIX
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Vcl {
namespace {

// Qt offers no query for the platform's cursor size; 32 is what Windows uses for programs that
// are not scaled for the screen's resolution, like this one.
constexpr int ScreenCursorSize = 32;

constexpr qsizetype InfoHeaderSize = 40;
constexpr qsizetype PngChunkOverhead = 12; // length, type and CRC
constexpr qsizetype PngHeaderDataSize = 13;
constexpr quint32 UncompressedRgb = 0;
constexpr QByteArrayView PngSignature("\x89PNG\r\n\x1a\n", 8);

quint16 U16At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}
quint32 U32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}
qint32 I32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.data() + at);
}
quint32 U32BigEndianAt(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

template <typename T> void AppendLittleEndian(QByteArray &out, T value)
{
    const T stored = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&stored), sizeof stored);
}

// --- The directory -------------------------------------------------------------------------------

std::span<const char> Span(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

QSize EntrySize(const TIconDirectoryEntry &entry)
{
    return {entry.Width, entry.Height};
}

std::optional<QByteArrayView> ImageBytes(QByteArrayView file, const TIconDirectoryEntry &entry)
{
    const std::optional<std::span<const char>> image = EntryImage(Span(file), entry);
    if (!image)
        return std::nullopt;
    return QByteArrayView(image->data(), qsizetype(image->size()));
}

// --- DIB images ----------------------------------------------------------------------------------

// The parts of a validated DIB, each within its bytes.
struct DibLayout {
    QSize size;
    int bitCount = 0;
    QByteArrayView palette; // as stored: possibly shorter than the full palette
    QByteArrayView colourBitmap;
    QByteArrayView andMask;
};

qsizetype RowBytes(int width, int bitCount)
{
    return (qsizetype(width) * bitCount + 31) / 32 * 4;
}

bool IsSupportedBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

qsizetype FullPaletteEntries(int bitCount)
{
    return bitCount <= 8 ? qsizetype(1) << bitCount : 0;
}

// Only the plain BITMAPINFOHEADER layout is accepted; in particular a bit count of 0 would make
// Qt take the entry's bit count, which in a cursor is the hot spot's y.
std::optional<DibLayout> ReadDibLayout(QByteArrayView dib, QSize size)
{
    if (dib.size() < InfoHeaderSize || U32At(dib, 0) != InfoHeaderSize)
        return std::nullopt;
    const int bitCount = U16At(dib, 14);
    const bool plainBitmap = I32At(dib, 4) == size.width() && I32At(dib, 8) == 2 * size.height()
        && U16At(dib, 12) == 1 && U32At(dib, 16) == UncompressedRgb;
    if (!plainBitmap || !IsSupportedBitCount(bitCount))
        return std::nullopt;
    // Above 8 bits a colour table is only an optional hint; we do not accept one.
    const quint32 coloursUsed = U32At(dib, 32);
    if (coloursUsed > quint32(FullPaletteEntries(bitCount)))
        return std::nullopt;
    const qsizetype paletteBytes = 4 * (coloursUsed ? coloursUsed : FullPaletteEntries(bitCount));
    const qsizetype colourBytes = RowBytes(size.width(), bitCount) * size.height();
    const qsizetype maskBytes = RowBytes(size.width(), 1) * size.height();
    if (InfoHeaderSize + paletteBytes + colourBytes + maskBytes > dib.size())
        return std::nullopt;
    const QByteArrayView bitmaps = dib.sliced(InfoHeaderSize + paletteBytes);
    return DibLayout {size, bitCount, dib.sliced(InfoHeaderSize, paletteBytes),
        bitmaps.first(colourBytes), bitmaps.sliced(colourBytes, maskBytes)};
}

// 32-bit cursors from before alpha channels have alpha 0 throughout; Windows then lets the AND
// mask alone decide, as for 24 bits.
bool HasAlphaChannel(const DibLayout &layout)
{
    if (layout.bitCount != 32)
        return false;
    for (qsizetype i = 3; i < layout.colourBitmap.size(); i += 4) {
        if (layout.colourBitmap[i] != 0)
            return true;
    }
    return false;
}

QByteArray WithOpaqueAlpha(QByteArrayView bgra)
{
    QByteArray opaque = bgra.toByteArray();
    for (qsizetype i = 3; i < opaque.size(); i += 4)
        opaque[i] = char(0xff);
    return opaque;
}

void AppendInfoHeader(QByteArray &icon, const DibLayout &layout)
{
    AppendLittleEndian<quint32>(icon, InfoHeaderSize);
    AppendLittleEndian<qint32>(icon, layout.size.width());
    AppendLittleEndian<qint32>(icon, 2 * layout.size.height());
    AppendLittleEndian<quint16>(icon, 1); // planes
    AppendLittleEndian<quint16>(icon, layout.bitCount);
    AppendLittleEndian<quint32>(icon, UncompressedRgb);
    // Image size, resolution, colours used (0: a full palette follows) and colours important.
    icon.append(5 * sizeof(quint32), '\0');
}

// An icon file with the one validated image, for Qt's ico reader. The palette is padded to its
// full length so that every pixel value has a colour.
QByteArray SingleImageIcon(const DibLayout &layout, QByteArrayView colourBitmap)
{
    const qsizetype paletteBytes = 4 * FullPaletteEntries(layout.bitCount);
    const qsizetype imageSize
        = InfoHeaderSize + paletteBytes + colourBitmap.size() + layout.andMask.size();
    QByteArray icon;
    constexpr qsizetype directorySize = IconDirectoryHeaderSize + IconDirectoryEntrySize;
    icon.reserve(directorySize + imageSize);
    AppendLittleEndian<quint16>(icon, 0);
    AppendLittleEndian<quint16>(icon, quint16(TIconDirectoryType::Icon));
    AppendLittleEndian<quint16>(icon, 1);
    icon.append(char(layout.size.width() % MaxIconSide));
    icon.append(char(layout.size.height() % MaxIconSide));
    icon.append(2, '\0'); // colour count and reserved
    AppendLittleEndian<quint16>(icon, 1); // planes
    AppendLittleEndian<quint16>(icon, layout.bitCount);
    AppendLittleEndian<quint32>(icon, quint32(imageSize));
    AppendLittleEndian<quint32>(icon, quint32(directorySize));
    AppendInfoHeader(icon, layout);
    icon.append(layout.palette);
    icon.append(paletteBytes - layout.palette.size(), '\0');
    icon.append(colourBitmap);
    icon.append(layout.andMask);
    return icon;
}

QImage AndMaskImage(const DibLayout &layout)
{
    QImage mask(layout.size, QImage::Format_Mono);
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // bit set: transparent
    const qsizetype stride = RowBytes(layout.size.width(), 1);
    const int height = layout.size.height();
    for (int row = 0; row < height; ++row)
        std::memcpy(mask.scanLine(height - 1 - row), layout.andMask.data() + row * stride, stride);
    return mask;
}

// Qt's ico reader applies the AND mask below 24 bits only; above, we apply it where the image has
// no alpha channel of its own.
QImage DecodeDib(QByteArrayView dib, QSize size)
{
    const std::optional<DibLayout> layout = ReadDibLayout(dib, size);
    if (!layout)
        return {};
    const bool masksTrueColour = layout->bitCount >= 24 && !HasAlphaChannel(*layout);
    const QByteArray colourBitmap = layout->bitCount == 32 && masksTrueColour
        ? WithOpaqueAlpha(layout->colourBitmap)
        : layout->colourBitmap.toByteArray();
    QImage image = QImage::fromData(SingleImageIcon(*layout, colourBitmap), "ico");
    if (masksTrueColour && image.size() == size)
        image.setAlphaChannel(AndMaskImage(*layout));
    return image;
}

// --- PNG images ----------------------------------------------------------------------------------

// The header's data, which must be the first chunk; empty when it is not there.
QByteArrayView PngHeaderData(QByteArrayView png)
{
    const qsizetype header = PngSignature.size();
    if (png.size() < header + PngChunkOverhead + PngHeaderDataSize
        || U32BigEndianAt(png, header) != PngHeaderDataSize
        || png.sliced(header + 4, 4) != QByteArrayView("IHDR"))
        return {};
    return png.sliced(header + 8, PngHeaderDataSize);
}

bool HasPngHeaderOfSize(QByteArrayView png, QSize size)
{
    const QByteArrayView header = PngHeaderData(png);
    return !header.isEmpty() && U32BigEndianAt(header, 0) == quint32(size.width())
        && U32BigEndianAt(header, 4) == quint32(size.height());
}

// Bits per pixel as the header states them, at most 32; 0 without a header.
int PngColourDepth(QByteArrayView png)
{
    const QByteArrayView header = PngHeaderData(png);
    if (header.isEmpty())
        return 0;
    const int bitDepth = quint8(header[8]);
    int channels = 0;
    switch (quint8(header[9])) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    }
    return std::min(channels * bitDepth, 32);
}

quint32 Crc32(QByteArrayView bytes)
{
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

bool IsCriticalChunk(QByteArrayView type)
{
    return (type[0] & 0x20) == 0;
}

// The PNG without its ancillary chunks other than transparency. libpng inflates text and colour
// profiles into buffers of their own, megabytes from a few bytes; a cursor needs none of them.
// Empty unless the chunks up to IEND lie within the data, image data comes before IEND and the
// kept chunks are intact: libpng would report those faults on stderr.
QByteArray EssentialPngChunks(QByteArrayView png)
{
    QByteArray kept;
    kept.reserve(png.size());
    kept.append(PngSignature);
    qsizetype at = PngSignature.size();
    bool hasImageData = false;
    while (png.size() - at >= PngChunkOverhead) {
        const quint32 length = U32BigEndianAt(png, at);
        if (length > quint64(png.size() - at - PngChunkOverhead))
            return {};
        const QByteArrayView chunk = png.sliced(at, PngChunkOverhead + length);
        const QByteArrayView type = chunk.sliced(4, 4);
        const bool needed = IsCriticalChunk(type) || type == QByteArrayView("tRNS");
        if (needed && Crc32(chunk.sliced(4, 4 + length)) != U32BigEndianAt(chunk, 8 + length))
            return {};
        if (needed)
            kept.append(chunk);
        hasImageData = hasImageData || type == QByteArrayView("IDAT");
        if (type == QByteArrayView("IEND"))
            return hasImageData ? kept : QByteArray();
        at += chunk.size();
    }
    return {};
}

QImage DecodePng(QByteArrayView png, QSize size)
{
    if (!HasPngHeaderOfSize(png, size))
        return {};
    const QByteArray chunks = EssentialPngChunks(png);
    if (chunks.isEmpty())
        return {};
    return QImage::fromData(chunks, "png");
}

// --- The choice of entry ------------------------------------------------------------------------

// The colour depth of an entry's image as its header states it; 0 when the image lies outside the
// file or its header is not one we decode, so that any readable image of the same size wins.
int ColourDepth(QByteArrayView file, const TIconDirectoryEntry &entry)
{
    const std::optional<QByteArrayView> image = ImageBytes(file, entry);
    if (!image)
        return 0;
    if (image->startsWith(PngSignature))
        return PngColourDepth(*image);
    if (image->size() < InfoHeaderSize)
        return 0;
    const int bitCount = U16At(*image, 14);
    return IsSupportedBitCount(bitCount) ? bitCount : 0;
}

// Lower is better. An image fits when neither side is larger than the requested size; the largest
// fitting image wins, and when none fits the smallest. Sizes compare by area, so that images of
// equal area count as the same size; among those the deepest colour wins.
std::tuple<bool, int, int> FitRank(QSize size, int depth, int preferredSize)
{
    const bool fits = size.width() <= preferredSize && size.height() <= preferredSize;
    const int area = size.width() * size.height();
    return {!fits, fits ? -area : area, -depth};
}

// Of equally good entries the first listed.
std::optional<TIconDirectoryEntry> ChooseEntry(QByteArrayView file, int preferredSize)
{
    const std::optional<TIconDirectory> directory = ReadIconDirectory(Span(file));
    if (!directory || directory->Type != TIconDirectoryType::Cursor)
        return std::nullopt;
    std::optional<TIconDirectoryEntry> best;
    std::tuple<bool, int, int> bestRank;
    for (const TIconDirectoryEntry &entry : directory->Entries) {
        const auto rank = FitRank(EntrySize(entry), ColourDepth(file, entry), preferredSize);
        if (!best || rank < bestRank) {
            best = entry;
            bestRank = rank;
        }
    }
    return best;
}

QPoint ClampedInto(QPoint point, QSize size)
{
    return {std::min(point.x(), size.width() - 1), std::min(point.y(), size.height() - 1)};
}

#ifdef Q_OS_UNIX
// Up to expectedSize bytes; fewer if the file has shrunk since it was measured.
std::optional<QByteArray> ReadUpTo(int fd, qsizetype expectedSize)
{
    QByteArray bytes(expectedSize, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < expectedSize) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(expectedSize - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}
#endif

} // namespace

#ifdef Q_OS_UNIX
// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked on the
// opened descriptor, so the file cannot be swapped between the check and the read.
std::optional<QByteArray> ReadCursorFile(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxCursorFileSize)
        return std::nullopt;
    return ReadUpTo(fd, qsizetype(info.st_size));
}
#else
std::optional<QByteArray> ReadCursorFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > MaxCursorFileSize)
        return std::nullopt;
    const QByteArray bytes = file.read(file.size());
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
#endif

std::optional<DecodedCursor> DecodeCursor(QByteArrayView bytes, int preferredSize)
{
    const std::optional<TIconDirectoryEntry> entry = ChooseEntry(bytes, preferredSize);
    if (!entry)
        return std::nullopt;
    const std::optional<QByteArrayView> data = ImageBytes(bytes, *entry);
    if (!data)
        return std::nullopt;
    const QSize size = EntrySize(*entry);
    const QImage image
        = data->startsWith(PngSignature) ? DecodePng(*data, size) : DecodeDib(*data, size);
    // Our checks already pin the size; this keeps the promise whatever Qt's readers make of it.
    if (image.size() != size)
        return std::nullopt;
    const QPoint hotSpot(entry->HotSpotX(), entry->HotSpotY());
    return DecodedCursor {image, ClampedInto(hotSpot, image.size())};
}

std::optional<QCursor> LoadCursorFromFile(const QString &fileName)
{
    const std::optional<QByteArray> bytes = ReadCursorFile(fileName);
    if (!bytes)
        return std::nullopt;
    const std::optional<DecodedCursor> cursor = DecodeCursor(*bytes, ScreenCursorSize);
    if (!cursor)
        return std::nullopt;
    return QCursor(QPixmap::fromImage(cursor->image), cursor->hotSpot.x(), cursor->hotSpot.y());
}

} // namespace Vcl
