// Colour numbers as the layout stores them: the identifiers, decimal and $hex numbers with red in
// the low byte, system colours, and what is not a colour.
#include "CoreTest.h"

#include "vcl/Colors.h"

#include <cstdint>

using namespace Vcl;

namespace {

struct FromStringRow {
    const char *name;
    const char *text;
    bool valid;
    // Stays 0 in the rows that are refused, where the test never reads it.
    std::uint32_t number = 0;
};

// Decimals are accepted from -2147483648 to 4294967295, the signed and the unsigned 32-bit range
// together, so one colour can have two spellings. -16777201 and $FF00000F both give 0xFF00000F,
// because 4294967296 - 16777201 = 4278190095. The numbers one step outside either end are refused,
// not wrapped.
std::vector<FromStringRow> fromStringRows()
{
    return {
        // 0x00BBGGRR: a swapped byte order turns red into blue.
        {"clRed", "clRed", true, 0x000000FFu},
        {"clBlue", "clBlue", true, 0x00FF0000u},
        {"clMaroon", "clMaroon", true, 0x00000080u},
        {"clNavy", "clNavy", true, 0x00800000u},
        {"clOlive", "clOlive", true, 0x00008080u},
        {"clTeal", "clTeal", true, 0x00808000u},
        {"clBlack", "clBlack", true, 0x00000000u},
        {"clWhite", "clWhite", true, 0x00FFFFFFu},
        // System colours: 0xFF in the high byte, the index below.
        {"clBtnFace", "clBtnFace", true, 0xFF00000Fu},
        {"clWindowText", "clWindowText", true, 0xFF000008u},
        {"clBtnShadow", "clBtnShadow", true, 0xFF000010u},
        {"clBtnHighlight", "clBtnHighlight", true, 0xFF000014u},
        {"clWindow", "clWindow", true, 0xFF000005u},
        {"the panel's decimal number", "10540714", true, 0x00A0D6AAu},
        {"zero", "0", true, 0u},
        {"leading zeros", "0255", true, 0xFFu},
        {"negative: a system colour", "-16777201", true, 0xFF00000Fu},
        {"most negative", "-2147483648", true, 0x80000000u},
        {"largest unsigned", "4294967295", true, 0xFFFFFFFFu},
        {"$hex", "$00A0D6AA", true, 0x00A0D6AAu},
        {"$hex in lower case", "$a0d6aa", true, 0x00A0D6AAu},
        {"$hex system colour", "$FF00000F", true, 0xFF00000Fu},
        {"empty", "", false},
        {"unknown identifier", "clChartreuse", false},
        {"identifier in other case", "clbtnface", false},
        {"identifier with a suffix", "clRedX", false},
        {"$ alone", "$", false},
        {"minus alone", "-", false},
        {"decimal with letters", "12ab", false},
        {"hex digit out of range", "$1G", false},
        {"C hex prefix", "0xFF", false},
        {"C hex prefix after $", "$0x1F", false},
        {"sign after $", "$-1", false},
        {"space after $", "$ ff", false},
        {"leading space", " 255", false},
        {"trailing space", "255 ", false},
        {"plus sign", "+255", false},
        {"fraction", "1.5", false},
        {"exponent", "1e3", false},
        {"non-ASCII digit", "\xd9\xa3", false},
        {"2^32", "4294967296", false},
        {"below the signed range", "-2147483649", false},
        {"nine hex digits", "$100000000", false},
        {"past 64 bits", "99999999999999999999", false},
    };
}

} // namespace

CORE_DATA_TEST(Colors, colorFromString, FromStringRow, fromStringRows)
{
    const std::optional<TColor> color = ColorFromString(row.text);
    // Comes first because a mismatch ends the row: past this line, a missing colour is known to be
    // the expected result.
    CORE_COMPARE(color.has_value(), row.valid);
    // Compared as unsigned bits, so a system colour does not turn negative and a failure prints
    // both numbers in hex too.
    if (color)
        CORE_COMPARE(std::uint32_t(color->value), row.number);
}

namespace {

// For a system colour only the index is expected; rgb stays empty there because the test does not
// ask for components.
struct ComponentsRow {
    const char *name;
    std::uint32_t number;
    int systemIndex; // -1: a plain colour
    TRgb rgb;
};

// The panel's green 0x00A0D6AA splits from the low byte up: 0xAA is red 170, 0xD6 is green 214,
// 0xA0 is blue 160. The rows with 0x02 and 0x80 on top must give the same three numbers.
std::vector<ComponentsRow> componentsRows()
{
    return {
        {"red in the low byte", 0x000000FFu, -1, {255, 0, 0}},
        {"blue in the third byte", 0x00FF0000u, -1, {0, 0, 255}},
        {"the panel's light green", 0x00A0D6AAu, -1, {170, 214, 160}},
        // Only 0xFF marks a system colour; any other high byte is ignored.
        {"other high byte", 0x02A0D6AAu, -1, {170, 214, 160}},
        {"high bit alone", 0x80A0D6AAu, -1, {170, 214, 160}},
        {"clBtnFace", 0xFF00000Fu, 15, {}},
        {"clWindowText", 0xFF000008u, 8, {}},
        {"clBtnHighlight", 0xFF000014u, 20, {}},
        {"system colour index past the table", 0xFF0000FFu, 255, {}},
    };
}

} // namespace

CORE_DATA_TEST(Colors, systemColorOrComponents, ComponentsRow, componentsRows)
{
    // The cast keeps the bit pattern: 0xFF00000F becomes -16777201, the same number the layout may
    // store in decimal.
    const TColor color {std::int32_t(row.number)};
    const std::optional<int> index = SystemColorIndex(color);
    // With -1 for "no index", one comparison checks both whether the colour is a system colour and
    // which one it is.
    CORE_COMPARE(index.value_or(-1), row.systemIndex);
    if (!index) {
        const TRgb rgb = RgbOf(color);
        CORE_COMPARE(int(rgb.red), int(row.rgb.red));
        CORE_COMPARE(int(rgb.green), int(row.rgb.green));
        CORE_COMPARE(int(rgb.blue), int(row.rgb.blue));
    }
}
