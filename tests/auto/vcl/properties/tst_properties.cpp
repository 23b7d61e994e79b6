// The tables of stored properties, without any window: lookup by name through the bases, setting
// through the thunks, reading back, and the parts reached by a dotted name.
#include "vcl/Component.h"
#include "vcl/Properties.h"

#include <QtTest>

using namespace Vcl;

namespace {

// Three small classes carry tables of stored properties: TDerived inherits from TBase, and holds a
// TPart as a member. FindProperty() takes a class and a name and gives the matching entry, or
// null. An entry's Set writes a value through the setter, ReadsBack tells whether the getter now
// agrees, and Object leads to a part, whose own class is then searched in turn. Each test that
// needs an object builds its own, so no state passes between tests.
class TPart : public TObject {
    VCL_CLASS(TPart, TObject)

public:
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }

    // The function needs its Vcl:: prefix, since inside the class the bare name means this member.
    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TPart::Size, &TPart::SetSize>("Size"));

private:
    int m_size = 0;
};

class TBase : public TComponent {
    VCL_CLASS(TBase, TComponent)

public:
    int Left() const { return m_left; }
    void SetLeft(int left) { m_left = left; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align) { m_align = align; }
    // Overridden by the derived class's own property of the same name.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Name is listed here through TComponent's own accessors, so a table may publish members its
    // class inherits.
    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TComponent::Name, &TComponent::SetName>("Name"),
            Property<&TBase::Left, &TBase::SetLeft>("Left"),
            Property<&TBase::Align, &TBase::SetAlign>("Align"),
            Property<&TBase::Tag, &TBase::SetTag>("Tag"));

private:
    int m_left = 0;
    TAlign m_align = alNone;
    int m_tag = 0;
};

class TDerived : public TBase {
    VCL_CLASS(TDerived, TBase)

public:
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    TBorderIcons Icons() const { return m_icons; }
    void SetIcons(TBorderIcons icons) { m_icons = icons; }
    // Refuses False: reads True whatever it is told.
    bool Buffered() const { return true; }
    // Drops the argument without an error, so only reading the value back can reveal that the
    // setting had no effect.
    void SetBuffered(bool) { }
    std::string Caption() const { return m_caption; }
    void SetCaption(const std::string &caption) { m_caption = caption; }
    // Points into this object, which keeps ownership, so the pointer is good only as long as the
    // object lives.
    TPart *Part() { return &m_part; }
    int OwnTag() const { return m_ownTag; }
    void SetOwnTag(int tag) { m_ownTag = tag; }

    // The entry "Tag" leads to OwnTag here and to Tag in TBase's table, so the same name reaches
    // different fields depending on which table is searched first. Part has a getter only, which
    // leaves its entry without a setter.
    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TDerived::Color, &TDerived::SetColor>("Color"),
            Property<&TDerived::Icons, &TDerived::SetIcons>("Icons"),
            Property<&TDerived::Buffered, &TDerived::SetBuffered>("Buffered"),
            Property<&TDerived::Caption, &TDerived::SetCaption>("Caption"),
            SubObject<&TDerived::Part>("Part"),
            Property<&TDerived::OwnTag, &TDerived::SetOwnTag>("Tag"));

private:
    TColor m_color;
    TBorderIcons m_icons;
    std::string m_caption;
    TPart m_part;
    int m_ownTag = 0;
};

} // namespace

class tst_Properties : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void setAndReadBack();
    void subObject();
};

// The kind -1 in the rows for missing names is a filler: lookup() compares kinds only when an
// entry was found.
void tst_Properties::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("kind");
    QTest::newRow("own") << "Color" << true << int(TPropertyKind::Color);
    QTest::newRow("a base's") << "Left" << true << int(TPropertyKind::Integer);
    QTest::newRow("the component's name") << "Name" << true << int(TPropertyKind::String);
    QTest::newRow("enumeration") << "Align" << true << int(TPropertyKind::Enumeration);
    QTest::newRow("set") << "Icons" << true << int(TPropertyKind::Set);
    QTest::newRow("boolean") << "Buffered" << true << int(TPropertyKind::Boolean);
    QTest::newRow("part") << "Part" << true << int(TPropertyKind::Object);
    QTest::newRow("names compare exactly") << "color" << false << -1;
    QTest::newRow("a part's property is not the object's") << "Size" << false << -1;
    QTest::newRow("unknown") << "Colour" << false << -1;
}

void tst_Properties::lookup()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(int, kind);
    // Searches by class alone, so no instance is needed to learn what a class stores.
    const TPropertyInfo *property = FindProperty(TDerived::StaticClass, name.toStdString());
    QCOMPARE(property != nullptr, found);
    if (property)
        QCOMPARE(int(property->Kind), kind);
}

void tst_Properties::setAndReadBack()
{
    TDerived object;
    // False can mean three things: no entry of that name, an entry without a setter, or a value
    // that the getter does not give back. The setter runs before ReadsBack, so a refused value has
    // still been passed to the object.
    const auto set = [&object](std::string_view name, TStoredValue value) {
        const TPropertyInfo *property = FindProperty(object.ClassType(), name);
        if (!property || !property->Set)
            return false;
        property->Set(&object, value);
        return property->ReadsBack(&object, value);
    };
    // A stored value is a text and a number, and the property's kind decides which is used. This
    // number does not fit in 16 bits, so a narrowing on the way would show.
    QVERIFY(set("Left", {{}, -70000}));
    QCOMPARE(object.Left(), -70000);
    QVERIFY(set("Align", {{}, alClient}));
    QCOMPARE(object.Align(), alClient);
    QCOMPARE(FindProperty(object.ClassType(), "Align")->Names.size(), std::size_t(6));
    // A set travels as one number with its members as bits, here two of them joined.
    QVERIFY(set("Icons", {{}, biSystemMenu | biHelp}));
    QCOMPARE(object.Icons(), TBorderIcons(biSystemMenu | biHelp));
    QVERIFY(set("Color", {{}, 0x00A0D6AA}));
    QCOMPARE(object.Color(), TColor {0x00A0D6AA});
    // Text outside ASCII must pass through as UTF-8 bytes, which fromStdString() decodes for the
    // comparison.
    QVERIFY(set("Caption", {"パネル", 0}));
    QCOMPARE(QString::fromStdString(object.Caption()), QStringLiteral("パネル"));
    QVERIFY(set("Name", {"Panel1", 0}));
    QCOMPARE(QString::fromStdString(object.Name()), QStringLiteral("Panel1"));
    // The derived class's own property of a name hides its base's.
    QVERIFY(set("Tag", {{}, 7}));
    QCOMPARE(object.OwnTag(), 7);
    QCOMPARE(object.Tag(), 0);
    // A setting the object cannot honour does not read back.
    QVERIFY(set("Buffered", {{}, 1}));
    // The entry and its setter are both there, so this false comes from ReadsBack: the getter says
    // True and the value asked for was 0.
    QVERIFY(!set("Buffered", {{}, 0}));
    // A part is reached, never set.
    QVERIFY(!set("Part", {{}, 1}));
}

void tst_Properties::subObject()
{
    TDerived object;
    const TPropertyInfo *part = FindProperty(object.ClassType(), "Part");
    QVERIFY(part && part->Object);
    TObject *reached = part->Object(&object);
    QCOMPARE(ObjectCast<TPart>(reached), object.Part());
    // The second half of a dotted name such as Part.Size. The search starts again from the class
    // of the object reached, because TDerived's tables do not contain Size.
    const TPropertyInfo *size = FindProperty(reached->ClassType(), "Size");
    QVERIFY(size);
    size->Set(reached, {{}, 12});
    QCOMPARE(object.Part()->Size(), 12);
    // An ordinary property has no Object function, so code following a dotted name must test it
    // before calling.
    QVERIFY(!FindProperty(object.ClassType(), "Left")->Object);
}

QTEST_APPLESS_MAIN(tst_Properties)

#include "tst_properties.moc"
