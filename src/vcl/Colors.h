#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Vcl {

// 0x00BBGGRR, or 0xFF0000nn for the desktop's system colour nn, resolved when used.
struct TColor {
    std::int32_t value = 0;
    friend bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clBtnFace {static_cast<std::int32_t>(0xFF00000Fu)};
inline constexpr TColor clWindowText {static_cast<std::int32_t>(0xFF000008u)};
inline constexpr TColor clBtnHighlight {static_cast<std::int32_t>(0xFF000014u)};
inline constexpr TColor clBtnShadow {static_cast<std::int32_t>(0xFF000010u)};

struct TRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(TRgb, TRgb) = default;
};

// The index of the system colour a number names (0xFF in its high byte), which the platform
// resolves; nullopt for a plain colour.
std::optional<int> SystemColorIndex(TColor color);
// A plain colour's components; any high byte but 0xFF is ignored.
TRgb RgbOf(TColor color);
// "clBtnFace" and the other identifiers, or a decimal or $hex number.
std::optional<TColor> ColorFromString(std::string_view text);

} // namespace Vcl
