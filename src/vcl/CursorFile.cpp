#include "CursorFile.h"

#include "Dib.h"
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

constexpr std::size_t PngChunkOverhead = 12; // length, type and CRC
constexpr std::size_t PngHeaderDataSize = 13;
constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t ByteAt(Bytes bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}
int U16At(Bytes bytes, std::size_t at)
{
    return int(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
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

// Only the plain BITMAPINFOHEADER layout is accepted; in particular a bit count of 0, which some
// readers replace with the entry's bit count, in a cursor the hot spot's y. The header states
// twice the height: the colour bitmap and the AND mask.
std::optional<TDibLayout> ReadCursorDib(Bytes dib, int width, int height)
{
    const std::optional<TDibHeader> header = ReadDibHeader(dib);
    if (!header || header->Width != width || header->Height != 2 * height)
        return std::nullopt;
    const std::optional<std::size_t> entries = DibPaletteEntries(*header);
    const Bytes afterHeader = dib.subspan(DibInfoHeaderSize);
    if (!entries || 4 * *entries > afterHeader.size())
        return std::nullopt;
    return LayOutDib(width, height, header->BitCount, false, afterHeader.first(4 * *entries),
        afterHeader.subspan(4 * *entries), true);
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
    if (image->size() < DibInfoHeaderSize)
        return 0;
    const int bitCount = U16At(*image, 14);
    return IsSupportedDibBitCount(bitCount) ? bitCount : 0;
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
        const std::optional<TDibLayout> layout = ReadCursorDib(*data, image.Width, image.Height);
        if (!layout)
            return std::nullopt;
        image.Pixels = DecodeDib(*layout);
    }
    image.HotSpotX = std::min(entry->HotSpotX(), image.Width - 1);
    image.HotSpotY = std::min(entry->HotSpotY(), image.Height - 1);
    return image;
}

} // namespace Vcl
