#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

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

QColor ColorToQColor(TColor color);
// "clBtnFace" and the other identifiers, or a decimal or $hex number.
std::optional<TColor> ColorFromString(const QString &text);

} // namespace Vcl

Q_DECLARE_METATYPE(Vcl::TColor)
