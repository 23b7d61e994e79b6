#pragma once

#include "Colors.h"
#include "Types.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The properties a class stores in a layout, for the layout reader to set by name. A class lists
// its own in a constant table, after the properties of its base:
//
//   static constexpr auto StoredProperties = Vcl::StoredProperties(
//       Vcl::Property<&TPanel::Caption, &TPanel::SetCaption>("Caption"),
//       Vcl::Property<&TPanel::Color, &TPanel::SetColor>("Color"),
//       Vcl::SubObject<&TForm::Font>("Font"));
//
// Each entry is a thunk made from the member pointers, so the compiler checks the getter's and
// the setter's types against each other and against the kinds a layout stores.
namespace Vcl {

enum class TPropertyKind { Integer, Boolean, String, Color, Enumeration, Set, Data, Object };

// What the reader read for a property, already checked against its kind.
struct TStoredValue {
    std::string_view Text; // a string's UTF-8, a data property's bytes
    int Integer = 0; // an integer, a boolean (0 or 1), a colour, an enumeration's or a set's value
};

struct TPropertyInfo {
    std::string_view Name;
    TPropertyKind Kind = TPropertyKind::Integer;
    std::span<const TEnumName> Names; // an enumeration's or a set's
    // Null for a property that cannot be set.
    void (*Set)(TObject *instance, const TStoredValue &value) = nullptr;
    // Whether the property reads back the value just set: a setting the layer cannot honour, or
    // data it cannot use, keeps a value of its own.
    bool (*ReadsBack)(const TObject *instance, const TStoredValue &value) = nullptr;
    // A part of the object with properties of its own (Font in Font.Height); null when none.
    TObject *(*Object)(TObject *instance) = nullptr;
};

// How a property's type is stored: its kind and the value the reader hands over. A platform adds
// its own string and byte types.
template <class T, class = void> struct TPropertyType;

template <> struct TPropertyType<int> {
    static constexpr TPropertyKind Kind = TPropertyKind::Integer;
    static int From(const TStoredValue &value) { return value.Integer; }
};
template <> struct TPropertyType<bool> {
    static constexpr TPropertyKind Kind = TPropertyKind::Boolean;
    static bool From(const TStoredValue &value) { return value.Integer != 0; }
};
template <> struct TPropertyType<TColor> {
    static constexpr TPropertyKind Kind = TPropertyKind::Color;
    static TColor From(const TStoredValue &value) { return TColor {value.Integer}; }
};
template <> struct TPropertyType<std::string_view> {
    static constexpr TPropertyKind Kind = TPropertyKind::String;
    static std::string_view From(const TStoredValue &value) { return value.Text; }
};
template <> struct TPropertyType<std::string> {
    static constexpr TPropertyKind Kind = TPropertyKind::String;
    static std::string From(const TStoredValue &value) { return std::string(value.Text); }
};
template <class Enum>
struct TPropertyType<Enum, std::enable_if_t<std::is_enum_v<Enum> && !IsFlagEnum<Enum>::value>> {
    static_assert(!enumNames<Enum>.empty(), "an enumeration stored in a layout names its values");
    static constexpr TPropertyKind Kind = TPropertyKind::Enumeration;
    static constexpr std::span<const TEnumName> Names = enumNames<Enum>;
    static Enum From(const TStoredValue &value) { return static_cast<Enum>(value.Integer); }
};
template <class Flag> struct TPropertyType<TFlags<Flag>> {
    static_assert(!enumNames<Flag>.empty(), "a set stored in a layout names its flags");
    static constexpr TPropertyKind Kind = TPropertyKind::Set;
    static constexpr std::span<const TEnumName> Names = enumNames<Flag>;
    static TFlags<Flag> From(const TStoredValue &value)
    {
        return TFlags<Flag>::FromInt(value.Integer);
    }
};

namespace PropertiesDetail {

template <class Member> struct MemberOf;
template <class C, class R> struct MemberOf<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class R> struct MemberOf<R (C::*)()> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class P> struct MemberOf<void (C::*)(P)> {
    using Class = C;
    using Value = std::remove_cvref_t<P>;
};
template <auto Member> using ClassOf = typename MemberOf<decltype(Member)>::Class;
template <auto Member> using ValueOf = typename MemberOf<decltype(Member)>::Value;

template <class T> constexpr std::span<const TEnumName> NamesOf()
{
    if constexpr (requires { TPropertyType<T>::Names; })
        return TPropertyType<T>::Names;
    else
        return {};
}

} // namespace PropertiesDetail

namespace PropertiesDetail {

// Class templates, so that their functions are compiled once the classes are complete: a class's
// table is made inside its own definition.
template <auto Getter, auto Setter> struct PropertyThunk {
    using Value = ValueOf<Setter>;
    using Type = TPropertyType<Value>;
    static void Set(TObject *instance, const TStoredValue &value)
    {
        (static_cast<ClassOf<Setter> *>(instance)->*Setter)(Type::From(value));
    }
    static bool ReadsBack(const TObject *instance, const TStoredValue &value)
    {
        return (static_cast<const ClassOf<Getter> *>(instance)->*Getter)() == Type::From(value);
    }
};

template <auto Getter> struct SubObjectThunk {
    static TObject *Object(TObject *instance)
    {
        return (static_cast<ClassOf<Getter> *>(instance)->*Getter)();
    }
};

} // namespace PropertiesDetail

// A property read with Getter and set with Setter, of a type a layout stores.
template <auto Getter, auto Setter> constexpr TPropertyInfo Property(std::string_view name)
{
    using Thunk = PropertiesDetail::PropertyThunk<Getter, Setter>;
    using Value = typename Thunk::Value;
    static_assert(std::is_convertible_v<PropertiesDetail::ValueOf<Getter>,
                      Value> || std::is_same_v<Value, std::string_view>,
        "a property reads what it is set to");
    return {name, Thunk::Type::Kind, PropertiesDetail::NamesOf<Value>(), &Thunk::Set,
        &Thunk::ReadsBack, nullptr};
}

// A part of the object, reached by a dotted name (Font in Font.Height), that cannot itself be
// set.
template <auto Getter> constexpr TPropertyInfo SubObject(std::string_view name)
{
    return {name, TPropertyKind::Object, {}, nullptr, nullptr,
        &PropertiesDetail::SubObjectThunk<Getter>::Object};
}

template <class... Entries> constexpr auto StoredProperties(Entries... entries)
{
    return std::array<TPropertyInfo, sizeof...(Entries)> {entries...};
}

// The property of that name of the object's class or of a base, the class's own first.
const TPropertyInfo *FindProperty(const TClass &objectClass, std::string_view name);

} // namespace Vcl
