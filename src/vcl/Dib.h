#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Device-independent bitmaps, the pixels of both cursor files and bitmap files.
namespace Vcl {

inline constexpr std::size_t DibInfoHeaderSize = 40;

// The plain BITMAPINFOHEADER's fields.
struct TDibHeader {
    std::int32_t Width = 0;
    std::int32_t Height = 0; // as stored: negative for rows stored top down
    int Planes = 0;
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColoursUsed = 0;
};

// nullopt unless dib starts with a header of the plain layout: only that one is accepted.
std::optional<TDibHeader> ReadDibHeader(std::span<const char> dib);

// The bit counts we decode: 1, 4, 8, 24 and 32.
bool IsSupportedDibBitCount(int bitCount);

// 1, 4, 8, 24 and 32 bits per pixel, uncompressed (BI_RGB), one plane; nullopt for anything else.
// The colour table's entries the header asks for: 0 above 8 bits, where we accept none.
std::optional<std::size_t> DibPaletteEntries(const TDibHeader &header);

// The parts of a validated DIB, each within its bytes.
struct TDibLayout {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    bool TopDown = false;
    std::span<const char> Palette; // as stored: possibly shorter than the full palette
    std::span<const char> ColourBitmap;
    std::span<const char> AndMask; // a cursor's; empty for an opaque bitmap
};

// A DIB of width x height pixels (both positive) whose colour table is `palette` and whose
// bitmaps start at `bits`, with an AND mask after the colours when withAndMask; nullopt when
// the bytes are shorter than the bitmaps need.
std::optional<TDibLayout> LayOutDib(int width, int height, int bitCount, bool topDown,
    std::span<const char> palette, std::span<const char> bits, bool withAndMask);

// Rows top to bottom, each pixel 0xAARRGGBB with straight alpha. With an AND mask, a 32-bit
// image's alpha channel, or where it has none (all zero) the mask, decides: a set bit is
// transparent (0). Without one every pixel is opaque. Needs Width x Height x 4 bytes, which the
// caller bounds.
std::vector<std::uint32_t> DecodeDib(const TDibLayout &layout);

} // namespace Vcl
