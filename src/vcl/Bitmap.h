#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Bitmap files (.bmp) and the stored form of a picture that holds one.
namespace Vcl {

// A decoded bitmap: rows top to bottom, each pixel 0xffRRGGBB.
struct TBitmapImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// Neither side of a bitmap may be longer.
inline constexpr int MaxBitmapSide = 32767;

// A bitmap file with a plain BITMAPINFOHEADER, uncompressed, at 1, 4, 8, 24 or 32 bits per pixel
// (a 32-bit one's fourth byte is not alpha), stored bottom up or top down; nullopt for anything
// else, for a side longer than MaxBitmapSide and for bitmaps that lie outside the bytes. What it
// allocates grows with the bytes given: at most 32 bytes of pixels for each.
std::optional<TBitmapImage> DecodeBitmapFile(std::span<const char> file);

// A picture's stored form: a length-prefixed class tag, a 32-bit little-endian byte count and
// that many bytes of the graphic.
std::vector<char> StoredPictureData(std::string_view graphicClass, std::span<const char> graphic);
// The bitmap file inside stored picture data of class TBitmap; empty when the data is malformed.
std::span<const char> BitmapFromPictureData(std::span<const char> data);

} // namespace Vcl
