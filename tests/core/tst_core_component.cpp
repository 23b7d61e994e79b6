// The layer's objects without any window: ownership, names, the cast by class, the sets with the
// names a layout stores, and an event handler's exception.
#include "CoreTest.h"

#include "vcl/Component.h"
#include "vcl/Events.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Vcl;

namespace {

using Log = std::vector<std::string>;

// Writes its name to a shared log when it is destroyed.
class TLogged : public TComponent {
    VCL_CLASS(TLogged, TComponent)

public:
    // The log is borrowed and written to in the destructor, so it must outlive the object. The
    // cases declare it before their components for that reason.
    TLogged(TComponent *owner, std::string name, Log *log)
        : TComponent(owner)
        , m_log(log)
    {
        SetName(name);
    }
    // Runs before the base class's destructor, so a component logs its own name ahead of those it
    // still owns.
    ~TLogged() override { m_log->push_back(Name()); }

private:
    Log *m_log;
};

class TLoggedChild : public TLogged {
    VCL_CLASS(TLoggedChild, TLogged)

public:
    using TLogged::TLogged;
};

// Destroys a sibling of the same owner as it goes.
class TTakesAlong : public TLogged {
    // The delete happens before ~TLogged logs this object's name, so the sibling's name comes
    // first in the log. With along left null the delete does nothing.
    VCL_CLASS(TTakesAlong, TLogged)

public:
    using TLogged::TLogged;
    TComponent *along = nullptr;
    ~TTakesAlong() override { delete along; }
};

// A comma is added only once there is text before it, so an empty name at the front leaves no
// trace: "" and "A" join to "A".
std::string Joined(const Log &names)
{
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

std::string Names(const TComponent &owner)
{
    Log names;
    for (const TComponent *component : owner.Components())
        names.push_back(component->Name());
    return Joined(names);
}

// A form's stand-in: a handler that throws what it is told to.
class Receiver {
public:
    int thrown = 0; // 0: nothing, 1: a standard exception, 2: an int
    TObject *lastSender = nullptr;

    void Notify(TObject *sender)
    {
        // Noted before anything is thrown, so the test can tell that the handler ran in every row.
        lastSender = sender;
        if (thrown == 1)
            throw std::runtime_error("failed");
        // An int is no std::exception, so only a catch (...) can stop it.
        if (thrown == 2)
            throw thrown;
    }

    // Publishes Notify under a string, which is how the event finds it when the test binds by
    // name.
    static constexpr auto ClassInfo
        = Publish<Receiver>("Receiver", Method<&Receiver::Notify>("Notify"));
};

// Report is handed over as a plain function and has no object to keep results in, so they go to
// globals. The case resets both before each event call.
TObject *g_reportedSender = nullptr;
int g_reports = 0;

void Report(TObject *sender)
{
    g_reportedSender = sender;
    ++g_reports;
}

} // namespace

CORE_TEST(Component, ownerDestroysItsComponentsLastFirst)
{
    Log log;
    {
        TLogged owner(nullptr, "Owner", &log);
        new TLogged(&owner, "A", &log);
        auto *b = new TLogged(&owner, "B", &log);
        // Owned by B, so it is missing from the owner's names and from its count of 3.
        new TLogged(b, "B1", &log);
        new TLogged(&owner, "C", &log);
        CORE_COMPARE(Names(owner), "A,B,C");
        CORE_COMPARE(b->Owner(), static_cast<TComponent *>(&owner));
        CORE_COMPARE(owner.ComponentCount(), 3);
    }
    // The owner logs itself first, then its components go from last to first. B takes B1 with it
    // before A's turn comes.
    CORE_COMPARE(Joined(log), "Owner,C,B,B1,A");
}

CORE_TEST(Component, componentDestroyedFirstLeavesItsOwner)
{
    Log log;
    TLogged owner(nullptr, "Owner", &log);
    new TLogged(&owner, "A", &log);
    auto *b = new TLogged(&owner, "B", &log);
    new TLogged(&owner, "C", &log);
    // Must also take B off the owner's list; otherwise DestroyComponents below would delete it a
    // second time.
    delete b;
    CORE_COMPARE(Names(owner), "A,C");
    CORE_VERIFY(!owner.FindComponent("B"));
    owner.DestroyComponents();
    // B was logged by the explicit delete, C and A by DestroyComponents. The owner is still alive
    // here, so its name is not in the log.
    CORE_COMPARE(Joined(log), "B,C,A");
    CORE_COMPARE(owner.ComponentCount(), 0);
}

CORE_TEST(Component, componentTakingASiblingAlong)
{
    Log log;
    {
        TLogged owner(nullptr, "Owner", &log);
        auto *a = new TLogged(&owner, "A", &log);
        new TLogged(&owner, "B", &log);
        auto *c = new TTakesAlong(&owner, "C", &log);
        // C is destroyed first and deletes A while the owner is still working through its list.
        // The owner then has to go on with B and not touch A again, which gives Owner,A,C,B.
        c->along = a;
    }
    CORE_COMPARE(Joined(log), "Owner,A,C,B");
}

namespace {

struct FindRow {
    const char *name;
    std::string sought;
    std::string found;
};

std::vector<FindRow> findRows()
{
    return {
        {"first", "Image1", "Image1"},
        {"last", "Panel1", "Panel1"},
        {"names compare exactly", "panel1", ""},
        {"unknown", "Panel2", ""},
        {"empty name finds no unnamed component", "", ""},
        {"owned by a component, not by the owner", "Inner", ""},
    };
}

} // namespace

CORE_DATA_TEST(Component, findComponent, FindRow, findRows)
{
    Log log;
    TLogged owner(nullptr, "Form1", &log);
    new TLogged(&owner, "", &log);
    new TLogged(&owner, "Image1", &log);
    auto *panel = new TLogged(&owner, "Panel1", &log);
    // One level further down: the search covers the owner's direct components only, so "Inner"
    // must not be found.
    new TLogged(panel, "Inner", &log);
    const TComponent *component = owner.FindComponent(row.sought);
    CORE_COMPARE(component ? component->Name() : std::string(), row.found);
}

CORE_TEST(Component, objectCast)
{
    Log log;
    TLoggedChild child(nullptr, "child", &log);
    TLogged plain(nullptr, "plain", &log);
    // The casts start from a TObject pointer, so the answer has to come from the object's class at
    // run time.
    TObject *asObject = &child;
    CORE_COMPARE(ObjectCast<TLoggedChild>(asObject), &child);
    CORE_COMPARE(ObjectCast<TLogged>(asObject), static_cast<TLogged *>(&child));
    CORE_COMPARE(ObjectCast<TComponent>(asObject), static_cast<TComponent *>(&child));
    CORE_COMPARE(ObjectCast<TObject>(asObject), asObject);
    CORE_VERIFY(!ObjectCast<TLoggedChild>(static_cast<TObject *>(&plain)));
    CORE_VERIFY(!ObjectCast<TTakesAlong>(asObject)); // a sibling class
    CORE_VERIFY(!ObjectCast<TComponent>(static_cast<TObject *>(nullptr)));
    CORE_COMPARE(child.ClassType().Name, std::string_view("Vcl::TLoggedChild"));
    // Compares addresses: Base points at the parent's own StaticClass object.
    CORE_COMPARE(child.ClassType().Base, &TLogged::StaticClass);
    CORE_VERIFY(child.InheritsFrom(TComponent::StaticClass));
    CORE_VERIFY(!plain.InheritsFrom(TLoggedChild::StaticClass));
}

CORE_TEST(Component, flags)
{
    TShiftState shift;
    CORE_VERIFY(!shift);
    // setFlag returns the set itself, which allows the chained call.
    shift.setFlag(ssShift).setFlag(ssLeft);
    CORE_VERIFY(shift.testFlag(ssShift));
    CORE_VERIFY(shift.testFlag(ssLeft));
    CORE_VERIFY(!shift.testFlag(ssCtrl));
    CORE_VERIFY(shift == TShiftState(ssShift | ssLeft));
    CORE_COMPARE(int(shift), int(ssShift | ssLeft));
    shift.setFlag(ssShift, false);
    CORE_VERIFY(shift == TShiftState(ssLeft));
    // Masking with ssCtrl drops ssAlt and keeps the one common flag.
    CORE_VERIFY(((TShiftState(ssAlt) | ssCtrl) & ssCtrl) == TShiftState(ssCtrl));
    CORE_VERIFY(TBorderIcons(biSystemMenu | biHelp).testFlag(biHelp));
}

namespace {

struct NameRow {
    const char *name;
    std::string text;
    // Chooses the reader: true for a set in brackets, false for a single enum name.
    bool isSet;
    int value; // -1: refused
};

// Spaces are ignored in a set, even inside a name, but an enum name with a leading space is
// refused. The empty set is a success with value 0, which is why refusal needs -1.
std::vector<NameRow> nameRows()
{
    return {
        {"enum", "alClient", false, alClient},
        {"enum, first value", "alNone", false, alNone},
        {"enum in the layer's scope", "Vcl::alTop", false, alTop},
        {"enum, unknown", "alMiddle", false, -1},
        {"enum, other case", "alclient", false, -1},
        {"enum with a space", " alClient", false, -1},
        {"empty set", "[]", true, 0},
        {"set of one", "[biHelp]", true, biHelp},
        {"set as stored", "[biSystemMenu, biMinimize]", true, biSystemMenu | biMinimize},
        {"set, spaces anywhere", "[ bi System Menu ,biHelp ]", true, biSystemMenu | biHelp},
        {"set, a tab around a name", "[\tbiHelp]", true, biHelp},
        {"set, only a tab", "[\t]", true, -1},
        {"set, empty name", "[biHelp,]", true, -1},
        {"set, unknown name", "[biHelp, biClose]", true, -1},
        {"set without brackets", "biHelp", true, -1},
        {"set, one bracket", "[", true, -1},
    };
}

} // namespace

CORE_DATA_TEST(Component, storedNames, NameRow, nameRows)
{
    const std::optional<int> read = row.isSet ? SetFromString(enumNames<TBorderIcon>, row.text)
                                              : EnumFromString(enumNames<TAlign>, row.text);
    CORE_COMPARE(read.value_or(-1), row.value);
}

namespace {

struct ThrowRow {
    const char *name;
    int thrown;
};

std::vector<ThrowRow> throwRows()
{
    return {{"nothing thrown", 0}, {"a standard exception", 1}, {"anything else", 2}};
}

} // namespace

CORE_DATA_TEST(Component, eventExceptionsGoToTheHandler, ThrowRow, throwRows)
{
    Log log;
    TLogged sender(nullptr, "Panel1", &log);
    Receiver receiver;
    receiver.thrown = row.thrown;
    TNotifyEvent event;
    CORE_VERIFY(!event);
    CORE_VERIFY(event.Bind(Published(receiver), "Notify") == BindResult::Bound);
    CORE_VERIFY(bool(event));
    g_reports = 0;
    g_reportedSender = nullptr;
    SetExceptionHandler(Report);
    event(&sender);
    // Cleared before the first comparison, because a failed one throws and would leave Report
    // installed for the cases that follow.
    SetExceptionHandler(nullptr);
    CORE_COMPARE(receiver.lastSender, static_cast<TObject *>(&sender));
    CORE_COMPARE(g_reports, row.thrown ? 1 : 0);
    CORE_COMPARE(g_reportedSender, row.thrown ? static_cast<TObject *>(&sender) : nullptr);
    // Invoke leaves the exception to its caller.
    bool threw = false;
    // Caught here because an exception leaving the body would count as a failure of the row.
    try {
        event.Invoke(&sender);
    } catch (...) {
        threw = true;
    }
    CORE_COMPARE(threw, row.thrown != 0);
    // The count has not moved since the first call, so Invoke did not report the exception as well
    // as passing it on.
    CORE_COMPARE(g_reports, row.thrown ? 1 : 0);
}
