#include "CursorFile.h"

#include "IconDirectory.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <string>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Vcl {
namespace {

using Bytes = std::span<const char>;

constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t PngChunkOverhead = 12; // length, type and CRC
constexpr std::size_t PngHeaderDataSize = 13;
constexpr std::uint32_t UncompressedRgb = 0;
constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t ByteAt(Bytes bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}
int U16At(Bytes bytes, std::size_t at)
{
    return int(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
}
std::uint32_t U32At(Bytes bytes, std::size_t at)
{
    return std::uint32_t(U16At(bytes, at)) | std::uint32_t(U16At(bytes, at + 2)) << 16;
}
std::int32_t I32At(Bytes bytes, std::size_t at)
{
    return std::int32_t(U32At(bytes, at));
}
std::uint32_t U32BigEndianAt(Bytes bytes, std::size_t at)
{
    return ByteAt(bytes, at) << 24 | ByteAt(bytes, at + 1) << 16 | ByteAt(bytes, at + 2) << 8
        | ByteAt(bytes, at + 3);
}

std::string_view View(Bytes bytes)
{
    return {bytes.data(), bytes.size()};
}

bool StartsWith(Bytes bytes, std::string_view prefix)
{
    return View(bytes).starts_with(prefix);
}

// --- DIB images ----------------------------------------------------------------------------------

// The parts of a validated DIB, each within its bytes.
struct DibLayout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    Bytes palette; // as stored: possibly shorter than the full palette
    Bytes colourBitmap;
    Bytes andMask;
};

std::size_t RowBytes(int width, int bitCount)
{
    return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
}

bool IsSupportedBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

std::size_t FullPaletteEntries(int bitCount)
{
    return bitCount <= 8 ? std::size_t(1) << bitCount : 0;
}

// Only the plain BITMAPINFOHEADER layout is accepted; in particular a bit count of 0, which some
// readers replace with the entry's bit count, in a cursor the hot spot's y.
std::optional<DibLayout> ReadDibLayout(Bytes dib, int width, int height)
{
    if (dib.size() < InfoHeaderSize || U32At(dib, 0) != InfoHeaderSize)
        return std::nullopt;
    const int bitCount = U16At(dib, 14);
    const bool plainBitmap = I32At(dib, 4) == width && I32At(dib, 8) == 2 * height
        && U16At(dib, 12) == 1 && U32At(dib, 16) == UncompressedRgb;
    if (!plainBitmap || !IsSupportedBitCount(bitCount))
        return std::nullopt;
    // Above 8 bits a colour table is only an optional hint; we do not accept one.
    const std::uint32_t coloursUsed = U32At(dib, 32);
    if (coloursUsed > FullPaletteEntries(bitCount))
        return std::nullopt;
    const std::size_t paletteBytes = 4 * (coloursUsed ? coloursUsed : FullPaletteEntries(bitCount));
    const std::size_t colourBytes = RowBytes(width, bitCount) * std::size_t(height);
    const std::size_t maskBytes = RowBytes(width, 1) * std::size_t(height);
    if (InfoHeaderSize + paletteBytes + colourBytes + maskBytes > dib.size())
        return std::nullopt;
    const Bytes bitmaps = dib.subspan(InfoHeaderSize + paletteBytes);
    return DibLayout {width, height, bitCount, dib.subspan(InfoHeaderSize, paletteBytes),
        bitmaps.first(colourBytes), bitmaps.subspan(colourBytes, maskBytes)};
}

// 32-bit cursors from before alpha channels have alpha 0 throughout; Windows then lets the AND
// mask alone decide, as for 24 bits.
bool HasAlphaChannel(const DibLayout &layout)
{
    if (layout.bitCount != 32)
        return false;
    for (std::size_t i = 3; i < layout.colourBitmap.size(); i += 4) {
        if (layout.colourBitmap[i] != 0)
            return true;
    }
    return false;
}

std::uint32_t Rgb(Bytes bgr, std::size_t at)
{
    return ByteAt(bgr, at + 2) << 16 | ByteAt(bgr, at + 1) << 8 | ByteAt(bgr, at);
}

// A palette index past the stored colours is black, as a palette padded with zeros gives it.
std::uint32_t PaletteColour(const DibLayout &layout, std::uint32_t index)
{
    const std::size_t at = std::size_t(index) * 4;
    return at + 4 <= layout.palette.size() ? Rgb(layout.palette, at) : 0;
}

std::uint32_t ColourAt(const DibLayout &layout, Bytes row, int x)
{
    const auto column = std::size_t(x);
    switch (layout.bitCount) {
    case 1:
        return PaletteColour(layout, ByteAt(row, column / 8) >> (7 - column % 8) & 1);
    case 4:
        return PaletteColour(layout, ByteAt(row, column / 2) >> (column % 2 ? 0 : 4) & 0xf);
    case 8:
        return PaletteColour(layout, ByteAt(row, column));
    case 24:
        return Rgb(row, 3 * column);
    default:
        return Rgb(row, 4 * column) | ByteAt(row, 4 * column + 3) << 24;
    }
}

// Rows are stored bottom up. Without an alpha channel the AND mask decides: a set bit is
// transparent.
std::vector<std::uint32_t> DecodeDib(const DibLayout &layout)
{
    const bool hasAlpha = HasAlphaChannel(layout);
    const std::size_t colourStride = RowBytes(layout.width, layout.bitCount);
    const std::size_t maskStride = RowBytes(layout.width, 1);
    std::vector<std::uint32_t> pixels(std::size_t(layout.width) * std::size_t(layout.height));
    for (int y = 0; y < layout.height; ++y) {
        const auto stored = std::size_t(layout.height - 1 - y);
        const Bytes colourRow = layout.colourBitmap.subspan(stored * colourStride, colourStride);
        const Bytes maskRow = layout.andMask.subspan(stored * maskStride, maskStride);
        std::uint32_t *out = pixels.data() + std::size_t(y) * std::size_t(layout.width);
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t colour = ColourAt(layout, colourRow, x);
            const auto column = std::size_t(x);
            const bool masked = (ByteAt(maskRow, column / 8) >> (7 - column % 8) & 1) != 0;
            out[x] = hasAlpha ? colour : masked ? 0 : 0xff000000 | colour;
        }
    }
    return pixels;
}

// --- PNG images ----------------------------------------------------------------------------------

// The header's data, which must be the first chunk; empty when it is not there.
Bytes PngHeaderData(Bytes png)
{
    const std::size_t header = PngSignature.size();
    if (png.size() < header + PngChunkOverhead + PngHeaderDataSize
        || U32BigEndianAt(png, header) != PngHeaderDataSize
        || View(png.subspan(header + 4, 4)) != "IHDR")
        return {};
    return png.subspan(header + 8, PngHeaderDataSize);
}

bool HasPngHeaderOfSize(Bytes png, int width, int height)
{
    const Bytes header = PngHeaderData(png);
    return !header.empty() && U32BigEndianAt(header, 0) == std::uint32_t(width)
        && U32BigEndianAt(header, 4) == std::uint32_t(height);
}

// Bits per pixel as the header states them, at most 32; 0 without a header.
int PngColourDepth(Bytes png)
{
    const Bytes header = PngHeaderData(png);
    if (header.empty())
        return 0;
    const int bitDepth = int(ByteAt(header, 8));
    int channels = 0;
    switch (ByteAt(header, 9)) {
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

std::uint32_t Crc32(Bytes bytes)
{
    std::uint32_t crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

bool IsCriticalChunk(std::string_view type)
{
    return (type[0] & 0x20) == 0;
}

// The PNG without its ancillary chunks other than transparency. libpng inflates text and colour
// profiles into buffers of their own, megabytes from a few bytes; a cursor needs none of them.
// Empty unless the chunks up to IEND lie within the data, image data comes before IEND and the
// kept chunks are intact: libpng would report those faults on stderr.
std::vector<char> EssentialPngChunks(Bytes png)
{
    std::vector<char> kept;
    kept.reserve(png.size());
    kept.insert(kept.end(), PngSignature.begin(), PngSignature.end());
    std::size_t at = PngSignature.size();
    bool hasImageData = false;
    while (png.size() - at >= PngChunkOverhead) {
        const std::uint32_t length = U32BigEndianAt(png, at);
        if (length > png.size() - at - PngChunkOverhead)
            return {};
        const Bytes chunk = png.subspan(at, PngChunkOverhead + length);
        const std::string_view type = View(chunk.subspan(4, 4));
        const bool needed = IsCriticalChunk(type) || type == "tRNS";
        if (needed && Crc32(chunk.subspan(4, 4 + length)) != U32BigEndianAt(chunk, 8 + length))
            return {};
        if (needed)
            kept.insert(kept.end(), chunk.begin(), chunk.end());
        hasImageData = hasImageData || type == "IDAT";
        if (type == "IEND") {
            if (!hasImageData)
                return {};
            return kept;
        }
        at += chunk.size();
    }
    return {};
}

// --- The choice of entry ------------------------------------------------------------------------

// The colour depth of an entry's image as its header states it; 0 when the image lies outside the
// file or its header is not one we decode, so that any readable image of the same size wins.
int ColourDepth(Bytes file, const TIconDirectoryEntry &entry)
{
    const std::optional<Bytes> image = EntryImage(file, entry);
    if (!image)
        return 0;
    if (StartsWith(*image, PngSignature))
        return PngColourDepth(*image);
    if (image->size() < InfoHeaderSize)
        return 0;
    const int bitCount = U16At(*image, 14);
    return IsSupportedBitCount(bitCount) ? bitCount : 0;
}

// Lower is better. An image fits when neither side is larger than the requested size; the largest
// fitting image wins, and when none fits the smallest. Sizes compare by area, so that images of
// equal area count as the same size; among those the deepest colour wins.
std::tuple<bool, int, int> FitRank(const TIconDirectoryEntry &entry, int depth, int preferredSize)
{
    const bool fits = entry.Width <= preferredSize && entry.Height <= preferredSize;
    const int area = entry.Width * entry.Height;
    return {!fits, fits ? -area : area, -depth};
}

// Of equally good entries the first listed.
std::optional<TIconDirectoryEntry> ChooseEntry(Bytes file, int preferredSize)
{
    const std::optional<TIconDirectory> directory = ReadIconDirectory(file);
    if (!directory || directory->Type != TIconDirectoryType::Cursor)
        return std::nullopt;
    std::optional<TIconDirectoryEntry> best;
    std::tuple<bool, int, int> bestRank;
    for (const TIconDirectoryEntry &entry : directory->Entries) {
        const auto rank = FitRank(entry, ColourDepth(file, entry), preferredSize);
        if (!best || rank < bestRank) {
            best = entry;
            bestRank = rank;
        }
    }
    return best;
}

#ifndef _WIN32
// Up to expectedSize bytes; fewer if the file has shrunk since it was measured.
std::optional<std::vector<char>> ReadUpTo(int fd, std::size_t expectedSize)
{
    std::vector<char> bytes(expectedSize);
    std::size_t filled = 0;
    while (filled < expectedSize) {
        const ssize_t got = ::read(fd, bytes.data() + filled, expectedSize - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    bytes.resize(filled);
    return bytes;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};
#endif

} // namespace

#ifdef _WIN32
// Windows keeps pipes and devices out of the plain file names this checks; as on other systems, at
// most the measured size is read, should the file grow meanwhile.
std::optional<std::vector<char>> ReadCursorFile(const char *fileName)
{
    const std::string name(fileName);
    const std::filesystem::path path(std::u8string(name.begin(), name.end()));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > std::uintmax_t(MaxCursorFileSize))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<char> bytes(std::size_t(size), '\0');
    file.read(bytes.data(), std::streamsize(bytes.size()));
    if (file.bad())
        return std::nullopt;
    bytes.resize(std::size_t(file.gcount()));
    return bytes;
}
#else
// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked on the
// opened descriptor, so the file cannot be swapped between the check and the read.
std::optional<std::vector<char>> ReadCursorFile(const char *fileName)
{
    const FileDescriptor file(::open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > MaxCursorFileSize)
        return std::nullopt;
    return ReadUpTo(file.Get(), std::size_t(info.st_size));
}
#endif

std::optional<TCursorImage> DecodeCursorFile(std::span<const char> bytes, int preferredSize)
{
    const std::optional<TIconDirectoryEntry> entry = ChooseEntry(bytes, preferredSize);
    if (!entry)
        return std::nullopt;
    const std::optional<Bytes> data = EntryImage(bytes, *entry);
    if (!data)
        return std::nullopt;
    TCursorImage image;
    image.Width = entry->Width;
    image.Height = entry->Height;
    if (StartsWith(*data, PngSignature)) {
        if (!HasPngHeaderOfSize(*data, image.Width, image.Height))
            return std::nullopt;
        image.Png = EssentialPngChunks(*data);
        if (image.Png.empty())
            return std::nullopt;
    } else {
        const std::optional<DibLayout> layout = ReadDibLayout(*data, image.Width, image.Height);
        if (!layout)
            return std::nullopt;
        image.Pixels = DecodeDib(*layout);
    }
    image.HotSpotX = std::min(entry->HotSpotX(), image.Width - 1);
    image.HotSpotY = std::min(entry->HotSpotY(), image.Height - 1);
    return image;
}

} // namespace Vcl
