#pragma once

#include "Component.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

// The members a class publishes for the layout to reach by name: fields the layout fills with the
// controls it creates, methods it binds to their events. C++ knows no member by its name at run
// time, so a class lists them once in a table:
//
//   static constexpr auto ClassInfo = Vcl::Publish<TForm1>("TForm1",
//       Vcl::Field<&TForm1::Panel1>("Panel1"),
//       Vcl::Method<&TForm1::FormCreate>("FormCreate"));
//
// Each entry is a thunk made from the member pointer, so the compiler checks the member's type;
// calling a bound method is one indirect call, without a lookup or an allocation.
namespace Vcl {

namespace PublishedDetail {

// Its address names a parameter list.
template <class... Params> inline constexpr char parameterList = 0;

template <auto Member> struct MethodThunk;
template <class C, class... Params, void (C::*Member)(Params...)> struct MethodThunk<Member> {
    using Class = C;
    static constexpr const void *parameters = &parameterList<Params...>;
    static void Call(void *instance, Params... params)
    {
        (static_cast<C *>(instance)->*Member)(std::forward<Params>(params)...);
    }
};

// The thunk's address as an object, so that a table of them can be constant.
template <auto Member> inline constexpr auto methodCode = &MethodThunk<Member>::Call;

template <auto Member> struct FieldThunk;
template <class C, class T, T *C::*Member> struct FieldThunk<Member> {
    using Class = C;
    static bool Store(void *instance, TComponent *object)
    {
        T *typed = ObjectCast<T>(object);
        if (!typed)
            return false;
        static_cast<C *>(instance)->*Member = typed;
        return true;
    }
};

} // namespace PublishedDetail

// A published method. Its thunk's type is known only to the table; a caller gets it back by
// naming the parameters it passes, and gets nothing when they are not the method's.
struct TPublishedMethod {
    std::string_view Name;
    const void *Parameters = nullptr;
    const void *Code = nullptr;

    template <class... Params> auto CodeFor() const -> void (*)(void *instance, Params...)
    {
        using Function = void (*)(void *, Params...);
        if (Parameters != &PublishedDetail::parameterList<Params...>)
            return nullptr;
        return *static_cast<const Function *>(Code);
    }
};

// A published field: Store puts a control in it, or returns false when the control is not of the
// field's class.
struct TPublishedField {
    std::string_view Name;
    bool (*Store)(void *instance, TComponent *object) = nullptr;
};

// What a class publishes, in the order it lists them.
struct TPublishedClass {
    std::string_view Name;
    std::span<const TPublishedField> Fields;
    std::span<const TPublishedMethod> Methods;

    const TPublishedField *FindField(std::string_view name) const;
};

// An instance seen through its class's table: what the binding works on. Made only from a typed
// table, so that the instance is always of the class the thunks expect.
class TPublishedObject {
public:
    void *Instance() const { return m_instance; }
    const TPublishedClass &Class() const { return m_class; }

private:
    template <class C, std::size_t, std::size_t> friend class TPublished;
    TPublishedObject(void *instance, TPublishedClass publishedClass)
        : m_instance(instance)
        , m_class(publishedClass)
    {
    }

    void *m_instance;
    TPublishedClass m_class;
};

template <class C> struct TFieldEntry {
    TPublishedField Entry;
};
template <class C> struct TMethodEntry {
    TPublishedMethod Entry;
};

namespace PublishedDetail {
template <class C, class Entry>
inline constexpr bool isFieldOf = std::is_same_v<Entry, TFieldEntry<C>>;
template <class C, class Entry>
inline constexpr bool isEntryOf = isFieldOf<C, Entry> || std::is_same_v<Entry, TMethodEntry<C>>;
} // namespace PublishedDetail

template <auto Member> constexpr auto Field(std::string_view name)
{
    using Thunk = PublishedDetail::FieldThunk<Member>;
    return TFieldEntry<typename Thunk::Class> {{name, &Thunk::Store}};
}

template <auto Member> constexpr auto Method(std::string_view name)
{
    using Thunk = PublishedDetail::MethodThunk<Member>;
    return TMethodEntry<typename Thunk::Class> {
        {name, Thunk::parameters, &PublishedDetail::methodCode<Member>}};
}

// The table of class C, made by Publish.
template <class C, std::size_t FieldCount, std::size_t MethodCount> class TPublished {
public:
    using Class = C;

    std::string_view Name;
    std::array<TPublishedField, FieldCount> Fields {};
    std::array<TPublishedMethod, MethodCount> Methods {};

    TPublishedClass Info() const { return {Name, Fields, Methods}; }
    TPublishedObject Of(C &instance) const { return {&instance, Info()}; }
};

template <class C, class... Entries>
constexpr auto Publish(std::string_view name, Entries... entries)
{
    static_assert((PublishedDetail::isEntryOf<C, Entries> && ...),
        "a class publishes its own fields and methods");
    constexpr std::size_t fieldCount
        = (std::size_t(PublishedDetail::isFieldOf<C, Entries>) + ... + 0);
    TPublished<C, fieldCount, sizeof...(Entries) - fieldCount> published {name};
    std::size_t field = 0;
    std::size_t method = 0;
    const auto add = [&](const auto &entry) {
        if constexpr (PublishedDetail::isFieldOf<C, std::decay_t<decltype(entry)>>)
            published.Fields[field++] = entry.Entry;
        else
            published.Methods[method++] = entry.Entry;
    };
    (add(entries), ...);
    return published;
}

// The instance as its class publishes it; the class names its table ClassInfo.
template <class C> TPublishedObject Published(C &instance)
{
    static_assert(std::is_same_v<typename std::remove_cvref_t<decltype(C::ClassInfo)>::Class, C>,
        "the class lists its own published members, under its own name");
    return C::ClassInfo.Of(instance);
}

} // namespace Vcl
