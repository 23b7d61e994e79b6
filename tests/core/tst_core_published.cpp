// The table a class publishes its methods in: found by name, handed out only to a caller that
// names the method's parameters, and run on the instance it was taken for.
#include "CoreTest.h"

#include "vcl/Published.h"

#include <string>

using namespace Vcl;

namespace {

// What one call left behind. The instance is kept as a bare address, so that a test can tell which
// object the method ran on.
struct Call {
    std::string method;
    const void *instance = nullptr;
    std::vector<int> arguments;
};

// Its methods do nothing but record their own name, this and their arguments, so a test sees which
// code ran, on what and with which values.
class Receiver {
public:
    std::vector<Call> calls;

    void Notify(int sender) { calls.push_back({"Notify", this, {sender}}); }
    void Press(int sender, int button, int x, int y)
    {
        calls.push_back({"Press", this, {sender, button, x, y}});
    }
    // The same name twice: the caller gets the one whose parameters it passes.
    void Twice(int sender) { calls.push_back({"Twice(int)", this, {sender}}); }
    // The long is narrowed to int to fit the shared argument list, so tests should pass values
    // that an int holds.
    void Twice(int sender, long y)
    {
        calls.push_back({"Twice(int, long)", this, {sender, int(y)}});
    }

    using One = void (Receiver::*)(int);
    using Two = void (Receiver::*)(int, long);
    // The table keeps the order given here, which the tests index by. &Receiver::Twice alone names
    // two functions; the casts to One and Two pick one each, and both are published under the same
    // name.
    static constexpr auto ClassInfo = Vcl::Publish<Receiver>("Receiver",
        Vcl::Method<&Receiver::Notify>("Notify"), Vcl::Method<&Receiver::Press>("Press"),
        Vcl::Method<One(&Receiver::Twice)>("Twice"), Vcl::Method<Two(&Receiver::Twice)>("Twice"));
};

// Something laid out before the receiver in an object that holds one.
struct Padding {
    // The virtual destructor and the int give this base a size of its own, so the Receiver base of
    // a Holder does not start where the Holder does.
    virtual ~Padding() = default;
    int padding = 0;
};
struct Holder : Padding, Receiver { };

// Finds the index-th entry of that name, counting from 0, or nullptr. The index drops only when
// the name matches: for "Twice" and 1, the first Twice lowers it to 0 and the second is returned.
const TPublishedMethod *method(const TPublishedObject &object, std::string_view name, int index)
{
    for (const TPublishedMethod &entry : object.Class().Methods) {
        if (entry.Name == name && index-- == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

CORE_TEST(Published, tableListsInOrder)
{
    Receiver receiver;
    const TPublishedObject published = Published(receiver);
    CORE_COMPARE(published.Class().Name, std::string_view("Receiver"));
    CORE_COMPARE(published.Class().Fields.size(), std::size_t(0));
    CORE_COMPARE(published.Class().Methods.size(), std::size_t(4));
    CORE_COMPARE(published.Class().Methods[0].Name, std::string_view("Notify"));
    CORE_COMPARE(published.Class().Methods[3].Name, std::string_view("Twice"));
    // Methods and fields are looked up apart: a method's name finds no field.
    CORE_VERIFY(!published.Class().FindField("Notify"));
}

namespace {

struct CodeRow {
    const char *name;
    const char *method;
    int index; // among the methods of that name
    int parameters; // 1: (int), 2: (int, long), 4: (int, int, int, int)
    const char *called; // nullptr: no code for these parameters
};

// CodeFor answers for the one entry it is called on. The second Twice gives no code for (int),
// although the first entry of that name would.
std::vector<CodeRow> codeRows()
{
    return {
        {"one parameter", "Notify", 0, 1, "Notify"},
        {"four parameters", "Press", 0, 4, "Press"},
        {"fewer parameters than the method's", "Press", 0, 1, nullptr},
        {"more parameters than the method's", "Notify", 0, 4, nullptr},
        {"a parameter of another type", "Notify", 0, 2, nullptr},
        {"same name, first entry", "Twice", 0, 1, "Twice(int)"},
        {"same name, second entry", "Twice", 1, 2, "Twice(int, long)"},
        {"same name, parameters of the other entry", "Twice", 1, 1, nullptr},
    };
}

} // namespace

CORE_DATA_TEST(Published, codeForParameters, CodeRow, codeRows)
{
    Receiver receiver;
    const TPublishedObject published = Published(receiver);
    const TPublishedMethod *entry = method(published, row.method, row.index);
    CORE_VERIFY(entry);
    // Set only when an entry hands out code, so that a refusal can be told from code that ran and
    // recorded nothing.
    bool found = false;
    // The parameter list is a template argument, fixed at compile time, so each list a row can ask
    // for needs a branch of its own. A new value of parameters needs one too; otherwise it lands
    // in the last branch.
    if (row.parameters == 1) {
        if (const auto code = entry->CodeFor<int>()) {
            found = true;
            code(published.Instance(), 7);
        }
    } else if (row.parameters == 2) {
        if (const auto code = entry->CodeFor<int, long>()) {
            found = true;
            code(published.Instance(), 7, 8);
        }
    } else if (const auto code = entry->CodeFor<int, int, int, int>()) {
        found = true;
        code(published.Instance(), 7, 8, 9, 10);
    }
    CORE_COMPARE(found, row.called != nullptr);
    // Refused code must leave no call behind, and code handed out must run the method exactly
    // once.
    CORE_COMPARE(receiver.calls.size(), std::size_t(row.called ? 1 : 0));
    if (row.called)
        CORE_COMPARE(receiver.calls.front().method, std::string(row.called));
}

CORE_TEST(Published, boundMethodRunsOnItsInstance)
{
    Receiver first;
    Holder holder;
    Receiver &second = holder;
    // Naming Receiver makes the holder convert to its Receiver base before its address is taken.
    // The address of the whole Holder would be wrong for code that expects a Receiver.
    const TPublishedObject published = Published<Receiver>(holder);
    CORE_COMPARE(published.Instance(), static_cast<void *>(&second));
    const auto code = method(published, "Press", 0)->CodeFor<int, int, int, int>();
    CORE_VERIFY(code);
    // The values would show an argument that is swapped, loses its sign (-3) or is cut to 16 bits
    // (70000).
    code(published.Instance(), 1, 2, -3, 70000);
    // A second receiver that nothing is bound to must stay untouched.
    CORE_VERIFY(first.calls.empty());
    CORE_COMPARE(second.calls.size(), std::size_t(1));
    CORE_COMPARE(second.calls.front().instance, static_cast<const void *>(&second));
    CORE_VERIFY(second.calls.front().arguments == (std::vector<int> {1, 2, -3, 70000}));
}
