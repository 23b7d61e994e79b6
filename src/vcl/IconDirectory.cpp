/*
 * Reads an icon or cursor directory from raw bytes and picks an image from it. The small readers
 * at the top do no bounds checks; ReadIconDirectory first compares the size the header states with
 * the bytes it has, which keeps EntryAt inside them. Each image's own range is tested separately
 * by EntryImage.
 */
#include "IconDirectory.h"

namespace Vcl {

namespace {

// Goes through unsigned char because plain char may be signed: 0xFF must read as 255, not -1.
int ByteAt(std::span<const char> bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Low byte first: the bytes 0x10 0x01 give 16 + 256 = 272.
int U16At(std::span<const char> bytes, std::size_t at)
{
    return ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8;
}

std::uint32_t U32At(std::span<const char> bytes, std::size_t at)
{
    // Converted before the shift, since an upper half of 0x8000 or more would not fit in an int
    // afterwards.
    return std::uint32_t(U16At(bytes, at)) | std::uint32_t(U16At(bytes, at + 2)) << 16;
}

int SideAt(std::span<const char> bytes, std::size_t at)
{
    const int side = ByteAt(bytes, at);
    return side == 0 ? MaxIconSide : side;
}

TIconDirectoryEntry EntryAt(std::span<const char> bytes, std::size_t at)
{
    return {SideAt(bytes, at), SideAt(bytes, at + 1), ByteAt(bytes, at + 2), ByteAt(bytes, at + 3),
        U16At(bytes, at + 4), U16At(bytes, at + 6), U32At(bytes, at + 8), U32At(bytes, at + 12)};
}

} // namespace

std::optional<std::size_t> IconDirectorySize(std::span<const char> bytes)
{
    if (bytes.size() < IconDirectoryHeaderSize)
        return std::nullopt;
    // Three entries, for example, take 6 + 3 * 16 = 54 bytes.
    return IconDirectoryHeaderSize + std::size_t(U16At(bytes, 4)) * IconDirectoryEntrySize;
}

std::optional<TIconDirectory> ReadIconDirectory(std::span<const char> bytes)
{
    const std::optional<std::size_t> size = IconDirectorySize(bytes);
    if (!size || *size > bytes.size() || U16At(bytes, 0) != 0)
        return std::nullopt;
    const int type = U16At(bytes, 2);
    if (type != int(TIconDirectoryType::Icon) && type != int(TIconDirectoryType::Cursor))
        return std::nullopt;
    TIconDirectory directory {TIconDirectoryType(type), {}};
    // The count is 16 bits wide and already matched by real bytes, so a false header cannot cause
    // a huge allocation.
    directory.Entries.reserve((*size - IconDirectoryHeaderSize) / IconDirectoryEntrySize);
    for (std::size_t at = IconDirectoryHeaderSize; at < *size; at += IconDirectoryEntrySize)
        directory.Entries.push_back(EntryAt(bytes, at));
    return directory;
}

std::optional<std::span<const char>> EntryImage(
    std::span<const char> file, const TIconDirectoryEntry &entry)
{
    // In 64 bits, where offset and count cannot wrap.
    if (std::uint64_t(entry.Offset) + entry.ByteCount > file.size())
        return std::nullopt;
    return file.subspan(entry.Offset, entry.ByteCount);
}

std::size_t ChooseIconEntry(std::span<const TIconDirectoryEntry> entries, int width, int height)
{
    const auto covers = [&](const TIconDirectoryEntry &entry) {
        return entry.Width >= width && entry.Height >= height;
    };
    const auto area
        = [](const TIconDirectoryEntry &entry) { return std::int64_t(entry.Width) * entry.Height; };
    const auto better = [&](const TIconDirectoryEntry &a, const TIconDirectoryEntry &b) {
        if (covers(a) != covers(b))
            return covers(a);
        // With squares of 16, 32 and 48 listed, a request for 24 x 24 takes 32 and one for 64 x 64
        // takes 48.
        return covers(a) ? area(a) < area(b) : area(a) > area(b);
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (better(entries[i], entries[best]))
            best = i;
    }
    return best;
}

} // namespace Vcl
