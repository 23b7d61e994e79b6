/*
 * Finds raw data and icons in a loaded module, by default the executable; raw data comes back as a
 * view into the module, not a copy.
 */
#include "vcl/win32/Win32Resource.h"

#include <string>

namespace Vcl::Win32 {

std::optional<std::span<const char>> FindRawResource(const char *name, HMODULE module)
{
    if (!module)
        module = GetModuleHandleW(nullptr);
    // Resource names are ASCII here; each byte widens to its code unit.
    std::wstring wide;
    for (const char *c = name; *c; ++c) {
        // Widening is only right for ASCII: a UTF-8 byte such as 0xC3 would become an unrelated
        // character, so the name counts as not found.
        if (static_cast<unsigned char>(*c) > 0x7f)
            return std::nullopt;
        wide += wchar_t(*c);
    }
    HRSRC found = FindResourceW(module, wide.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void *bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return std::nullopt;
    return std::span<const char>(static_cast<const char *>(bytes), size);
}

HICON LoadIconGroup(const wchar_t *name, int side, HMODULE module)
{
    if (!module)
        module = GetModuleHandleW(nullptr);
    // Without LR_SHARED each call makes a new icon, which the caller owns.
    return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}

} // namespace Vcl::Win32
