#pragma once

#include <string>
#include <string_view>

// The layer's text is UTF-8; Win32's wide calls take UTF-16.
namespace Vcl::Win32 {

// Invalid UTF-8 becomes U+FFFD, so that a message with a broken byte is still shown.
std::wstring WideFromUtf8(std::string_view text);

} // namespace Vcl::Win32
