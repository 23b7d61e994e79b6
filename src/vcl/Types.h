#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace Vcl {

struct TPropertyInfo;

// A class of the layer, known at run time: its name, its base, and the properties it stores in a
// layout (Properties.h), for ObjectCast and the layout reader. One constant per class, linked to
// its base's.
struct TClass {
    std::string_view Name;
    const TClass *Base = nullptr;
    // Its own stored properties, without its base's.
    std::span<const TPropertyInfo> (*Properties)() = nullptr;

    constexpr bool InheritsFrom(const TClass &other) const
    {
        for (const TClass *c = this; c; c = c->Base) {
            if (c == &other)
                return true;
        }
        return false;
    }
};

// The root of the layer's classes. Each class names itself and its base with VCL_CLASS, which
// gives it its TClass and answers ClassType() with it.
class TObject {
public:
    using ThisClass = TObject;
    static constexpr TClass StaticClass {"Vcl::TObject"};

    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;

    virtual const TClass &ClassType() const { return StaticClass; }
    bool InheritsFrom(const TClass &other) const { return ClassType().InheritsFrom(other); }
};

// A class's stored properties are its member StoredProperties, if it has one.
template <class C> std::span<const TPropertyInfo> ClassProperties()
{
    if constexpr (requires { C::StoredProperties; })
        return C::StoredProperties;
    else
        return {};
}

// Inside a class of the layer: `VCL_CLASS(TPanel, TWinControl)`.
#define VCL_CLASS(Class, BaseClass)                                                                \
public:                                                                                            \
    using ThisClass = Class;                                                                       \
    static constexpr ::Vcl::TClass StaticClass {                                                   \
        "Vcl::" #Class, &BaseClass::StaticClass, &::Vcl::ClassProperties<Class>};                  \
    const ::Vcl::TClass &ClassType() const override                                                \
    {                                                                                              \
        return StaticClass;                                                                        \
    }                                                                                              \
                                                                                                   \
private:

// The object as a T, or nullptr when it is not one. One virtual call and a walk up a short chain
// of constants: a handler casts its Sender on every mouse move, and dynamic_cast compares type
// names at each step.
template <class T> T *ObjectCast(TObject *object)
{
    static_assert(std::is_base_of_v<TObject, T>, "ObjectCast casts to the layer's classes");
    // A class without VCL_CLASS has its base's constant: every base would pass for it.
    static_assert(
        std::is_same_v<typename T::ThisClass, T>, "the class names itself with VCL_CLASS");
    return object && object->InheritsFrom(T::StaticClass) ? static_cast<T *>(object) : nullptr;
}
template <class T> const T *ObjectCast(const TObject *object)
{
    return ObjectCast<T>(const_cast<TObject *>(object));
}

// A set of the flags of one enumeration, as the class library's sets are stored: [ssShift, ssLeft].
template <class Enum> class TFlags {
public:
    using Int = std::underlying_type_t<Enum>;

    constexpr TFlags() = default;
    constexpr TFlags(Enum flag)
        : m_value(static_cast<Int>(flag))
    {
    }
    constexpr static TFlags FromInt(Int value)
    {
        TFlags flags;
        flags.m_value = value;
        return flags;
    }
    constexpr Int ToInt() const { return m_value; }

    constexpr bool testFlag(Enum flag) const
    {
        const Int bits = static_cast<Int>(flag);
        return (m_value & bits) == bits && (bits != 0 || m_value == 0);
    }
    constexpr TFlags &setFlag(Enum flag, bool on = true)
    {
        m_value = on ? (m_value | static_cast<Int>(flag)) : (m_value & ~static_cast<Int>(flag));
        return *this;
    }

    constexpr TFlags operator|(TFlags other) const { return FromInt(m_value | other.m_value); }
    constexpr TFlags operator|(Enum flag) const { return *this | TFlags(flag); }
    constexpr TFlags operator&(TFlags other) const { return FromInt(m_value & other.m_value); }
    constexpr TFlags operator&(Enum flag) const { return *this & TFlags(flag); }
    constexpr TFlags &operator|=(TFlags other) { return *this = *this | other; }
    constexpr TFlags &operator&=(TFlags other) { return *this = *this & other; }
    constexpr bool operator==(const TFlags &) const = default;
    // As the stored integer, the way the class library's sets convert.
    constexpr operator Int() const { return m_value; }

private:
    Int m_value = 0;
};

// Two flags of an enumeration make a set of them.
template <class Enum> struct IsFlagEnum : std::false_type {
};
template <class Enum>
requires IsFlagEnum<Enum>::value constexpr TFlags<Enum> operator|(Enum a, Enum b)
{
    return TFlags<Enum>(a) | b;
}

enum TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

enum TShiftStateElement : int {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
template <> struct IsFlagEnum<TShiftStateElement> : std::true_type {
};
using TShiftState = TFlags<TShiftStateElement>;

// Screen cursor identifiers; the standard cursors are negative.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;

enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TBorderIcon : int { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
template <> struct IsFlagEnum<TBorderIcon> : std::true_type {
};
using TBorderIcons = TFlags<TBorderIcon>;

enum TPosition : int { poDesigned, poDefault, poScreenCenter, poMainFormCenter };

enum TFontStyle : int { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
template <> struct IsFlagEnum<TFontStyle> : std::true_type {
};
using TFontStyles = TFlags<TFontStyle>;

// The names the layout stores an enumeration's values under, for the enumerations it stores.
struct TEnumName {
    std::string_view Name;
    int Value;
};
template <class Enum> inline constexpr std::span<const TEnumName> enumNames {};

namespace TypesDetail {
inline constexpr TEnumName alignNames[] = {{"alNone", alNone}, {"alTop", alTop},
    {"alBottom", alBottom}, {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};
inline constexpr TEnumName borderIconNames[] = {{"biSystemMenu", biSystemMenu},
    {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}};
inline constexpr TEnumName positionNames[] = {{"poDesigned", poDesigned}, {"poDefault", poDefault},
    {"poScreenCenter", poScreenCenter}, {"poMainFormCenter", poMainFormCenter}};
inline constexpr TEnumName fontStyleNames[] = {{"fsBold", fsBold}, {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
} // namespace TypesDetail

template <> inline constexpr std::span<const TEnumName> enumNames<TAlign> {TypesDetail::alignNames};
template <>
inline constexpr std::span<const TEnumName> enumNames<TBorderIcon> {TypesDetail::borderIconNames};
template <>
inline constexpr std::span<const TEnumName> enumNames<TPosition> {TypesDetail::positionNames};
template <>
inline constexpr std::span<const TEnumName> enumNames<TFontStyle> {TypesDetail::fontStyleNames};

// A value by its stored name, "alClient" or "Vcl::alClient"; nothing for an unknown name.
std::optional<int> EnumFromString(std::span<const TEnumName> names, std::string_view text);
// A set as stored, "[fsBold, fsItalic]" or "[]"; nothing unless every name is known.
std::optional<int> SetFromString(std::span<const TEnumName> names, std::string_view text);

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
