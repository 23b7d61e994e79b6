/*
 * Converts both texts to UTF-16 and blocks in MessageBoxW, whose modality depends on whether an
 * owner was passed or found.
 */
#include "vcl/win32/Win32ErrorBox.h"

#include "vcl/win32/Win32Text.h"

namespace Vcl::Win32 {

void ShowErrorBox(std::string_view message, std::string_view caption, HWND owner)
{
    if (!owner)
        owner = GetActiveWindow();
    const std::wstring text = WideFromUtf8(message);
    const std::wstring title = WideFromUtf8(caption);
    MessageBoxW(owner, text.c_str(), title.c_str(),
        MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

} // namespace Vcl::Win32
