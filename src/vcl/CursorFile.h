#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Windows cursor files (.cur), read the way LoadCursorFromFileW reads them: one image of the
// directory, chosen by size, with the hot spot its entry stores.
namespace Vcl {

// The largest file we accept. A cursor with every common size up to 256 x 256 at 32 bits
// (256, 128, 96, 64, 48, 32, 24, 16) takes about 370 KiB; 1 MiB leaves room for odd extra
// entries and still bounds what a hostile file can make us read.
inline constexpr std::int64_t MaxCursorFileSize = 1024 * 1024;

// Reads at most MaxCursorFileSize bytes from a regular file named in the platform's file-name
// encoding (UTF-8 on Windows); nullopt for a missing file, a directory, a FIFO, a device, an
// unreadable file or one larger than the limit. Never blocks.
std::optional<std::vector<char>> ReadCursorFile(const char *fileName);

// The image of the chosen entry. A DIB is decoded here; a PNG is only checked, since inflating it
// takes a library the platform has.
struct TCursorImage {
    int Width = 0;
    int Height = 0;
    // Rows top to bottom, each pixel 0xAARRGGBB with straight (not premultiplied) alpha; a pixel
    // the AND mask makes transparent is 0. Empty for a PNG.
    std::vector<std::uint32_t> Pixels;
    // A PNG of Width x Height with its critical chunks and transparency, every CRC checked; the
    // platform must still check the size it inflates to. Empty for a DIB.
    std::vector<char> Png;
    // Within the image.
    int HotSpotX = 0;
    int HotSpotY = 0;
};

// Parses the cursor directory, picks the entry that suits a preferredSize square (the largest image
// with neither side larger, else the smallest larger one; of equal sizes the deepest colour up to
// 32 bits, then the first listed) and decodes its image, a DIB or a PNG. nullopt for anything that
// is not a well-formed cursor image.
std::optional<TCursorImage> DecodeCursorFile(std::span<const char> bytes, int preferredSize);

} // namespace Vcl
