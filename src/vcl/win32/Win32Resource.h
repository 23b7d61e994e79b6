#pragma once

#include <optional>
#include <span>

#include <windows.h>

// Resources compiled into the executable: the layout and its picture as raw data, the icon group.
namespace Vcl::Win32 {

// The bytes of the RT_RCDATA resource name (ASCII; compared without regard to case, as Windows
// compares resource names) in module (nullptr: the executable). They stay mapped as long as the
// module is loaded. nullopt when there is none.
std::optional<std::span<const char>> FindRawResource(const char *name, HMODULE module = nullptr);

// The icon group name at side x side pixels, the entry Windows picks for that size; nullptr when
// the group is missing. Destroy it with DestroyIcon.
HICON LoadIconGroup(const wchar_t *name, int side, HMODULE module = nullptr);

} // namespace Vcl::Win32
