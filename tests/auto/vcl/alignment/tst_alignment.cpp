// Aligned controls in their parent's client area: top, bottom, left, right, then client, each
// taking the full width or height of what is left, in the class library's order, as a layout
// stores them and as the window and the controls change afterwards.
#include "LayerNames.h"
#include "vcl/Form.h"
#include "vcl/LayoutReader.h"
#include "vcl/Panel.h"
#include "vcl/Screen.h"

#include <QtTest>

using namespace Vcl;

namespace {

class TAlignForm : public TForm {
public:
    // The name published here is the one that Layout writes as the class of the root object.
    static constexpr auto ClassInfo = Vcl::Publish<TAlignForm>("TAlignForm");
};

QByteArray Control(const char *className, const char *name, const char *align, int left, int top,
    int width, int height, const QByteArray &more = {})
{
    // The two-argument arg() fills %1 and %2 together, and each later call fills the lowest number
    // left, so the calls must keep the order of the placeholders. Nothing is escaped: names and
    // values must be fit for XML as they are.
    return QStringLiteral("<object class=\"%1\" name=\"%2\">"
                          "<property name=\"Left\">%3</property>"
                          "<property name=\"Top\">%4</property>"
                          "<property name=\"Width\">%5</property>"
                          "<property name=\"Height\">%6</property>"
                          "<property name=\"Align\">%7</property>")
               .arg(QLatin1String(className), QLatin1String(name))
               .arg(left)
               .arg(top)
               .arg(width)
               .arg(height)
               .arg(QLatin1String(align))
               .toUtf8()
        + more + "</object>";
}

QByteArray Panel(const char *name, const char *align, int left, int top, int width, int height,
    const QByteArray &more = {})
{
    // The extra text ends up just before the closing tag, so it can be another property or a whole
    // nested control.
    return Control("TPanel", name, align, left, top, width, height, more);
}

// A form whose client area is 300 x 200.
QByteArray Layout(const QByteArray &controls)
{
    return "<object class=\"TAlignForm\" name=\"Form1\">"
           "<property name=\"ClientWidth\">300</property>"
           "<property name=\"ClientHeight\">200</property>"
        + controls + "</object>";
}

// Every control of the form as "name left,top widthxheight", in the order of their names.
QStringList Bounds(const TForm &form)
{
    QStringList bounds;
    for (const TComponent *component : form.Components()) {
        const auto *control = ObjectCast<TControl>(component);
        // Components that are not controls have no bounds and are left out.
        if (!control)
            continue;
        bounds << QStringLiteral("%1 %2,%3 %4x%5")
                      .arg(nameOf(control))
                      .arg(control->Left())
                      .arg(control->Top())
                      .arg(control->Width())
                      .arg(control->Height());
    }
    // Sorting makes the result independent of the order in which the form keeps its components, so
    // expected lists must be in alphabetical order.
    bounds.sort();
    return bounds;
}

} // namespace

class tst_Alignment : public QObject {
    Q_OBJECT

private slots:
    void storedLayout_data();
    void storedLayout();
    void followsChanges_data();
    void followsChanges();

private:
    // As a member it exists before the first test function runs and outlives the forms, which are
    // local to those functions.
    TScreen m_screen;
};

void tst_Alignment::storedLayout_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QStringList>("bounds");
    // The largest int, so that adding any positive size to it no longer fits.
    constexpr int huge = 2147483647;
    QTest::newRow("top: the full width at its own height")
        << Panel("A", "alTop", 5, 7, 50, 30) << QStringList {"A 0,0 300x30"};
    QTest::newRow("bottom") << Panel("A", "alBottom", 5, 7, 50, 30)
                            << QStringList {"A 0,170 300x30"};
    QTest::newRow("left: the full height at its own width")
        << Panel("A", "alLeft", 5, 7, 40, 30) << QStringList {"A 0,0 40x200"};
    QTest::newRow("right") << Panel("A", "alRight", 5, 7, 40, 30) << QStringList {"A 260,0 40x200"};
    QTest::newRow("client: all of it")
        << Panel("A", "alClient", 5, 7, 40, 30) << QStringList {"A 0,0 300x200"};
    // The top and bottom leave 200 - 30 - 20 = 150 of the height, and the left and right leave 300
    // - 40 - 50 = 210 of the width for C.
    QTest::newRow("top, bottom, left, right, then client, whatever the stored order")
        << Panel("C", "alClient", 0, 0, 10, 10) + Panel("R", "alRight", 0, 0, 50, 10)
            + Panel("L", "alLeft", 0, 0, 40, 10) + Panel("B", "alBottom", 0, 0, 10, 20)
            + Panel("T", "alTop", 0, 0, 10, 30)
        << QStringList {"B 0,180 300x20", "C 40,30 210x150", "L 0,30 40x150", "R 250,30 50x150",
               "T 0,0 300x30"};
    QTest::newRow("tops by their Top")
        << Panel("A", "alTop", 0, 50, 10, 10) + Panel("B", "alTop", 0, 0, 10, 20)
        << QStringList {"A 0,20 300x10", "B 0,0 300x20"};
    // The far edges are 110 for A and 170 for B, so B gets the bottom 20 and A the 10 above it.
    QTest::newRow("bottoms, the lowest far edge nearest the edge")
        << Panel("A", "alBottom", 0, 100, 10, 10) + Panel("B", "alBottom", 0, 150, 10, 20)
        << QStringList {"A 0,170 300x10", "B 0,180 300x20"};
    QTest::newRow("lefts by their Left")
        << Panel("A", "alLeft", 90, 0, 10, 10) + Panel("B", "alLeft", 20, 0, 30, 10)
        << QStringList {"A 30,0 10x200", "B 0,0 30x200"};
    // The right edges are 40 for A and 220 for B, so B is placed at 300 - 20 = 280 and A at 280 -
    // 30 = 250.
    QTest::newRow("rights, the farthest right edge nearest the edge")
        << Panel("A", "alRight", 10, 0, 30, 10) + Panel("B", "alRight", 200, 0, 20, 10)
        << QStringList {"A 250,0 30x200", "B 280,0 20x200"};
    QTest::newRow("tops at the same place in their stored order")
        << Panel("A", "alTop", 0, 0, 10, 10) + Panel("B", "alTop", 0, 0, 10, 20)
        << QStringList {"A 0,0 300x10", "B 0,10 300x20"};
    // The Tops differ, but 100 + 10 and 90 + 20 are the same far edge, and that is what counts as
    // the place of a bottom control.
    QTest::newRow("bottoms at the same place, the last stored nearest the edge")
        << Panel("A", "alBottom", 0, 100, 10, 10) + Panel("B", "alBottom", 0, 90, 10, 20)
        << QStringList {"A 0,170 300x10", "B 0,180 300x20"};
    QTest::newRow("a drawn control before a windowed one at the same place")
        << Panel("A", "alTop", 0, 0, 10, 10) + Control("TImage", "B", "alTop", 0, 0, 10, 20)
        << QStringList {"A 0,20 300x10", "B 0,0 300x20"};
    // A keeps its stored bounds as well: being hidden, it is neither moved nor stretched.
    QTest::newRow("a hidden control takes no room")
        << Panel("A", "alTop", 5, 7, 50, 30, "<property name=\"Visible\">False</property>")
            + Panel("B", "alClient", 0, 0, 10, 10)
        << QStringList {"A 5,7 50x30", "B 0,0 300x200"};
    // B keeps its height of 100 and so overlaps A between 100 and 150. What is left for C would be
    // -50 high and becomes 0, at the lower end of A.
    QTest::newRow("more than there is: what comes later gets nothing")
        << Panel("A", "alTop", 0, 0, 10, 150) + Panel("B", "alBottom", 0, 0, 10, 100)
            + Panel("C", "alClient", 0, 0, 10, 10)
        << QStringList {"A 0,0 300x150", "B 0,100 300x100", "C 0,150 300x0"};
    // A alone uses up the range, so B starts at the largest int. A and B together would put C at
    // 4294967294; its Top stops at the largest int instead, with no height left.
    QTest::newRow("sizes past the int range")
        << Panel("A", "alTop", 0, 0, 10, huge) + Panel("B", "alTop", 0, 1, 10, huge)
            + Panel("C", "alClient", 0, 0, 10, 10)
        << QStringList {
               "A 0,0 300x2147483647", "B 0,2147483647 300x2147483647", "C 0,2147483647 300x0"};
    // Q can only reach 190 if it is laid out against the 200 that P is stretched to, not against
    // the height of 10 stored for P.
    QTest::newRow("within an aligned parent") << Panel("P", "alClient", 0, 0, 10, 10,
        Panel("Q", "alBottom", 0, 0, 10, 10)) << QStringList {"P 0,0 300x200", "Q 0,190 300x10"};
}

void tst_Alignment::storedLayout()
{
    QFETCH(QByteArray, controls);
    QFETCH(QStringList, bounds);
    TAlignForm form;
    // The form is never shown in this test, so the bounds must be right from reading the layout
    // alone.
    ReadLayout(&form, Layout(controls));
    QCOMPARE(Bounds(form), bounds);
}

// Every value has a row in followsChanges_data and a case in followsChanges; a new one needs both.
enum class Change {
    None,
    WindowResized,
    TopGrows,
    TopHidden,
    TopNotAligned,
    TopMovedDown,
    SecondMovedUp,
    BottomDeleted
};

void tst_Alignment::followsChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("bounds");
    // A and D at the top, B at the bottom, C in what is left.
    QTest::newRow("as stored") << Change::None
                               << QStringList {"A 0,0 300x30", "B 0,180 300x20", "C 0,40 300x140",
                                      "D 0,30 300x10"};
    // With a height of 100, B moves to 80 and C keeps what lies between 40 and 80.
    QTest::newRow("the window resized by the user")
        << Change::WindowResized
        << QStringList {"A 0,0 400x30", "B 0,80 400x20", "C 0,40 400x40", "D 0,30 400x10"};
    // D follows from 30 to 50, and C loses the same 20 from its height: 200 - 60 - 20 = 120.
    QTest::newRow("a top control grows")
        << Change::TopGrows
        << QStringList {"A 0,0 300x50", "B 0,180 300x20", "C 0,60 300x120", "D 0,50 300x10"};
    QTest::newRow("a top control hidden")
        << Change::TopHidden
        << QStringList {"A 0,0 300x30", "B 0,180 300x20", "C 0,10 300x170", "D 0,0 300x10"};
    // A stays where it was but no longer takes room, so D moves up to 0 and now overlaps it.
    QTest::newRow("a top control no longer aligned")
        << Change::TopNotAligned
        << QStringList {"A 0,0 300x30", "B 0,180 300x20", "C 0,10 300x170", "D 0,0 300x10"};
    // A is given Top 35, which is past the 30 of D, so the two change places. Their heights still
    // add up to 40, and C does not move.
    QTest::newRow("a top control moved below the other")
        << Change::TopMovedDown
        << QStringList {"A 0,10 300x30", "B 0,180 300x20", "C 0,40 300x140", "D 0,0 300x10"};
    // D is given the Top that A already has. A is stored first and would win such a tie, so this
    // row depends on the control that changed going first.
    QTest::newRow("a top control moved to the edge goes first")
        << Change::SecondMovedUp
        << QStringList {"A 0,10 300x30", "B 0,180 300x20", "C 0,40 300x140", "D 0,0 300x10"};
    QTest::newRow("the bottom control deleted")
        << Change::BottomDeleted << QStringList {"A 0,0 300x30", "C 0,40 300x160", "D 0,30 300x10"};
}

void tst_Alignment::followsChanges()
{
    QFETCH(Change, change);
    QFETCH(QStringList, bounds);
    TAlignForm form;
    // The stored order is A, D, B, C. D has Top 30, just below A, so that the tops have a definite
    // order before any change.
    ReadLayout(&form,
        Layout(Panel("A", "alTop", 0, 0, 10, 30) + Panel("D", "alTop", 0, 30, 10, 10)
            + Panel("B", "alBottom", 0, 0, 10, 20) + Panel("C", "alClient", 0, 0, 10, 10)));
    form.Show();
    // The change must reach a window that is really on screen, so the test fails here if it is not
    // exposed in time.
    QVERIFY(QTest::qWaitForWindowExposed(form.Handle()));
    // The result is used below without a check, so the names must be among those in the layout
    // above.
    const auto named
        = [&form](const char *name) { return findComponent<TControl>(form, QLatin1String(name)); };
    switch (change) {
    case Change::None:
        break;
    case Change::WindowResized:
        // Resizes the window itself rather than setting the form's size, the way a user's drag
        // reaches the form.
        form.Handle()->resize(400, 100);
        break;
    case Change::TopGrows:
        named("A")->SetHeight(50);
        break;
    case Change::TopHidden:
        named("A")->SetVisible(false);
        break;
    case Change::TopNotAligned:
        named("A")->SetAlign(alNone);
        break;
    case Change::TopMovedDown:
        // 35 has to be more than the 30 of D; a smaller value would leave A first.
        named("A")->SetTop(35);
        break;
    case Change::SecondMovedUp:
        named("D")->SetTop(0);
        break;
    case Change::BottomDeleted:
        // Bounds walks the form's components afterwards, so the deleted control must have left
        // that list by then.
        delete named("B");
        break;
    }
    // A resize may arrive only through the event loop, so the bounds are read again until they
    // match or the time runs out.
    QTRY_COMPARE(Bounds(form), bounds);
}

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(tst_Alignment)
#include "tst_alignment.moc"
