/*
 * Decodes bitmap files and wraps or unwraps the stored form of a picture. DecodeBitmapFile checks
 * the header, the sides and the offsets in turn before it cuts the subspans that LayOutDib and
 * DecodeDib work on. StoredPictureData and BitmapFromPictureData write and read the same layout,
 * so they must change together.
 */
#include "Bitmap.h"

#include "Dib.h"

#include <cstddef>
#include <cstdlib>

namespace Vcl {
namespace {

using Bytes = std::span<const char>;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::string_view BitmapTag = "TBitmap";

std::uint32_t ByteAt(Bytes bytes, std::size_t at)
{
    // Without the unsigned step a byte such as 0xff could be sign-extended and spoil the OR in
    // U32At.
    return static_cast<unsigned char>(bytes[at]);
}
std::uint32_t U32At(Bytes bytes, std::size_t at)
{
    return ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8 | ByteAt(bytes, at + 2) << 16
        | ByteAt(bytes, at + 3) << 24;
}

} // namespace

std::optional<TBitmapImage> DecodeBitmapFile(Bytes file)
{
    if (file.size() < FileHeaderSize || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const Bytes dib = file.subspan(FileHeaderSize);
    const std::optional<TDibHeader> header = ReadDibHeader(dib);
    if (!header)
        return std::nullopt;
    const std::optional<std::size_t> entries = DibPaletteEntries(*header);
    // Rows are stored bottom up unless the height is negative.
    const bool topDown = header->Height < 0;
    // Widened first, because the lowest 32-bit integer has no positive counterpart in 32 bits.
    const std::int64_t height = std::abs(std::int64_t(header->Height));
    if (!entries || header->Width < 1 || header->Width > MaxBitmapSide || height < 1
        || height > MaxBitmapSide)
        return std::nullopt;
    // The colour table follows the header; the bits lie where the file header says, after it.
    const std::size_t paletteBytes = 4 * *entries;
    // Counted from the start of the file, as bitsOffset is, while dib begins 14 bytes later.
    const std::size_t paletteEnd = FileHeaderSize + DibInfoHeaderSize + paletteBytes;
    const std::size_t bitsOffset = U32At(file, 10);
    if (paletteEnd > file.size() || bitsOffset < paletteEnd || bitsOffset > file.size())
        return std::nullopt;
    const std::optional<TDibLayout> layout = LayOutDib(header->Width, int(height), header->BitCount,
        topDown, dib.subspan(DibInfoHeaderSize, paletteBytes), file.subspan(bitsOffset), false);
    if (!layout)
        return std::nullopt;
    return TBitmapImage {layout->Width, layout->Height, DecodeDib(*layout)};
}

std::vector<char> StoredPictureData(std::string_view graphicClass, Bytes graphic)
{
    std::vector<char> data;
    data.reserve(1 + graphicClass.size() + 4 + graphic.size());
    data.push_back(char(graphicClass.size()));
    data.insert(data.end(), graphicClass.begin(), graphicClass.end());
    // Low byte first: a "TBitmap" graphic of 300 bytes is stored as 7, the seven letters, 2C 01 00
    // 00, then the 300 bytes.
    const auto count = std::uint32_t(graphic.size());
    for (int shift = 0; shift < 32; shift += 8)
        data.push_back(char(count >> shift & 0xff));
    data.insert(data.end(), graphic.begin(), graphic.end());
    return data;
}

Bytes BitmapFromPictureData(Bytes data)
{
    const std::size_t tagEnd = 1 + BitmapTag.size();
    const std::size_t headerSize = tagEnd + 4;
    if (data.size() < headerSize || ByteAt(data, 0) != BitmapTag.size()
        || std::string_view(data.data() + 1, BitmapTag.size()) != BitmapTag)
        return {};
    // The count must match exactly, so trailing bytes are refused as well as missing ones. With
    // the 12-byte header, 312 bytes of data need a count of 300. The result is a view into data,
    // not a copy.
    if (U32At(data, tagEnd) != std::uint64_t(data.size() - headerSize))
        return {};
    return data.subspan(headerSize);
}

} // namespace Vcl
