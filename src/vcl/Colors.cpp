#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>

namespace Vcl {

namespace {

struct NamedColor {
    const char *name;
    std::uint32_t value;
};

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

// The Windows system colour indices we resolve, mapped onto the desktop palette.
QColor SystemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5:
        return palette.color(QPalette::Base);
    case 8:
        return palette.color(QPalette::WindowText);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    default:
        return palette.color(QPalette::Window);
    }
}

// Digits with an optional minus, or "$" and one to eight hex digits. Checked by hand: a regular
// expression would load and compile PCRE before the window's first frame.
bool IsColorNumber(QStringView text)
{
    const auto all = [](QStringView digits, auto isDigit) {
        return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isDigit);
    };
    const auto decimal = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto hex = [&](QChar c) {
        return decimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (text.startsWith(u'$'))
        return text.size() <= 9 && all(text.sliced(1), hex);
    return all(text.startsWith(u'-') ? text.sliced(1) : text, decimal);
}

} // namespace

QColor ColorToQColor(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color.value);
    if ((bits >> 24) == 0xFF)
        return SystemColor(int(bits & 0xFF));
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

std::optional<TColor> ColorFromString(const QString &text)
{
    for (const NamedColor &named : namedColors) {
        if (text == QLatin1String(named.name))
            return TColor {static_cast<std::int32_t>(named.value)};
    }
    // Qt's conversions also take white space, a plus sign, and a sign or "0x" after the "$".
    if (!IsColorNumber(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value
        = text.startsWith(u'$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || value < INT32_MIN || value > qint64(UINT32_MAX))
        return std::nullopt;
    return TColor {static_cast<std::int32_t>(static_cast<std::uint32_t>(value))};
}

} // namespace Vcl
