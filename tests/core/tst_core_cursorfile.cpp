// The cursor file's reader and decoder as every platform runs them: the pixels, size and hot spot
// each fixture decodes to, which entry a size picks, and the hostile files that decode to nothing.
#include "CoreFiles.h"
#include "CoreTest.h"

#include "vcl/CursorFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>

using namespace Vcl;

namespace {

// Pixels are 0xAARRGGBB with the alpha in the high byte; a transparent pixel is zero in its colour
// bytes too.
constexpr std::uint32_t Transparent = 0;
constexpr std::uint32_t Black = 0xff000000;
constexpr std::uint32_t White = 0xffffffff;

// A missing cursors= argument fails the row and ends it here, before any path is built.
std::string fixture(const char *name)
{
    return CoreTest::argument("cursors") + '/' + name;
}

std::optional<TCursorImage> decodeFile(const std::string &path, int preferredSize)
{
    // An unreadable fixture already ends the row here, so an empty result can only come from the
    // decoder. Without that, a missing file would pass as a rejected one.
    const std::vector<char> bytes = CoreFiles::contentsOf(path);
    return DecodeCursorFile(bytes, preferredSize);
}

struct DecodeRow {
    const char *name;
    const char *file; // nullptr for the sample cursor
    // The defaults describe a rejected file; everything below this member is read only when the
    // file decodes.
    bool decodes = false;
    int width = 0, height = 0;
    int hotSpotX = 0, hotSpotY = 0;
    // A DIB's pixel at (x, y); a PNG's image is only checked, not inflated.
    bool png = false;
    int x = 0, y = 0;
    std::uint32_t sample = 0;
};

// One side serves as width and height, as the fixtures used here are square. The values are
// matched to DecodeRow's members by position, so a change of their order there has to be repeated
// in these three helpers.
DecodeRow decoded(const char *name, const char *file, int side, int hotX, int hotY, int x, int y,
    std::uint32_t sample)
{
    return {name, file, true, side, side, hotX, hotY, false, x, y, sample};
}

// Size and hot spot are fixed at 32 x 32 and (16, 16), so a PNG fixture of another shape needs its
// own row. The sample pixel is left at its defaults and not checked.
DecodeRow decodedPng(const char *name, const char *file)
{
    return {name, file, true, 32, 32, 16, 16, true};
}

DecodeRow rejected(const char *name, const char *file)
{
    return {name, file, false};
}

// The samples sit where a misread shows. In the 24-bit file the two opaque ones fit red = 17 * x
// and green = 17 * y: (7, 0) gives 0x77 and 0x00, (13, 14) gives 0xdd and 0xee, so a skewed or
// flipped row changes the colour. The clamped hot spot is 31, the last pixel of a 32-pixel side.
std::vector<DecodeRow> decodeRows()
{
    return {
        decoded("sample: black arrow at the hot spot", nullptr, 32, 16, 16, 16, 16, Black),
        decoded("sample: white outline", nullptr, 32, 16, 16, 3, 3, White),
        decoded("sample: transparent corner", nullptr, 32, 16, 16, 0, 0, Transparent),
        decoded("1-bit: white index", "mono-1bit.cur", 32, 5, 7, 2, 2, White),
        decoded("1-bit: black index", "mono-1bit.cur", 32, 5, 7, 20, 2, Black),
        decoded("1-bit: AND mask", "mono-1bit.cur", 32, 5, 7, 2, 30, Transparent),
        // Pixel (x, y) has palette index (x + y) % 16; a swapped nibble order reads its neighbour.
        decoded("4-bit: high nibble", "vga-4bit.cur", 16, 3, 4, 2, 4, 0xff008080),
        decoded("4-bit: low nibble", "vga-4bit.cur", 16, 3, 4, 3, 4, 0xffc0c0c0),
        decoded("8-bit with 3 colours: last colour", "short-palette-8bit.cur", 48, 47, 0, 40, 10,
            0xff0000ff),
        decoded("8-bit with 3 colours: middle colour", "short-palette-8bit.cur", 48, 47, 0, 20, 47,
            0xff00ff00),
        // 15 pixels of 3 bytes: each row is padded to 48 bytes.
        decoded("24-bit odd width: first row", "odd-width-24bit.cur", 15, 7, 7, 7, 0, 0xff770080),
        decoded("24-bit odd width: last row", "odd-width-24bit.cur", 15, 7, 7, 13, 14, 0xffddee80),
        decoded("24-bit odd width: AND mask", "odd-width-24bit.cur", 15, 7, 7, 14, 3, Transparent),
        // Straight alpha: 0x80 on the left, 0x40 on the right, over an all-opaque AND mask.
        decoded("32-bit alpha channel over the AND mask", "translucent-32bit.cur", 16, 0, 0, 3, 9,
            0x80ff0000),
        decoded("32-bit alpha channel, second value", "translucent-32bit.cur", 16, 0, 0, 12, 9,
            0x400000ff),
        decoded("32-bit with zero alpha: opaque colour", "legacy-32bit-zero-alpha.cur", 16, 1, 2, 5,
            10, 0xff204060),
        decoded("32-bit with zero alpha: AND mask", "legacy-32bit-zero-alpha.cur", 16, 1, 2, 5, 1,
            Transparent),
        decoded("hot spot outside the image is clamped", "hotspot-outside.cur", 32, 31, 31, 0, 0,
            Black),
        decodedPng("PNG entry with a text chunk", "png-entry.cur"),
        decodedPng("palette PNG with transparency", "png-palette-transparency.cur"),
        rejected("empty file", "empty.cur"),
        rejected("directory header cut short", "truncated-directory.cur"),
        rejected("entry cut short", "truncated-entry.cur"),
        rejected("icon instead of cursor", "icon-type.cur"),
        rejected("reserved directory field set", "reserved-set.cur"),
        rejected("no entries", "count-zero.cur"),
        rejected("entry count past the end", "count-past-end.cur"),
        rejected("image offset past the end", "offset-past-end.cur"),
        rejected("offset + size wraps in 32 bits", "offset-wraps.cur"),
        rejected("image size 0", "size-zero.cur"),
        rejected("image size 4 GiB", "size-huge.cur"),
        rejected("bit count 0", "bit-count-zero.cur"),
        rejected("16 bits per pixel", "bit-count-16.cur"),
        rejected("planes 0", "planes-zero.cur"),
        rejected("RLE compression", "rle8.cur"),
        rejected("bit-field compression", "bitfields.cur"),
        rejected("BITMAPV5HEADER", "header-v5.cur"),
        rejected("DIB height not twice the image", "height-not-doubled.cur"),
        rejected("top-down DIB", "top-down.cur"),
        rejected("entry larger than its DIB", "entry-larger-than-dib.cur"),
        rejected("257 palette colours", "palette-too-large.cur"),
        rejected("colour table on a 32-bit DIB", "colour-table-on-32bit.cur"),
        rejected("palette cut short", "palette-cut.cur"),
        rejected("AND mask missing", "mask-missing.cur"),
        rejected("AND mask one byte short", "mask-one-byte-short.cur"),
        rejected("PNG size differs from its entry", "png-wrong-dims.cur"),
        rejected("PNG 65535 wide", "png-huge-width.cur"),
        rejected("PNG 65535 high", "png-huge-height.cur"),
        rejected("PNG with a chunk before IHDR", "png-ihdr-not-first.cur"),
        rejected("PNG without IEND", "png-truncated.cur"),
        rejected("PNG chunk longer than the entry", "png-chunk-length-huge.cur"),
        rejected("PNG with a corrupt CRC", "png-bad-crc.cur"),
        rejected("PNG signature only", "png-signature-only.cur"),
        rejected("PNG without image data", "png-no-image-data.cur"),
    };
}

} // namespace

CORE_DATA_TEST(CursorFile, decode, DecodeRow, decodeRows)
{
    const std::string path = row.file ? fixture(row.file) : CoreTest::argument("sample");
    // 32 is a preference, not a filter: fixtures of 15, 16 and 48 pixels decode with it as well.
    const std::optional<TCursorImage> image = decodeFile(path, 32);
    CORE_COMPARE(image.has_value(), row.decodes);
    // A rejected file has passed once the comparison above holds; there is no image to look at.
    if (!image)
        return;
    CORE_COMPARE(image->Width, row.width);
    CORE_COMPARE(image->Height, row.height);
    CORE_COMPARE(image->HotSpotX, row.hotSpotX);
    CORE_COMPARE(image->HotSpotY, row.hotSpotY);
    // A decoded image carries either Pixels or Png, and the other one stays empty.
    if (row.png) {
        CORE_VERIFY(image->Pixels.empty());
        CORE_VERIFY(!image->Png.empty());
        return;
    }
    CORE_VERIFY(image->Png.empty());
    // Has to hold before the pixel is looked up, as operator[] does not check its index.
    CORE_COMPARE(image->Pixels.size(), std::size_t(row.width) * std::size_t(row.height));
    // Rows run from top to bottom without padding: (13, 14) in the 15-pixel image is 14 * 15 + 13
    // = 223, out of 225 pixels.
    CORE_COMPARE(image->Pixels[std::size_t(row.y) * std::size_t(row.width) + std::size_t(row.x)],
        row.sample);
}

namespace {

struct ChoiceRow {
    const char *name;
    const char *file;
    int preferredSize;
    // Expected width and height of the chosen entry, which is square in every row.
    int side;
    // Of the bottom-right pixel; 0 for a PNG, whose image is not inflated here.
    std::uint32_t colour;
};

constexpr std::uint32_t Red = 0xffff0000;
// A marker for "expect a PNG", not a colour to compare. A fixture whose expected bottom-right
// pixel is fully transparent could not be told from it.
constexpr std::uint32_t Png = 0;

// The rows add up to one rule: the largest entry that fits within the preferred size wins, and if
// none fits, the smallest one. Size 20 therefore picks 16, and size 1 also picks 16. Both sides
// must fit: 40 x 8 loses to 16 x 16 at size 32, although its area of 320 is larger than 256.
// Between equal sizes the greater depth wins, then the first listed.
std::vector<ChoiceRow> choiceRows()
{
    // multi-size.cur lists 48 (blue), 16 (red), 256 (a PNG) and 32 (green), in that order.
    constexpr std::uint32_t blue = 0xff0000ff;
    constexpr std::uint32_t green = 0xff00ff00;
    return {
        {"exact 16", "multi-size.cur", 16, 16, Red},
        {"exact 32, listed last", "multi-size.cur", 32, 32, green},
        {"exact 48, listed first", "multi-size.cur", 48, 48, blue},
        {"exact 256, stored as 0", "multi-size.cur", 256, 256, Png},
        {"smaller than all: smallest", "multi-size.cur", 1, 16, Red},
        {"between 16 and 32: next smaller", "multi-size.cur", 20, 16, Red},
        {"between 48 and 256: next smaller", "multi-size.cur", 49, 48, blue},
        {"larger than all: largest", "multi-size.cur", 1000, 256, Png},
        // Each of these has its one right entry for 32 x 32 in red.
        {"24 then 48: the smaller", "choice-24-48.cur", 32, 24, Red},
        {"48 then 24: the smaller", "choice-48-24.cur", 32, 24, Red},
        {"64 then 24: the smaller", "choice-64-24.cur", 32, 24, Red},
        {"64 then 48: the smallest larger", "choice-64-48.cur", 32, 48, Red},
        {"40 x 8 does not fit: 16 x 16", "choice-wide-over.cur", 32, 16, Red},
        {"both fit: 24 x 24 has the larger area", "choice-wide-fits.cur", 32, 24, Red},
        {"4, 32 and 24 bits: the 32", "choice-depth.cur", 32, 32, Red},
        {"same depth: the first listed", "choice-same-depth.cur", 32, 32, Red},
        {"RGBA PNG over 8 bits", "choice-png-rgba.cur", 32, 32, Png},
        {"24 bits over a palette PNG", "choice-png-palette.cur", 32, 32, Red},
        {"64-bit PNG counts as 32 bits: the first listed", "choice-png-64bit.cur", 32, 32, Red},
        {"an image we cannot read counts as no depth", "choice-broken-first.cur", 32, 32, Red},
    };
}

} // namespace

// The hot spot of each fixture's entries lies in their middle.
CORE_DATA_TEST(CursorFile, entryChoice, ChoiceRow, choiceRows)
{
    const std::optional<TCursorImage> image = decodeFile(fixture(row.file), row.preferredSize);
    // Ends the row if nothing was decoded, since all the lines below dereference the image.
    CORE_VERIFY(image);
    CORE_COMPARE(image->Width, row.side);
    CORE_COMPARE(image->Height, row.side);
    // For an entry of 24 x 24 this is 12. It shows that the hot spot comes from the chosen entry
    // and not from a neighbour of another size.
    CORE_COMPARE(image->HotSpotX, row.side / 2);
    CORE_COMPARE(image->HotSpotY, row.side / 2);
    // True on both sides for a bitmap, false on both for a PNG, so an entry of the wrong kind
    // fails even when its size is right.
    CORE_COMPARE(image->Png.empty(), row.colour != Png);
    // The last element is the bottom-right pixel, as the rows run from top to bottom.
    if (row.colour != Png)
        CORE_COMPARE(image->Pixels.back(), row.colour);
}

CORE_TEST(CursorFile, everyTruncationIsRejected)
{
    const std::vector<char> sample = CoreFiles::contentsOf(CoreTest::argument("sample"));
    // The whole sample must decode first; otherwise the loop would pass with a file that is
    // rejected at any length.
    CORE_VERIFY(DecodeCursorFile(sample, 32));
    // Covers each proper prefix, from no bytes to all but the last. The sample must therefore end
    // with its image: with spare bytes behind it, the longest cuts would still decode.
    for (std::size_t length = 0; length < sample.size(); ++length) {
        const std::span<const char> cut(sample.data(), length);
        // Stops at the first length that decodes and puts it in the message, as the loop has no
        // rows to name it.
        CORE_VERIFY2(
            !DecodeCursorFile(cut, 32), "decoded the first " + std::to_string(length) + " bytes");
    }
}

namespace {

enum class FileKind { Regular, Empty, AtSizeLimit, OverSizeLimit, Missing, Directory };

struct ReadRow {
    const char *name;
    FileKind kind;
    // Whether the bytes can be read, not whether they are a cursor: an empty file is read
    // successfully here, while the decoder rejects it.
    bool readable;
};

std::vector<ReadRow> readRows()
{
    return {
        {"regular file", FileKind::Regular, true},
        {"empty file", FileKind::Empty, true},
        {"file at the size limit", FileKind::AtSizeLimit, true},
        {"file one byte over the limit", FileKind::OverSizeLimit, false},
        {"missing file", FileKind::Missing, false},
        {"directory", FileKind::Directory, false},
    };
}

} // namespace

// What every platform's file system has; FIFOs and devices are the native suite's.
CORE_DATA_TEST(CursorFile, readCursorFile, ReadRow, readRows)
{
    // Each row gets its own directory. It is removed when the row ends, also after a failed check,
    // because the exception unwinds the stack.
    const CoreFiles::TemporaryDirectory directory;
    const std::filesystem::path path = directory.Path() / "cursor.cur";
    // Holds the bytes expected back. It stays empty for the empty file and for the rows where
    // reading must fail.
    std::vector<char> contents;
    switch (row.kind) {
    case FileKind::Regular:
        contents = CoreFiles::contentsOf(CoreTest::argument("sample"));
        CoreFiles::write(path, contents);
        break;
    case FileKind::Empty:
        CoreFiles::write(path, contents);
        break;
    case FileKind::AtSizeLimit:
        // The limit itself is still allowed and one byte more is not. The filler is no cursor, so
        // reading must not depend on the format.
        contents.assign(std::size_t(MaxCursorFileSize), 'c');
        CoreFiles::write(path, contents);
        break;
    case FileKind::OverSizeLimit:
        // Written from a temporary, because no contents are compared when the read is refused.
        CoreFiles::write(path, std::vector<char>(std::size_t(MaxCursorFileSize) + 1, 'c'));
        break;
    // Nothing is created, so the path names no file in the fresh directory.
    case FileKind::Missing:
        break;
    case FileKind::Directory:
        std::filesystem::create_directory(path);
        break;
    }
    // The string from path.string() is a temporary that lives until the end of this statement,
    // long enough for the call but not for keeping the pointer.
    const std::optional<std::vector<char>> read = ReadCursorFile(path.string().c_str());
    CORE_COMPARE(read.has_value(), row.readable);
    // CORE_VERIFY and not CORE_COMPARE, as describe has no way to print a vector.
    if (read)
        CORE_VERIFY(*read == contents);
}
