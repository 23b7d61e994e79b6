// The layer's objects without any window: ownership, names, the cast by class and the sets.
#include "vcl/Component.h"
#include "vcl/Events.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace Vcl;

namespace {

// Writes its name to a shared log when it is destroyed.
class TLogged : public TComponent {
    VCL_CLASS(TLogged, TComponent)

public:
    // The name is set in the constructor body, once the base has registered the component with its
    // owner. The log is borrowed and must outlive the component; the tests declare it first, so
    // that it is destroyed last.
    TLogged(TComponent *owner, std::string name, std::vector<std::string> *log)
        : TComponent(owner)
        , m_log(log)
    {
        SetName(name);
    }
    // Runs before the base destructor, so the name can still be read, and an owner is logged ahead
    // of the components its base destructor then destroys.
    ~TLogged() override { m_log->push_back(Name()); }

private:
    std::vector<std::string> *m_log;
};

// Adds nothing but one more level of class, which objectCast needs for casts down and up.
class TLoggedChild : public TLogged {
    VCL_CLASS(TLoggedChild, TLogged)

public:
    using TLogged::TLogged;
};

// Destroys a sibling of the same owner as it goes.
class TTakesAlong : public TLogged {
    VCL_CLASS(TTakesAlong, TLogged)

public:
    using TLogged::TLogged;
    TComponent *along = nullptr;
    // Runs before the destructor of TLogged, so the sibling's name reaches the log before this
    // one's. Deleting the default null does nothing.
    ~TTakesAlong() override { delete along; }
};

// A form's stand-in: a handler that throws what it is told to.
class Receiver {
public:
    int thrown = 0; // 0: nothing, 1: a standard exception, 2: an int
    TObject *lastSender = nullptr;

    void Notify(TObject *sender)
    {
        // Stored before anything is thrown, so the test can tell that the handler was reached even
        // when it fails.
        lastSender = sender;
        if (thrown == 1)
            throw std::runtime_error("failed");
        // An int is not a std::exception, so only a catch-all handler stops it.
        if (thrown == 2)
            throw thrown;
    }

    // Publishes the method under a text name, which is how Bind finds it in the event test.
    static constexpr auto ClassInfo
        = Publish<Receiver>("Receiver", Method<&Receiver::Notify>("Notify"));
};

// Report is a plain function with no object to keep results in, so they go into globals, which the
// event test resets for each row.
TObject *g_reportedSender = nullptr;
int g_reports = 0;

void Report(TObject *sender)
{
    g_reportedSender = sender;
    ++g_reports;
}

QStringList Names(const std::vector<std::string> &log)
{
    QStringList names;
    for (const std::string &name : log)
        names << QString::fromStdString(name);
    return names;
}

// Keeps the order of the owner's list, which is the order of creation.
QStringList Names(const TComponent &owner)
{
    QStringList names;
    for (const TComponent *component : owner.Components())
        names << QString::fromStdString(component->Name());
    return names;
}

} // namespace

class tst_Component : public QObject {
    Q_OBJECT

private slots:
    void ownerDestroysItsComponentsLastFirst();
    void componentDestroyedFirstLeavesItsOwner();
    void componentTakingASiblingAlong();
    void findComponent_data();
    void findComponent();
    void objectCast();
    void flags();
    void storedNames_data();
    void storedNames();
    void eventExceptionsGoToTheHandler_data();
    void eventExceptionsGoToTheHandler();
};

void tst_Component::ownerDestroysItsComponentsLastFirst()
{
    std::vector<std::string> log;
    {
        // The inner scope destroys the owner while the log is still alive to be checked.
        TLogged owner(nullptr, "Owner", &log);
        new TLogged(&owner, "A", &log);
        auto *b = new TLogged(&owner, "B", &log);
        // Owned by B, so it is missing from the owner's own list and from its count of 3.
        new TLogged(b, "B1", &log);
        new TLogged(&owner, "C", &log);
        QCOMPARE(Names(owner), (QStringList {"A", "B", "C"}));
        QCOMPARE(b->Owner(), &owner);
        QCOMPARE(owner.ComponentCount(), 3);
    }
    // The owner logs itself, then its components go from last to first: C, then B, which takes its
    // own B1 with it, then A.
    QCOMPARE(Names(log), (QStringList {"Owner", "C", "B", "B1", "A"}));
}

void tst_Component::componentDestroyedFirstLeavesItsOwner()
{
    std::vector<std::string> log;
    TLogged owner(nullptr, "Owner", &log);
    new TLogged(&owner, "A", &log);
    auto *b = new TLogged(&owner, "B", &log);
    new TLogged(&owner, "C", &log);
    // Deleting a component directly is allowed: it takes itself off its owner's list, so
    // DestroyComponents below does not delete it a second time.
    delete b;
    QCOMPARE(Names(owner), (QStringList {"A", "C"}));
    QVERIFY(!owner.FindComponent("B"));
    // Empties the owner without destroying it, so "Owner" is not yet in the log.
    owner.DestroyComponents();
    QCOMPARE(Names(log), (QStringList {"B", "C", "A"}));
    QCOMPARE(owner.ComponentCount(), 0);
}

void tst_Component::componentTakingASiblingAlong()
{
    std::vector<std::string> log;
    {
        TLogged owner(nullptr, "Owner", &log);
        auto *a = new TLogged(&owner, "A", &log);
        new TLogged(&owner, "B", &log);
        auto *c = new TTakesAlong(&owner, "C", &log);
        c->along = a;
    }
    // C goes first as the last created; its destructor deletes A, which is logged before C itself.
    // A has then left the list, so the owner goes on to B alone. An owner walking a saved copy of
    // its list would delete A twice.
    QCOMPARE(Names(log), (QStringList {"Owner", "A", "C", "B"}));
}

void tst_Component::findComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("first") << "Image1"
                           << "Image1";
    QTest::newRow("last") << "Panel1"
                          << "Panel1";
    QTest::newRow("names compare exactly") << "panel1"
                                           << "";
    QTest::newRow("unknown") << "Panel2"
                             << "";
    QTest::newRow("empty name finds no unnamed component") << ""
                                                           << "";
    QTest::newRow("owned by a component, not by the owner") << "Inner"
                                                            << "";
}

void tst_Component::findComponent()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    std::vector<std::string> log;
    TLogged owner(nullptr, "Form1", &log);
    new TLogged(&owner, "", &log);
    new TLogged(&owner, "Image1", &log);
    auto *panel = new TLogged(&owner, "Panel1", &log);
    // The search covers the components the form owns directly and does not descend into the
    // panel's.
    new TLogged(panel, "Inner", &log);
    const TComponent *component = owner.FindComponent(name.toStdString());
    QCOMPARE(component ? QString::fromStdString(component->Name()) : QString(), found);
}

void tst_Component::objectCast()
{
    std::vector<std::string> log;
    TLoggedChild child(nullptr, "child", &log);
    TLogged plain(nullptr, "plain", &log);
    // The casts start from the base pointer, so their results depend on the object's class at run
    // time and not on the pointer's type.
    TObject *asObject = &child;
    QCOMPARE(ObjectCast<TLoggedChild>(asObject), &child);
    QCOMPARE(ObjectCast<TLogged>(asObject), static_cast<TLogged *>(&child));
    QCOMPARE(ObjectCast<TComponent>(asObject), static_cast<TComponent *>(&child));
    QCOMPARE(ObjectCast<TObject>(asObject), asObject);
    // The object is a plain TLogged; a cast down to a class it is not gives null.
    QVERIFY(!ObjectCast<TLoggedChild>(static_cast<TObject *>(&plain)));
    QVERIFY(!ObjectCast<TTakesAlong>(asObject)); // a sibling class
    QVERIFY(!ObjectCast<TComponent>(static_cast<TObject *>(nullptr)));
    // The name carries the layer's scope, although the class is declared in this test's unnamed
    // namespace.
    QCOMPARE(child.ClassType().Name, std::string_view("Vcl::TLoggedChild"));
    // Classes are compared by the address of their StaticClass, of which each class has one.
    QCOMPARE(child.ClassType().Base, &TLogged::StaticClass);
    QVERIFY(child.InheritsFrom(TComponent::StaticClass));
    QVERIFY(!plain.InheritsFrom(TLoggedChild::StaticClass));
}

void tst_Component::flags()
{
    TShiftState shift;
    QVERIFY(!shift);
    // setFlag returns the set itself, so calls can be chained.
    shift.setFlag(ssShift).setFlag(ssLeft);
    QVERIFY(shift.testFlag(ssShift));
    QVERIFY(shift.testFlag(ssLeft));
    QVERIFY(!shift.testFlag(ssCtrl));
    QCOMPARE(shift, TShiftState(ssShift | ssLeft));
    QCOMPARE(int(shift), ssShift | ssLeft);
    // Clears this one flag and leaves ssLeft as it was.
    shift.setFlag(ssShift, false);
    QCOMPARE(shift, TShiftState(ssLeft));
    QCOMPARE((TShiftState(ssAlt) | ssCtrl) & ssCtrl, TShiftState(ssCtrl));
    QVERIFY(TBorderIcons(biSystemMenu | biHelp).testFlag(biHelp));
}

void tst_Component::storedNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isSet");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("enum") << "alClient" << false << int(alClient);
    QTest::newRow("enum, first value") << "alNone" << false << int(alNone);
    // The scope prefix is accepted, and the result is the same as for the bare name.
    QTest::newRow("enum in the layer's scope") << "Vcl::alTop" << false << int(alTop);
    QTest::newRow("enum, unknown") << "alMiddle" << false << -1;
    QTest::newRow("enum, other case") << "alclient" << false << -1;
    QTest::newRow("enum with a space") << " alClient" << false << -1;
    // An empty set is a successful read with value 0, and so differs from a refused text, which
    // the table marks with -1.
    QTest::newRow("empty set") << "[]" << true << 0;
    QTest::newRow("set of one") << "[biHelp]" << true << int(biHelp);
    QTest::newRow("set as stored")
        << "[biSystemMenu, biMinimize]" << true << int(biSystemMenu | biMinimize);
    // Sets drop spaces even inside a name, so "bi System Menu" reads as biSystemMenu; an enum is
    // refused for a single leading space.
    QTest::newRow("set, spaces anywhere")
        << "[ bi System Menu ,biHelp ]" << true << int(biSystemMenu | biHelp);
    QTest::newRow("set, a tab around a name") << "[\tbiHelp]" << true << int(biHelp);
    // A tab is accepted beside a name but does not by itself make an empty set: this is refused,
    // where "[]" gives 0.
    QTest::newRow("set, only a tab") << "[\t]" << true << -1;
    // One bad name refuses the whole set; the valid biHelp before the comma is not returned on its
    // own.
    QTest::newRow("set, empty name") << "[biHelp,]" << true << -1;
    QTest::newRow("set, unknown name") << "[biHelp, biClose]" << true << -1;
    QTest::newRow("set without brackets") << "biHelp" << true << -1;
    QTest::newRow("set, one bracket") << "[" << true << -1;
}

void tst_Component::storedNames()
{
    QFETCH(QString, text);
    QFETCH(bool, isSet);
    QFETCH(int, value);
    const std::string stored = text.toStdString();
    // Both readers return an optional int, so one table serves sets and single values; isSet picks
    // the reader.
    const std::optional<int> read = isSet ? SetFromString(enumNames<TBorderIcon>, stored)
                                          : EnumFromString(enumNames<TAlign>, stored);
    QCOMPARE(read.value_or(-1), value);
}

void tst_Component::eventExceptionsGoToTheHandler_data()
{
    QTest::addColumn<int>("thrown");
    // The numbers are those that Receiver::thrown understands.
    QTest::newRow("nothing thrown") << 0;
    QTest::newRow("a standard exception") << 1;
    QTest::newRow("anything else") << 2;
}

void tst_Component::eventExceptionsGoToTheHandler()
{
    QFETCH(int, thrown);
    std::vector<std::string> log;
    TLogged sender(nullptr, "Panel1", &log);
    Receiver receiver;
    receiver.thrown = thrown;
    TNotifyEvent event;
    // An event with nothing bound tests false, and true once Bind has succeeded.
    QVERIFY(!event);
    QCOMPARE(event.Bind(Published(receiver), "Notify"), BindResult::Bound);
    QVERIFY(bool(event));
    g_reports = 0;
    g_reportedSender = nullptr;
    SetExceptionHandler(Report);
    // Calling the event like a function catches what the handler throws and passes the sender to
    // the installed exception handler; otherwise the exception would end this test here.
    event(&sender);
    // Uninstalls Report, since the handler is shared by the whole program and would otherwise stay
    // in place after this row.
    SetExceptionHandler(nullptr);
    QCOMPARE(receiver.lastSender, static_cast<TObject *>(&sender));
    QCOMPARE(g_reports, thrown ? 1 : 0);
    // The handler is told which object's event failed: the same sender that was passed to the
    // event.
    QCOMPARE(g_reportedSender, thrown ? static_cast<TObject *>(&sender) : nullptr);
    // Invoke leaves the exception to its caller.
    bool threw = false;
    try {
        // The receiver is still set to throw, so this second call fails in the same way as the
        // first.
        event.Invoke(&sender);
    } catch (...) {
        threw = true;
    }
    QCOMPARE(threw, thrown != 0);
    QCOMPARE(g_reports, thrown ? 1 : 0);
}

// Nothing here needs an event loop or a window, so no application object is created.
QTEST_APPLESS_MAIN(tst_Component)

#include "tst_component.moc"
