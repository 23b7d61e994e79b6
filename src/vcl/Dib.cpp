/*
 * Validates uncompressed device-independent bitmaps and decodes them to 32-bit pixels. A caller
 * reads the header, asks how many palette entries it implies, cuts palette and pixel bytes out of
 * its data and hands them to LayOutDib, whose result goes to DecodeDib. The length checks on the
 * bitmaps sit in LayOutDib; DecodeDib and its helpers index without repeating them, so they need a
 * layout made there. No state is kept between calls.
 */
#include "Dib.h"

#include <algorithm>
#include <array>

namespace Vcl {
namespace {

using Bytes = std::span<const char>;

constexpr std::uint32_t UncompressedRgb = 0;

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

std::size_t RowBytes(int width, int bitCount)
{
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
}

std::size_t FullPaletteEntries(int bitCount)
{
    return bitCount <= 8 ? std::size_t(1) << bitCount : 0;
}

// 32-bit cursors from before alpha channels have alpha 0 throughout; Windows then lets the AND
// mask alone decide, as for 24 bits.
bool HasAlphaChannel(const TDibLayout &layout)
{
    if (layout.BitCount != 32)
        return false;
    // Starts at the first pixel's fourth byte; 32-bit rows have no padding, so steps of 4 stay on
    // alpha bytes across row ends.
    for (std::size_t i = 3; i < layout.ColourBitmap.size(); i += 4) {
        if (layout.ColourBitmap[i] != 0)
            return true;
    }
    return false;
}

std::uint32_t Rgb(Bytes bgr, std::size_t at)
{
    return ByteAt(bgr, at + 2) << 16 | ByteAt(bgr, at + 1) << 8 | ByteAt(bgr, at);
}

// The colour of every index the bit count can store: one past the stored colours is black, as a
// palette padded with zeros gives it.
std::array<std::uint32_t, 256> PaletteColours(const TDibLayout &layout)
{
    std::array<std::uint32_t, 256> colours {};
    const std::size_t stored = std::min(layout.Palette.size() / 4, colours.size());
    for (std::size_t index = 0; index < stored; ++index)
        colours[index] = Rgb(layout.Palette, 4 * index);
    return colours;
}

// One row's colours, 0x00RRGGBB, with a 32-bit image's fourth byte as alpha. One loop per bit
// count: this runs for every pixel of the picture at start-up.
void DecodeRow(const TDibLayout &layout, const std::array<std::uint32_t, 256> &palette, Bytes row,
    std::uint32_t *out)
{
    const auto width = std::size_t(layout.Width);
    const auto *bytes = reinterpret_cast<const unsigned char *>(row.data());
    switch (layout.BitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        for (std::size_t x = 0; x < width; ++x)
            out[x] = palette[bytes[x / 8] >> (7 - x % 8) & 1];
        break;
    case 4:
        // An even x takes the high four bits, an odd one the low: x = 5 reads the low half of byte
        // 2.
        for (std::size_t x = 0; x < width; ++x)
            out[x] = palette[bytes[x / 2] >> (x % 2 ? 0 : 4) & 0xf];
        break;
    case 8:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = palette[bytes[x]];
        break;
    case 24:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = std::uint32_t(bytes[3 * x + 2]) << 16 | std::uint32_t(bytes[3 * x + 1]) << 8
                | bytes[3 * x];
        break;
    // 32 bits, the only other count LayOutDib lets through.
    default:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = std::uint32_t(bytes[4 * x + 3]) << 24 | std::uint32_t(bytes[4 * x + 2]) << 16
                | std::uint32_t(bytes[4 * x + 1]) << 8 | bytes[4 * x];
        break;
    }
}

} // namespace

bool IsSupportedDibBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

std::optional<TDibHeader> ReadDibHeader(Bytes dib)
{
    // The length is tested first, so every fixed offset read here, the last ending at byte 36,
    // lies inside the data.
    if (dib.size() < DibInfoHeaderSize || U32At(dib, 0) != DibInfoHeaderSize)
        return std::nullopt;
    return TDibHeader {std::int32_t(U32At(dib, 4)), std::int32_t(U32At(dib, 8)), U16At(dib, 12),
        U16At(dib, 14), U32At(dib, 16), U32At(dib, 32)};
}

std::optional<std::size_t> DibPaletteEntries(const TDibHeader &header)
{
    if (header.Planes != 1 || header.Compression != UncompressedRgb
        || !IsSupportedDibBitCount(header.BitCount))
        return std::nullopt;
    // Above 8 bits a colour table is only an optional hint; we do not accept one.
    if (header.ColoursUsed > FullPaletteEntries(header.BitCount))
        return std::nullopt;
    // A stored count of 0 means the full palette: 256 entries at 8 bits, while a 4-bit image
    // stating 10 gets 10.
    return header.ColoursUsed ? header.ColoursUsed : FullPaletteEntries(header.BitCount);
}

std::optional<TDibLayout> LayOutDib(
    int width, int height, int bitCount, bool topDown, Bytes palette, Bytes bits, bool withAndMask)
{
    if (width <= 0 || height <= 0 || !IsSupportedDibBitCount(bitCount))
        return std::nullopt;
    const std::size_t colourBytes = RowBytes(width, bitCount) * std::size_t(height);
    const std::size_t maskBytes = withAndMask ? RowBytes(width, 1) * std::size_t(height) : 0;
    // Subtracting after the first test cannot wrap, whereas a sum of both sizes might. A 32 x 32
    // cursor at 4 bits needs 16 * 32 = 512 colour bytes and 4 * 32 = 128 mask bytes.
    if (colourBytes > bits.size() || maskBytes > bits.size() - colourBytes)
        return std::nullopt;
    return TDibLayout {width, height, bitCount, topDown, palette, bits.first(colourBytes),
        bits.subspan(colourBytes, maskBytes)};
}

std::vector<std::uint32_t> DecodeDib(const TDibLayout &layout)
{
    // Width and height are positive, so a mask that was asked for is never empty.
    const bool masked = !layout.AndMask.empty();
    const bool hasAlpha = masked && HasAlphaChannel(layout);
    const std::array<std::uint32_t, 256> palette = PaletteColours(layout);
    const std::size_t colourStride = RowBytes(layout.Width, layout.BitCount);
    const std::size_t maskStride = RowBytes(layout.Width, 1);
    const auto width = std::size_t(layout.Width);
    std::vector<std::uint32_t> pixels(width * std::size_t(layout.Height));
    for (int y = 0; y < layout.Height; ++y) {
        // Bottom-up storage is flipped here: with height 3, output row 0 comes from stored row 2.
        // The mask row below uses the same index.
        const auto stored = std::size_t(layout.TopDown ? y : layout.Height - 1 - y);
        std::uint32_t *out = pixels.data() + std::size_t(y) * width;
        DecodeRow(
            layout, palette, layout.ColourBitmap.subspan(stored * colourStride, colourStride), out);
        if (!masked) {
            // Overwrites a 32-bit image's fourth byte too: 0x80112233 becomes 0xff112233.
            for (std::size_t x = 0; x < width; ++x)
                out[x] |= 0xff000000;
            continue;
        }
        // DecodeRow has already put the alpha in the top byte, and the mask is ignored.
        if (hasAlpha)
            continue;
        const Bytes maskRow = layout.AndMask.subspan(stored * maskStride, maskStride);
        for (std::size_t x = 0; x < width; ++x) {
            const bool transparent = (ByteAt(maskRow, x / 8) >> (7 - x % 8) & 1) != 0;
            out[x] = transparent ? 0 : 0xff000000 | (out[x] & 0xffffff);
        }
    }
    return pixels;
}

} // namespace Vcl
