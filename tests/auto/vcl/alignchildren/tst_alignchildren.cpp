// The alignment of children as the core lays it out, on plain rectangles without any window: the
// order of the edges, the order at one place, and more children than fit without allocating.
#include "vcl/Alignment.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace Vcl;

namespace {

// A stand-alone rectangle for AlignChildren to work on. The test fills and reads the fields
// directly, while the capitalised methods give the layout code the names it works with on a
// control.
struct Child {
    QString name;
    TAlign align = alNone;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    bool windowed = false;

    TAlign Align() const { return align; }
    bool Visible() const { return visible; }
    bool HasWindow() const { return windowed; }
    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }
    void SetBounds(int l, int t, int w, int h)
    {
        left = l;
        top = t;
        // A negative size is stored as 0, so a child that finds no room left ends up empty rather
        // than inverted.
        width = std::max(0, w);
        height = std::max(0, h);
    }
};

// "name align left,top widthxheight [hidden] [windowed]", one child per entry.
std::vector<Child> Parse(const QStringList &descriptions)
{
    std::vector<Child> children;
    for (const QString &description : descriptions) {
        // The first four parts are found by position, so exactly one space may stand between them;
        // a second one would shift the parts that follow.
        const QStringList parts = description.split(u' ');
        Child child;
        child.name = parts[0];
        // Any other word gives alNone without an error, so a misspelt edge shows up only as a
        // child that was not moved.
        child.align = parts[1] == u"top" ? alTop
            : parts[1] == u"bottom"      ? alBottom
            : parts[1] == u"left"        ? alLeft
            : parts[1] == u"right"       ? alRight
            : parts[1] == u"client"      ? alClient
                                         : alNone;
        // "0,160" gives left 0 and top 160, and "300x40" gives width 300 and height 40. toInt
        // turns unreadable text into 0.
        const QStringList at = parts[2].split(u',');
        const QStringList size = parts[3].split(u'x');
        child.left = at[0].toInt();
        child.top = at[1].toInt();
        child.width = size[0].toInt();
        child.height = size[1].toInt();
        // The flags are searched for among all parts, so their order in a description does not
        // matter.
        child.visible = !parts.contains(u"hidden");
        child.windowed = parts.contains(u"windowed");
        children.push_back(child);
    }
    return children;
}

} // namespace

class tst_AlignChildren : public QObject {
    Q_OBJECT

private slots:
    void layOut_data();
    void layOut();
};

void tst_AlignChildren::layOut_data()
{
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QStringList>("bounds");
    // T and B take 10 and 40 of the height of 200, which leaves 150 for L and R. These take 20 and
    // 30 of the width, which leaves C 250 x 150 at 20,10.
    QTest::newRow("edges in their order, whatever the children's")
        << QStringList {"C client 0,0 1x1", "R right 0,0 30x1", "L left 0,0 20x1",
               "B bottom 0,0 1x40", "T top 0,0 1x10", "N none 5,5 7x7"}
        << QString()
        << QStringList {"C 20,10 250x150", "R 270,10 30x150", "L 0,10 20x150", "B 0,160 300x40",
               "T 0,0 300x10", "N 5,5 7x7"};
    // Both have Top 0, and A is listed first. Only naming B as the changed child puts it above A.
    QTest::newRow("the child that asked goes first at its place") << QStringList {
        "A top 0,0 1x10", "B top 0,0 1x20"} << "B" << QStringList {"A 0,20 300x10", "B 0,0 300x20"};
    QTest::newRow("bottoms at one place: the last nearest the edge")
        << QStringList {"A bottom 0,0 1x10", "B bottom 0,0 1x10"} << QString()
        << QStringList {"A 0,180 300x10", "B 0,190 300x10"};
    // The far edges are 40 for A and 20 for B, so A gets the bottom edge although B is listed
    // last.
    QTest::newRow("bottoms: the lowest far edge nearest the edge")
        << QStringList {"A bottom 0,30 1x10", "B bottom 0,0 1x20"} << QString()
        << QStringList {"A 0,190 300x10", "B 0,170 300x20"};
    QTest::newRow("a drawn child before a windowed one") << QStringList {"W top 0,0 1x10 windowed",
        "D top 0,0 1x20"} << QString() << QStringList {"W 0,20 300x10 windowed", "D 0,0 300x20"};
    QTest::newRow("a hidden child takes no room") << QStringList {"H top 0,0 1x50 hidden",
        "C client 0,0 1x1"} << QString() << QStringList {"H 0,0 1x50 hidden", "C 0,0 300x200"};
    QStringList many;
    QStringList manyBounds;
    for (int i = 0; i < 12; ++i) {
        // Listed from the lowest, T0 at 110, to the highest, T11 at 0. Each one is already where
        // it belongs, so laying them out in list order instead of by Top would move them. The
        // count has to stay above what fits without allocating.
        many << QStringLiteral("T%1 top 0,%2 1x10").arg(i).arg(110 - 10 * i);
        manyBounds << QStringLiteral("T%1 0,%2 300x10").arg(i).arg(110 - 10 * i);
    }
    QTest::newRow("more children than fit without allocating") << many << QString() << manyBounds;
}

void tst_AlignChildren::layOut()
{
    QFETCH(QStringList, children);
    QFETCH(QString, changed);
    QFETCH(QStringList, bounds);
    std::vector<Child> parsed = Parse(children);
    std::vector<Child *> pointers;
    // Stays null when the column is empty, which stands for a layout that no child asked for.
    const Child *asked = nullptr;
    for (Child &child : parsed) {
        // The pointers refer to elements of parsed, so that vector must not grow from here on.
        pointers.push_back(&child);
        if (child.name == changed)
            asked = &child;
    }
    // The area starts at 0,0 and is 300 wide and 200 high; the expected bounds of all rows follow
    // from that.
    AlignChildren(std::span<Child *const>(pointers), asked, 300, 200);
    QStringList result;
    // Results are in the order of the descriptions, not of the layout. The alignment is left out,
    // and "hidden" comes before "windowed", so expected strings must be written that way.
    for (const Child &child : parsed) {
        QString line = QStringLiteral("%1 %2,%3 %4x%5")
                           .arg(child.name)
                           .arg(child.left)
                           .arg(child.top)
                           .arg(child.width)
                           .arg(child.height);
        if (!child.visible)
            line += QStringLiteral(" hidden");
        if (child.windowed)
            line += QStringLiteral(" windowed");
        result << line;
    }
    QCOMPARE(result, bounds);
}

// Plain rectangles need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_AlignChildren)

#include "tst_alignchildren.moc"
