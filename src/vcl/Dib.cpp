#include "Dib.h"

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

// A palette index past the stored colours is black, as a palette padded with zeros gives it.
std::uint32_t PaletteColour(const TDibLayout &layout, std::uint32_t index)
{
    const std::size_t at = std::size_t(index) * 4;
    return at + 4 <= layout.Palette.size() ? Rgb(layout.Palette, at) : 0;
}

std::uint32_t ColourAt(const TDibLayout &layout, Bytes row, int x)
{
    const auto column = std::size_t(x);
    switch (layout.BitCount) {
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

} // namespace

bool IsSupportedDibBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

std::optional<TDibHeader> ReadDibHeader(Bytes dib)
{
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
    return header.ColoursUsed ? header.ColoursUsed : FullPaletteEntries(header.BitCount);
}

std::optional<TDibLayout> LayOutDib(
    int width, int height, int bitCount, bool topDown, Bytes palette, Bytes bits, bool withAndMask)
{
    if (width <= 0 || height <= 0 || !IsSupportedDibBitCount(bitCount))
        return std::nullopt;
    const std::size_t colourBytes = RowBytes(width, bitCount) * std::size_t(height);
    const std::size_t maskBytes = withAndMask ? RowBytes(width, 1) * std::size_t(height) : 0;
    if (colourBytes > bits.size() || maskBytes > bits.size() - colourBytes)
        return std::nullopt;
    return TDibLayout {width, height, bitCount, topDown, palette, bits.first(colourBytes),
        bits.subspan(colourBytes, maskBytes)};
}

std::vector<std::uint32_t> DecodeDib(const TDibLayout &layout)
{
    const bool masked = !layout.AndMask.empty();
    const bool hasAlpha = masked && HasAlphaChannel(layout);
    const std::size_t colourStride = RowBytes(layout.Width, layout.BitCount);
    const std::size_t maskStride = RowBytes(layout.Width, 1);
    std::vector<std::uint32_t> pixels(std::size_t(layout.Width) * std::size_t(layout.Height));
    for (int y = 0; y < layout.Height; ++y) {
        const auto stored = std::size_t(layout.TopDown ? y : layout.Height - 1 - y);
        const Bytes colourRow = layout.ColourBitmap.subspan(stored * colourStride, colourStride);
        std::uint32_t *out = pixels.data() + std::size_t(y) * std::size_t(layout.Width);
        if (!masked) {
            for (int x = 0; x < layout.Width; ++x)
                out[x] = 0xff000000 | (ColourAt(layout, colourRow, x) & 0xffffff);
            continue;
        }
        const Bytes maskRow = layout.AndMask.subspan(stored * maskStride, maskStride);
        for (int x = 0; x < layout.Width; ++x) {
            const std::uint32_t colour = ColourAt(layout, colourRow, x);
            const auto column = std::size_t(x);
            const bool transparent = (ByteAt(maskRow, column / 8) >> (7 - column % 8) & 1) != 0;
            out[x] = hasAlpha ? colour : transparent ? 0 : 0xff000000 | colour;
        }
    }
    return pixels;
}

} // namespace Vcl
