/*
 * Converts UTF-8 to UTF-16 in two calls, one to measure and one to fill.
 */
#include "vcl/win32/Win32Text.h"

#include <windows.h>

#include <climits>

namespace Vcl::Win32 {

std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    // Given an explicit byte count, the length includes no terminating null.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

} // namespace Vcl::Win32
