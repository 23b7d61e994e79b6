// The window's layout as applied at creation: the tree, the stored values, the defaults in force,
// the bindings, and clear errors for layouts that cannot be applied.
#include "FormFixture.h"
#include "LayerNames.h"

#include "vcl/LayoutReader.h"

#include <QFontDatabase>
#include <QFontInfo>

using namespace Vcl;

namespace {

// A form class of its own, so that layouts under test name their class correctly.
class TTestForm : public TForm {
public:
    // Null until a layout has an object of the same name: ReadLayout then stores it here, provided
    // its class fits the field's type.
    Vcl::TPanel *Panel1 = nullptr;
    Vcl::TScrollBox *ScrollBox1 = nullptr;
    void FormCreate(Vcl::TObject *) { }
    void PanelMouseDown(Vcl::TObject *, Vcl::TMouseButton, Vcl::TShiftState, int, int) { }

    // The strings, not the C++ names, are what a layout is matched against, so they have to agree
    // with the layouts below.
    static constexpr auto ClassInfo = Vcl::Publish<TTestForm>("TTestForm",
        Vcl::Field<&TTestForm::Panel1>("Panel1"), Vcl::Field<&TTestForm::ScrollBox1>("ScrollBox1"),
        Vcl::Method<&TTestForm::FormCreate>("FormCreate"),
        Vcl::Method<&TTestForm::PanelMouseDown>("PanelMouseDown"));
};

// Adds the root object with the class that ReadLayout expects for TTestForm. It puts no line break
// in front of the body, so the line numbers in error messages can be counted from the body itself.
QByteArray Wrap(const QByteArray &body)
{
    return "<object class=\"TTestForm\" name=\"Form1\">" + body + "</object>";
}

} // namespace

class tst_Layout : public QObject {
    Q_OBJECT

private slots:
    void treeAndNames();
    void formProperties();
    void scrollBoxProperties();
    void imageProperties();
    void panelProperties();
    void missingFaceFallsBackToProportionalGothic();
    void handlersAreBoundByName_data();
    void handlersAreBoundByName();
    void layoutFoundWithoutRegardToCase();
    void textReachesTheProperty_data();
    void textReachesTheProperty();
    void brokenLayoutsFailClearly_data();
    void brokenLayoutsFailClearly();
};

void tst_Layout::treeAndNames()
{
    FormFixture f;
    TForm1 &form = *f.form;
    QCOMPARE(form.Name(), QStringLiteral("Form1"));
    // Controls() gives the nesting on screen, while parent() gives the owner that deletes the
    // object. The two differ: the picture sits in the scroll box yet belongs to the form.
    QCOMPARE(form.Controls(), QList<TControl *> {form.ScrollBox1});
    // The order counts too: the picture comes first and the panel lies above it. The inner
    // parentheses keep the preprocessor from splitting the macro's argument at the comma in the
    // list.
    QCOMPARE(form.ScrollBox1->Controls(), (QList<TControl *> {form.Image1, form.Panel1}));
    QCOMPARE(form.ScrollBox1->Name(), QStringLiteral("ScrollBox1"));
    QCOMPARE(form.Image1->Name(), QStringLiteral("Image1"));
    QCOMPARE(form.Panel1->Name(), QStringLiteral("Panel1"));
    // The form owns all three controls.
    for (TControl *control : {static_cast<TControl *>(form.ScrollBox1),
             static_cast<TControl *>(form.Image1), static_cast<TControl *>(form.Panel1)})
        QCOMPARE(control->parent(), &form);
    // The picture has no window; the panel's window lies in the scroll box's client area.
    QVERIFY(!form.Image1->HasWindow());
    QCOMPARE(form.Panel1->Handle()->parentWidget(), form.ScrollBox1->ClientWidget());
}

void tst_Layout::formProperties()
{
    FormFixture f;
    TForm1 &form = *f.form;
    QWidget *window = form.Handle();
    QCOMPARE(form.Caption(), QStringLiteral("Form1"));
    QCOMPARE(window->size(), QSize(334, 192));
    QCOMPARE(form.ClientWidth(), 334);
    QCOMPARE(form.ClientHeight(), 192);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint)); // the border still resizes
    QCOMPARE(window->palette().color(QPalette::Window), ColorToQColor(clBtnFace));
    QCOMPARE(window->palette().color(QPalette::WindowText), ColorToQColor(clWindowText));
    QCOMPARE(form.Font()->Charset(), 128);
    // A negative height gives the character height in pixels, without the internal leading, which
    // is why the window's font has a pixel size of 12.
    QCOMPARE(form.Font()->Height(), -12);
    QCOMPARE(form.Font()->Name(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(window->font().pixelSize(), 12);
    // The stored face is not installed here: the window names the face that stands in for it.
    const bool standInInstalled = QFontDatabase::families().contains(QStringLiteral("IPAPGothic"));
    QCOMPARE(window->font().family(),
        standInInstalled ? QStringLiteral("IPAPGothic") : QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(!form.OldCreateOrder());
    QVERIFY(!form.Scaled());
    QVERIFY(!form.AutoScroll());
    QCOMPARE(form.Position(), poMainFormCenter);
    // The form's own bars stay off, since the scroll box fills its client area and does the
    // scrolling.
    QVERIFY(!form.HorzScrollBar()->Visible());
    QVERIFY(!form.VertScrollBar()->Visible());
}

void tst_Layout::scrollBoxProperties()
{
    FormFixture f;
    TScrollBox *box = f.form->ScrollBox1;
    QCOMPARE(box->BoundsRect(), QRect(0, 0, 334, 192));
    QCOMPARE(box->Align(), alClient);
    QCOMPARE(box->TabOrder(), 0);
    QVERIFY(!box->TabStop());
    QVERIFY(box->AutoScroll());
    // A two-pixel sunken edge around the client area.
    QCOMPARE(box->ClientWidth(), 330);
    // 334 - 2 * 2 = 330 and 192 - 2 * 2 = 188: nothing but the edge is taken off, so no scroll bar
    // takes up room yet, although both are set visible below.
    QCOMPARE(box->ClientHeight(), 188);
    QCOMPARE(box->ClientWidget()->pos(), QPoint(2, 2));
    // Colour follows the form.
    QCOMPARE(box->ClientWidget()->palette().color(QPalette::Window), ColorToQColor(clBtnFace));
    // FormCreate's settings.
    QVERIFY(box->DoubleBuffered());
    QVERIFY(box->HorzScrollBar()->Visible() && box->VertScrollBar()->Visible());
    QVERIFY(box->HorzScrollBar()->Tracking() && box->VertScrollBar()->Tracking());
}

void tst_Layout::imageProperties()
{
    FormFixture f;
    TImage *image = f.form->Image1;
    QCOMPARE(image->BoundsRect(), QRect(64, 20, 153, 139));
    QVERIFY(image->AutoSize());
    // The data holds a length byte of 7, the class name TBitmap, a four-byte size with the low
    // byte first, then the bitmap file: 1 + 7 + 4 + 11238 = 11250.
    const QByteArray data = image->Picture()->Data();
    QCOMPARE(data.size(), 11250);
    QCOMPARE(data.left(8), QByteArray("\x07TBitmap"));
    // 0x2BE6 is 11238. The explicit length is needed because the constructor without it would stop
    // at the first zero byte.
    QCOMPARE(data.mid(8, 4), QByteArray("\xE6\x2B\x00\x00", 4)); // 11238
    QCOMPARE(data.mid(12, 2), QByteArray("BM"));
    QCOMPARE(QSize(image->Picture()->Width(), image->Picture()->Height()), QSize(153, 139));
}

void tst_Layout::panelProperties()
{
    FormFixture f;
    TPanel *panel = f.form->Panel1;
    QCOMPARE(panel->BoundsRect(), QRect(22, 48, 115, 57));
    QCOMPARE(panel->Caption(), QStringLiteral("Panel1"));
    QCOMPARE(panel->Color().value, 10540714);
    // 10540714 is 0xA0D6AA, with red in the lowest byte: AA is 170, D6 is 214 and A0 is 160.
    QCOMPARE(ColorToQColor(panel->Color()), QColor(170, 214, 160));
    QVERIFY(!panel->ParentBackground());
    QCOMPARE(panel->TabOrder(), 0);
    QVERIFY(!panel->TabStop());
    QCOMPARE(panel->Handle()->font().pixelSize(), 12); // the window's font
}

void tst_Layout::missingFaceFallsBackToProportionalGothic()
{
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        QSKIP("the IPA proportional Gothic face (fonts-ipafont-gothic) is not installed");
    FormFixture f;
    // QFontInfo tells which face was really matched, whereas QFont would repeat the requested
    // name.
    const QFontInfo shown(f.form->Panel1->Handle()->font());
    QCOMPARE(shown.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(shown.pixelSize(), 12);
}

void tst_Layout::handlersAreBoundByName_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("picture") << QStringLiteral("Image1");
    QTest::newRow("panel") << QStringLiteral("Panel1");
}

void tst_Layout::handlersAreBoundByName()
{
    QFETCH(QString, control);
    FormFixture f;
    TForm1 &form = *f.form;
    auto *target = findComponent<TControl>(form, control);
    QVERIFY(target);
    // Called through the event property, so the test fails if the handler named in the layout was
    // not bound to the control. Calling form.Image1MouseDown directly would not show that.
    target->OnMouseDown(target, mbLeft, {}, 3, 4);
    QVERIFY(form.DragFlag);
    QCOMPARE(QPoint(form.Xp, form.Yp), QPoint(3, 4));
    const QPoint before(target->Left(), target->Top());
    target->OnMouseMove(target, {}, 5, 4);
    QCOMPARE(QPoint(target->Left(), target->Top()), before + QPoint(2, 0));
    target->OnMouseUp(target, mbLeft, {}, 5, 4);
    QVERIFY(!form.DragFlag);
}

void tst_Layout::layoutFoundWithoutRegardToCase()
{
    QVERIFY(FindLayoutResource(QStringLiteral("tform1")).contains("TForm1"));
    QVERIFY(FindLayoutResource(QStringLiteral("TFORM1")).contains("TForm1"));
    try {
        FindLayoutResource(QStringLiteral("TForm2"));
        // Reached only if nothing was thrown; without it, a lookup that returned empty bytes for a
        // missing layout would pass.
        QFAIL("no error for a missing layout");
    } catch (const ELayoutError &error) {
        QVERIFY2(error.Message().contains(QLatin1String("TForm2")), qPrintable(error.Message()));
    }
}

// Builds the bytes by hand: the byte order mark, then two bytes per UTF-16 code unit. The
// character U+4E2D becomes 2D 4E in little-endian order and 4E 2D in big-endian order. A character
// beyond U+FFFF comes as two QChars and is written as two units, which is valid UTF-16.
QByteArray Utf16(const QByteArray &utf8, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// However the XML spells the text, the property gets the same characters.
void tst_Layout::textReachesTheProperty_data()
{
    QTest::addColumn<QByteArray>("layout");
    const QByteArray caption = "<property name=\"Caption\">A&amp;B &lt;中&gt;</property>";
    QTest::newRow("UTF-8") << Wrap(caption);
    QTest::newRow("UTF-8 with a byte order mark and a declaration")
        << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Wrap(caption);
    QTest::newRow("UTF-16, little-endian")
        << Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + Wrap(caption), true);
    // There is no declaration here, so the byte order mark alone has to tell the encoding.
    QTest::newRow("UTF-16, big-endian") << Utf16(Wrap(caption), false);
    // The pieces have to be joined into one text: "A&B <" is taken raw from the CDATA section,
    // then &#x4e2d; gives 中 and &#62; gives the closing bracket.
    QTest::newRow("CDATA and character references")
        << Wrap("<property name=\"Caption\"><![CDATA[A&B <]]>&#x4e2d;&#62;</property>");
    // Comments around the root are allowed, unlike text there, and the one inside the property
    // must neither end the text nor add to it.
    QTest::newRow("comments around and inside") << "<!-- a -->\n"
            + Wrap("<property name=\"Caption\">A&amp;B <!-- b -->&lt;中&gt;</property>")
            + "\n<!-- c -->\n";
}

void tst_Layout::textReachesTheProperty()
{
    QFETCH(QByteArray, layout);
    // Declared before the form, so it is there when the form is built and goes only after the
    // form.
    TScreen screen;
    TTestForm form;
    ReadLayout(&form, layout);
    QCOMPARE(form.Caption(), QStringLiteral("A&B <中>"));
}

// The message column is a part of the expected error text, so the surrounding wording may change
// without breaking a row.
void tst_Layout::brokenLayoutsFailClearly_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("message");
    const QByteArray box = "<object class=\"TScrollBox\" name=\"ScrollBox1\">";
    QTest::newRow("unknown class")
        << Wrap("<object class=\"TButton\" name=\"Button1\"/>") << "unknown class 'TButton'";
    QTest::newRow("unknown property")
        << Wrap("<property name=\"Colour\">clBtnFace</property>") << "no property 'Colour'";
    // Every QObject has an objectName, so a lookup that simply asked Qt's property system would
    // accept it.
    QTest::newRow("a property of the toolkit's objects, not of the control")
        << Wrap(R"(<property name="objectName">Form2</property>)") << "no property 'objectName'";
    QTest::newRow("unknown sub-object")
        << Wrap("<property name=\"Brush.Color\">0</property>") << "'Brush'";
    QTest::newRow("unknown handler")
        << Wrap("<property name=\"OnCreate\">FormShow</property>") << "no handler 'FormShow'";
    QTest::newRow("unknown event")
        << Wrap("<property name=\"OnPaint\">FormCreate</property>") << "no event 'OnPaint'";
    // FormCreate takes a sender only, while the event passes a sender, a button, a shift state and
    // two coordinates.
    QTest::newRow("handler of the wrong kind")
        << Wrap(box + "<property name=\"OnMouseDown\">FormCreate</property></object>")
        << "'FormCreate' does not take the parameters";
    QTest::newRow("integer expected")
        << Wrap("<property name=\"Left\">left</property>") << "needs an integer, not 'left'";
    QTest::newRow("boolean expected")
        << Wrap("<property name=\"Scaled\">Yes</property>") << "needs True or False";
    QTest::newRow("enumeration expected")
        << Wrap("<property name=\"Position\">poSomewhere</property>") << "needs a known name";
    QTest::newRow("set expected") << Wrap("<property name=\"BorderIcons\">biSystemMenu</property>")
                                  << "needs a set";
    QTest::newRow("unknown set member")
        << Wrap("<property name=\"BorderIcons\">[biSystemMenu, biCoffee]</property>")
        << "known names";
    QTest::newRow("colour expected")
        << Wrap("<property name=\"Color\">clChartreuse</property>") << "needs a colour";
    QTest::newRow("read-only property")
        << Wrap(box + "<property name=\"HorzScrollBar\">x</property></object>") << "cannot be set";
    QTest::newRow("painting without an off-screen buffer")
        << Wrap(box + "<property name=\"DoubleBuffered\">False</property></object>")
        << "property 'DoubleBuffered' of ScrollBox1 cannot be False";
    QTest::newRow("missing picture file") << Wrap(box
        + "<object class=\"TImage\" name=\"Image1\"><property name=\"Picture.Data\" "
          "graphic=\"TBitmap\" src=\"picture/Missing.bmp\"/></object></object>")
                                          << "no resource 'picture/Missing.bmp'";
    // The source exists but holds a layout, so the error has to come from checking the picture
    // data, not from the lookup as in the row before.
    QTest::newRow("not a picture") << Wrap(box
        + "<object class=\"TImage\" name=\"Image1\"><property name=\"Picture.Data\" "
          "graphic=\"TBitmap\" src=\"layout/TFORM1.xml\"/></object></object>")
                                   << "the data is not valid";
    QTest::newRow("child of a control without a window") << Wrap(box
        + "<object class=\"TImage\" name=\"Image1\"><object class=\"TPanel\" "
          "name=\"Panel2\"/></object></object>") << "'Image1' cannot hold controls";
    // The name leads to the field ScrollBox1, whose type is TScrollBox *. Storing a TPanel in it
    // would leave a pointer of the wrong type.
    QTest::newRow("field of the wrong class")
        << Wrap("<object class=\"TPanel\" name=\"ScrollBox1\"/>") << "cannot hold a Vcl::TPanel";
    QTest::newRow("layout of another class")
        << QByteArray("<object class=\"TForm1\" name=\"Form1\"/>") << "for class 'TForm1'";
    QTest::newRow("unknown element")
        << Wrap("<control name=\"x\"/>") << "unknown element <control>";
    QTest::newRow("malformed XML") << Wrap("<property name=\"Left\">1</propertee>") << "line 1";
    QTest::newRow("empty") << QByteArray() << "must start with an <object>";
    // Wrap({}) is a form with no content and valid by itself, so the error can only come from what
    // follows it.
    QTest::newRow("text after the layout") << Wrap({}) + "junk"
                                           << "text after the root element";
    QTest::newRow("second layout after the first")
        << Wrap({}) + Wrap({}) << "a second root element";
    QTest::newRow("document type declaration")
        << "<!DOCTYPE object [<!ENTITY x \"y\">]>" + Wrap({}) << "document type declaration";
    QTest::newRow("element inside a property")
        << Wrap("<property name=\"Caption\"><b>x</b></property>") << "holds text, not <b>";
    QTest::newRow("attribute given twice")
        << Wrap("<object class=\"TPanel\" name=\"Panel1\" name=\"Panel2\"/>")
        << "attribute 'name' twice";
    QTest::newRow("error on a later line")
        << Wrap("\n\n<property name=\"Left\">&nbsp;</property>") << "line 3: unknown entity";
    // 65 panels inside the form are over the limit of 64 whether or not the form's own object is
    // counted.
    QTest::newRow("nested deeper than the limit") << Wrap(
        QByteArray("<object class=\"TPanel\" name=\"Nested\">").repeated(65)
        + QByteArray("</object>").repeated(65)) << "nested deeper than 64 levels";
}

void tst_Layout::brokenLayoutsFailClearly()
{
    QFETCH(QByteArray, layout);
    QFETCH(QString, message);
    TScreen screen;
    TTestForm form;
    // An exception of another type would not be caught here and would fail the test, so the rows
    // also check that ReadLayout reports its errors as ELayoutError.
    try {
        ReadLayout(&form, layout);
        QFAIL("the layout was accepted");
    } catch (const ELayoutError &error) {
        QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
    }
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
