#pragma once

#include <QFlags>
#include <QObject>
#include <QtGlobal>

#include <cstdint>

namespace Vcl {
Q_NAMESPACE

using TObject = QObject;

// The object as a T, or nullptr when it is not one. Cheaper than dynamic_cast, which compares type
// names at each step up the hierarchy: a handler casts its Sender on every mouse move.
template <class T> T *ObjectCast(TObject *object)
{
    return qobject_cast<T *>(object);
}

enum TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
Q_ENUM_NS(TMouseButton)

enum TShiftStateElement : int {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateElement)
Q_FLAG_NS(TShiftState)

// Screen cursor identifiers; the standard cursors are negative.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;

enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

enum TBorderIcon : int { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

enum TPosition : int { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
Q_ENUM_NS(TPosition)

enum TFontStyle : int { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

// Positions are 32-bit pixels; sums of outside input must wrap instead of overflowing.
constexpr int wrappingAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr int wrappingSub(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace Vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(Vcl::TShiftState)
Q_DECLARE_OPERATORS_FOR_FLAGS(Vcl::TBorderIcons)
Q_DECLARE_OPERATORS_FOR_FLAGS(Vcl::TFontStyles)
