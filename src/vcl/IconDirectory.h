#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The directory at the start of an icon (.ico) or cursor (.cur) file: a header, then one entry per
// image that says where in the file the image lies. Plain C++, so that every platform reads it
// alike.
namespace Vcl {

inline constexpr std::size_t IconDirectoryHeaderSize = 6;
inline constexpr std::size_t IconDirectoryEntrySize = 16;
// Entries store each side in a byte, 0 meaning this.
inline constexpr int MaxIconSide = 256;

enum class TIconDirectoryType : std::uint16_t { Icon = 1, Cursor = 2 };

struct TIconDirectoryEntry {
    int Width = 0; // 1 to MaxIconSide
    int Height = 0;
    int ColourCount = 0;
    int Reserved = 0;
    // An icon's colour planes and bits per pixel; a cursor stores its hot spot in their place.
    int Planes = 0;
    int BitCount = 0;
    std::uint32_t ByteCount = 0;
    std::uint32_t Offset = 0;

    int HotSpotX() const { return Planes; }
    int HotSpotY() const { return BitCount; }
};

struct TIconDirectory {
    TIconDirectoryType Type = TIconDirectoryType::Icon;
    std::vector<TIconDirectoryEntry> Entries;
};

// The bytes header and entries take, as the header's count states; nullopt when `bytes` is shorter
// than the header. Lets a caller read no more of a file than the directory.
std::optional<std::size_t> IconDirectorySize(std::span<const char> bytes);

// The directory at the start of `bytes`: nullopt unless the reserved word is 0, the type is an
// icon's or a cursor's and every listed entry lies within `bytes`. Where the images lie is not
// checked here: ask EntryImage.
std::optional<TIconDirectory> ReadIconDirectory(std::span<const char> bytes);

// The bytes of an entry's image; nullopt when any of them lies past the end of `file`.
std::optional<std::span<const char>> EntryImage(
    std::span<const char> file, const TIconDirectoryEntry &entry);

// Which listed image an icon shows at width x height: the smallest at least as large, else the
// largest; of equal areas the first listed. 0 for an empty list.
std::size_t ChooseIconEntry(std::span<const TIconDirectoryEntry> entries, int width, int height);

} // namespace Vcl
