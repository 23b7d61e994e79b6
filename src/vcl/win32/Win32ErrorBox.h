#pragma once

#include <string_view>

#include <windows.h>

// The error report of a Win32 program: a message box with the error icon.
namespace Vcl::Win32 {

// Shows message (UTF-8) under caption, owned by owner (nullptr: the active window of the calling
// thread, if any), and returns when the user has dismissed it. The box is task-modal without an
// owner, so that no window of the program takes input meanwhile.
void ShowErrorBox(std::string_view message, std::string_view caption, HWND owner = nullptr);

} // namespace Vcl::Win32
