// The directory of icon and cursor files: which headers it refuses, what each entry's bytes mean,
// and which images lie within the file.
#include "CoreTest.h"

#include "vcl/IconDirectory.h"

#include <cstdint>
#include <string>

using namespace Vcl;

namespace {

// Little-endian whatever the host's order.
template <class T> void append(std::string &bytes, T value)
{
    // The parameter's type decides how many bytes go out, so a caller must pass the exact width
    // the format needs. Widening to 64 bits first keeps the shift valid for any field: the 16-bit
    // value 0x80ff gives ff, then 80.
    for (std::size_t i = 0; i < sizeof value; ++i)
        bytes += char((std::uint64_t(value) >> (8 * i)) & 0xff);
}

// Six bytes in all: the 16-bit parameters make each append write two, even for a plain literal.
// header(0, 1, 0x101) gives 00 00 01 00 01 01.
std::string header(std::uint16_t reserved, std::uint16_t type, std::uint16_t count)
{
    std::string bytes;
    append(bytes, reserved);
    append(bytes, type);
    append(bytes, count);
    return bytes;
}

// The member types set the stored widths, 4 x 1 + 2 x 2 + 2 x 4 = 16 bytes. The rows name only the
// members they change, and designated initializers must keep this order.
struct RawEntry {
    std::uint8_t width = 32;
    std::uint8_t height = 32;
    std::uint8_t colourCount = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 32;
    std::uint32_t byteCount = 0;
    std::uint32_t offset = 0;
};

// Written member by member rather than copied from memory, so neither the host's byte order nor
// padding in RawEntry can reach the test data.
std::string entryBytes(const RawEntry &entry)
{
    std::string bytes;
    append(bytes, entry.width);
    append(bytes, entry.height);
    append(bytes, entry.colourCount);
    append(bytes, entry.reserved);
    append(bytes, entry.planes);
    append(bytes, entry.bitCount);
    append(bytes, entry.byteCount);
    append(bytes, entry.offset);
    return bytes;
}

// A view, not a copy: the string must outlive whatever is read through it. The length is passed
// on, so zero bytes in the middle do not end it.
std::span<const char> span(const std::string &bytes)
{
    return {bytes.data(), bytes.size()};
}

// The expected type and entry count have defaults because the refused rows never use them.
struct BytesRow {
    const char *name;
    std::string bytes;
    int type = 0;
    int entries = 0;
};

// Each row spoils one thing. The high-byte rows catch a reader that looks at the low byte alone:
// type 0x101 would pass for 1, and a count of 0x101 (257) would pass for the single entry present.
// "last entry cut short" has 6 + 16 + 15 = 37 of the 38 bytes that two entries need.
std::vector<BytesRow> refusedRows()
{
    // A whole entry follows the bad headers, so that a missing entry cannot be the reason for
    // refusing them.
    const std::string oneEntry = entryBytes({});
    return {
        {"empty", ""},
        {"header cut short", header(0, 1, 0).substr(0, 5)},
        {"reserved word set", header(1, 1, 1) + oneEntry},
        {"reserved word's high byte set", header(0x100, 1, 1) + oneEntry},
        {"type 0", header(0, 0, 1) + oneEntry},
        {"type 3", header(0, 3, 1) + oneEntry},
        {"type's high byte set", header(0, 0x101, 1) + oneEntry},
        {"last entry cut short", header(0, 2, 2) + oneEntry + oneEntry.substr(0, 15)},
        {"count's high byte counts", header(0, 1, 0x101) + oneEntry},
    };
}

// A count of zero is valid and gives an empty list, not a failure.
std::vector<BytesRow> acceptedRows()
{
    const std::string oneEntry = entryBytes({});
    return {
        {"icon without images", header(0, 1, 0), 1, 0},
        {"cursor with two images", header(0, 2, 2) + oneEntry + oneEntry, 2, 2},
        // The images follow the directory; only the header's count says where it ends.
        {"bytes after the entries", header(0, 1, 1) + oneEntry + std::string(40, '\xff'), 1, 1},
    };
}

} // namespace

CORE_DATA_TEST(IconDirectory, refused, BytesRow, refusedRows)
{
    CORE_VERIFY(!ReadIconDirectory(span(row.bytes)));
}

CORE_DATA_TEST(IconDirectory, accepted, BytesRow, acceptedRows)
{
    // The size comes from the header's count, not from the length of the input: with 40 bytes
    // after a single entry it is still one header and one entry.
    const std::optional<std::size_t> size = IconDirectorySize(span(row.bytes));
    CORE_VERIFY(size);
    CORE_COMPARE(
        *size, IconDirectoryHeaderSize + std::size_t(row.entries) * IconDirectoryEntrySize);
    const std::optional<TIconDirectory> directory = ReadIconDirectory(span(row.bytes));
    CORE_VERIFY(directory);
    CORE_COMPARE(int(directory->Type), row.type);
    CORE_COMPARE(directory->Entries.size(), std::size_t(row.entries));
}

namespace {

// The expected sides are int because a stored byte of 0 reads as 256, which a byte cannot hold.
struct FieldsRow {
    const char *name;
    RawEntry raw;
    int width, height;
    int planes, bitCount;
};

// The high values catch sign extension: 0x80ff read as a signed 16-bit word would be -32513, and
// 0xf0 as a signed char -16. Every byte of the 32-bit values is 0x80 or more, so a slip in any one
// of them shows.
std::vector<FieldsRow> fieldsRows()
{
    return {
        {"32 x 32", RawEntry {}, 32, 32, 1, 32},
        {"0 stands for 256", RawEntry {.width = 0, .height = 0}, 256, 256, 1, 32},
        {"sides apart", RawEntry {.width = 255, .height = 1}, 255, 1, 1, 32},
        // A cursor stores its hot spot where an icon stores planes and bit count.
        {"hot spot past a signed byte", RawEntry {.planes = 0x80ff, .bitCount = 0xff80}, 32, 32,
            0x80ff, 0xff80},
        {"counts with every byte high",
            RawEntry {.colourCount = 0xf0,
                .reserved = 0x81,
                .byteCount = 0x8091a2b3,
                .offset = 0xf4e5d6c7},
            32, 32, 1, 32},
    };
}

} // namespace

CORE_DATA_TEST(IconDirectory, entryFields, FieldsRow, fieldsRows)
{
    // Type 2 makes this a cursor, yet planes and bit count are compared as well: the same two
    // words must be readable under both meanings.
    const std::string bytes = header(0, 2, 1) + entryBytes(row.raw);
    const std::optional<TIconDirectory> directory = ReadIconDirectory(span(bytes));
    CORE_VERIFY(directory);
    CORE_COMPARE(directory->Entries.size(), std::size_t(1));
    const TIconDirectoryEntry &entry = directory->Entries.front();
    CORE_COMPARE(entry.Width, row.width);
    CORE_COMPARE(entry.Height, row.height);
    CORE_COMPARE(entry.ColourCount, int(row.raw.colourCount));
    CORE_COMPARE(entry.Reserved, int(row.raw.reserved));
    CORE_COMPARE(entry.Planes, row.planes);
    CORE_COMPARE(entry.BitCount, row.bitCount);
    CORE_COMPARE(entry.HotSpotX(), row.planes);
    CORE_COMPARE(entry.HotSpotY(), row.bitCount);
    CORE_COMPARE(entry.ByteCount, row.raw.byteCount);
    CORE_COMPARE(entry.Offset, row.raw.offset);
}

namespace {

struct ImageRow {
    const char *name;
    std::uint32_t offset;
    std::uint32_t byteCount;
    bool within;
};

// An image is within when offset + byteCount is at most 100, so an empty one may start at 100 but
// not at 101. 0xffffffff + 2 wraps to 1 in 32 bits, which would look like a valid end.
std::vector<ImageRow> imageRows()
{
    // The file is 100 bytes long.
    return {
        {"ends at the file's end", 60, 40, true},
        {"one byte past the end", 61, 40, false},
        {"empty, at the end", 100, 0, true},
        {"empty, past the end", 101, 0, false},
        {"sum wraps in 32 bits", 0xffffffffu, 2, false},
        {"count alone past the end", 0, 0xffffffffu, false},
    };
}

} // namespace

CORE_DATA_TEST(IconDirectory, entryImage, ImageRow, imageRows)
{
    std::string file
        = header(0, 1, 1) + entryBytes({.byteCount = row.byteCount, .offset = row.offset});
    // The directory takes the first 22 bytes; each byte after it holds its own index, up to 99.
    while (file.size() < 100)
        file += char(file.size());
    // The directory must read even when its entry points outside the file: the range is checked by
    // EntryImage, not here.
    const std::optional<TIconDirectory> directory = ReadIconDirectory(span(file));
    CORE_VERIFY(directory);
    const std::optional<std::span<const char>> image
        = EntryImage(span(file), directory->Entries.front());
    CORE_COMPARE(image.has_value(), row.within);
    if (image) {
        CORE_COMPARE(image->size(), std::size_t(row.byteCount));
        // Equal addresses show that the image is a view into the file and not a copy. For the
        // empty image at the end this is the address one past the last byte.
        CORE_COMPARE(image->data(), file.data() + row.offset);
    }
}
