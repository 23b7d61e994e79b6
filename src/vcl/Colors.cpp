/*
 * Turns colour identifiers and numbers into TColor values and takes such values apart.
 * ColorFromString searches the name table first and parses a number only when no name matches. A
 * caller should ask SystemColorIndex before RgbOf, which would take a system colour's index for
 * its red component.
 */
#include "Colors.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Vcl {

namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t value;
};

// Red sits in the low byte, so clRed is 0x0000FF and clBlue 0xFF0000. From clWindow on, the high
// byte 0xFF marks a system colour's index.
constexpr std::array namedColors {
    NamedColor {"clBlack", 0x000000},
    NamedColor {"clMaroon", 0x000080},
    NamedColor {"clGreen", 0x008000},
    NamedColor {"clOlive", 0x008080},
    NamedColor {"clNavy", 0x800000},
    NamedColor {"clPurple", 0x800080},
    NamedColor {"clTeal", 0x808000},
    NamedColor {"clGray", 0x808080},
    NamedColor {"clSilver", 0xC0C0C0},
    NamedColor {"clRed", 0x0000FF},
    NamedColor {"clLime", 0x00FF00},
    NamedColor {"clYellow", 0x00FFFF},
    NamedColor {"clBlue", 0xFF0000},
    NamedColor {"clFuchsia", 0xFF00FF},
    NamedColor {"clAqua", 0xFFFF00},
    NamedColor {"clWhite", 0xFFFFFF},
    NamedColor {"clWindow", 0xFF000005},
    NamedColor {"clWindowText", 0xFF000008},
    NamedColor {"clBtnFace", 0xFF00000F},
    NamedColor {"clBtnShadow", 0xFF000010},
    NamedColor {"clBtnText", 0xFF000012},
    NamedColor {"clBtnHighlight", 0xFF000014},
    NamedColor {"clHighlight", 0xFF00000D},
    NamedColor {"clHighlightText", 0xFF00000E},
};

constexpr TColor FromBits(std::uint32_t bits)
{
    return TColor {static_cast<std::int32_t>(bits)};
}

// Digits as they stand, with no sign, space or prefix; the value in the 64-bit range.
template <int Base> std::optional<std::int64_t> Digits(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, Base);
    // std::from_chars accepts a minus sign itself, so it is refused here; otherwise "--5" would
    // pass through ColorNumber as 5. The check on end rejects leftovers, as in "12x".
    if (text.empty() || text.front() == '-' || error != std::errc()
        || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ColorNumber(std::string_view text)
{
    // Nine characters are the $ and eight hex digits, which just fill 32 bits.
    if (text.starts_with('$'))
        return text.size() <= 9 ? Digits<16>(text.substr(1)) : std::nullopt;
    if (!text.starts_with('-'))
        return Digits<10>(text);
    const std::optional<std::int64_t> magnitude = Digits<10>(text.substr(1));
    return magnitude ? std::optional(-*magnitude) : std::nullopt;
}

} // namespace

std::optional<int> SystemColorIndex(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color.value);
    // The unsigned copy keeps the shift from spreading the sign bit: 0xFF00000F gives 0xFF here
    // and index 15 below.
    if ((bits >> 24) != 0xFF)
        return std::nullopt;
    return int(bits & 0xFF);
}

TRgb RgbOf(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color.value);
    return {std::uint8_t(bits & 0xFF), std::uint8_t((bits >> 8) & 0xFF),
        std::uint8_t((bits >> 16) & 0xFF)};
}

std::optional<TColor> ColorFromString(std::string_view text)
{
    const auto named = std::ranges::find(namedColors, text, &NamedColor::name);
    if (named != namedColors.end())
        return FromBits(named->value);
    const std::optional<std::int64_t> value = ColorNumber(text);
    // The range spans signed and unsigned 32-bit numbers, so "-16777201" and "$FF00000F" both give
    // clBtnFace.
    if (!value || *value < INT32_MIN || *value > std::int64_t(UINT32_MAX))
        return std::nullopt;
    return FromBits(static_cast<std::uint32_t>(*value));
}

} // namespace Vcl
