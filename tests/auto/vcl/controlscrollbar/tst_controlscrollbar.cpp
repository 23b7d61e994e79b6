// A scroll bar's settings as the core keeps them, with a stand-in for the platform's bar that
// records what it is told to show.
#include "vcl/ControlScrollBar.h"
#include "vcl/ScrollRanges.h"

#include <QtTest>

using namespace Vcl;

namespace {

// Overrides the hooks through which the base class hands settings to a real bar, and turns each
// call into a line of text. Comparing the list therefore checks the values, the order and the
// number of calls at once.
class TRecordingBar : public TControlScrollBar {
public:
    QStringList applied;
    int changes = 0;

    TRecordingBar()
    {
        // The lambda keeps this bar's address, so the bar must stay where it was built; the tests
        // hold each one as a local variable.
        OnSettingsChanged = [this] { ++changes; };
    }

protected:
    void ApplyTracking(bool tracking) override
    {
        // The bool is formatted as a number, which is why the expected text says "tracking 1".
        applied << QStringLiteral("tracking %1").arg(tracking);
    }
    void ApplyIncrement(int increment) override
    {
        applied << QStringLiteral("increment %1").arg(increment);
    }
    void ApplyRange(int maximum, int pageStep, bool shown) override
    {
        applied << QStringLiteral("range 0..%1 page %2 %3")
                       .arg(maximum)
                       .arg(pageStep)
                       .arg(shown ? "shown" : "hidden");
    }
};

} // namespace

class tst_ControlScrollBar : public QObject {
    Q_OBJECT

private slots:
    void configure_data();
    void configure();
    void settings();
    void whichBarsShow_data();
    void whichBarsShow();
    void contentExtent();
};

void tst_ControlScrollBar::configure_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("applied");
    // The highest position is the range less the extent: 217 - 150 = 67. At 67 the last pixel of
    // the content is just in view.
    QTest::newRow("shown: positions up to what does not fit")
        << true << 217 << 150 << "range 0..67 page 150 shown";
    QTest::newRow("hidden: back to position 0")
        << false << 217 << 300 << "range 0..0 page 300 hidden";
    // With an extent of 0 the highest position is the full range, 40 - 0, while the page is held
    // at 1 and not 0.
    QTest::newRow("no room: a page of one pixel") << true << 40 << 0 << "range 0..40 page 1 shown";
}

void tst_ControlScrollBar::configure()
{
    QFETCH(bool, shown);
    QFETCH(int, range);
    QFETCH(int, extent);
    QFETCH(QString, applied);
    TRecordingBar bar;
    bar.Configure(shown, range, extent);
    // One Configure leads to exactly one call of ApplyRange, and none of the other two hooks.
    QCOMPARE(bar.applied, QStringList {applied});
    // The range is kept as given even when the bar is hidden: it stays 217 while the platform's
    // bar is told 0..0.
    QCOMPARE(bar.Range(), range);
    QCOMPARE(bar.IsScrollBarVisible(), shown);
    // The position is taken as reported and not held to the range: the hidden row has a range of
    // 0..0 and still reads 12.
    bar.ScrolledTo(12);
    QCOMPARE(bar.Position(), 12);
}

void tst_ControlScrollBar::settings()
{
    TRecordingBar bar;
    QVERIFY(bar.Visible());
    QVERIFY(!bar.Tracking());
    QCOMPARE(bar.Increment(), 8);
    bar.SetVisible(true);
    QCOMPARE(bar.changes, 0); // no change, no word
    bar.SetVisible(false);
    // Repeating the same value does not notify again, so the count stays at 1.
    bar.SetVisible(false);
    QCOMPARE(bar.changes, 1);
    bar.SetTracking(true);
    bar.SetIncrement(0);
    QCOMPARE(bar.Increment(), 1); // an arrow always moves
    // The increment is corrected before it is passed on, so the bar is told 1 and never 0.
    // Changing the visibility has added nothing to this list.
    QCOMPARE(bar.applied, (QStringList {"tracking 1", "increment 1"}));
    // Through the stored properties, as the layout sets them.
    const TPropertyInfo *increment = FindProperty(bar.ClassType(), "Increment");
    QVERIFY(increment && increment->Set);
    increment->Set(&bar, {{}, 16});
    QCOMPARE(bar.Increment(), 16);
    // The bar holds 16 at this point, so a stored -5 is not what it gives back.
    QVERIFY(!increment->ReadsBack(&bar, {{}, -5}));
}

void tst_ControlScrollBar::whichBarsShow_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<bool>("horzAllowed");
    QTest::addColumn<bool>("vertAllowed");
    QTest::addColumn<QString>("layout"); // in an area of 200x100 with bars 16 thick
    // Content exactly as large as the area still fits; one pixel more, as in the next row, brings
    // a bar.
    QTest::newRow("everything fits") << QSize(200, 100) << true << true << "none 200x100";
    QTest::newRow("too wide") << QSize(201, 50) << true << true << "horz 200x84";
    // The width of 201 brings the horizontal bar, which leaves 100 - 16 = 84 of height. The
    // content's 90 no longer fits, so the vertical bar follows and leaves 200 - 16 = 184 of width.
    QTest::newRow("too wide, and then too high beside the bar")
        << QSize(201, 90) << true << true << "both 184x84";
    // The same the other way round: 101 is over 100, the vertical bar leaves 184, and 190 is wider
    // than that. Deciding each direction once, on its own, would miss the second bar.
    QTest::newRow("too high, and then too wide beside the bar")
        << QSize(190, 101) << true << true << "both 184x84";
    QTest::newRow("too high only") << QSize(150, 101) << true << true << "vert 184x100";
    // 90 is higher than the remaining 84, but the vertical bar is not allowed, so the width stays
    // 200.
    QTest::newRow("a bar not allowed takes no room")
        << QSize(201, 90) << true << false << "horz 200x84";
    QTest::newRow("no bar allowed") << QSize(500, 500) << false << false << "none 200x100";
}

void tst_ControlScrollBar::whichBarsShow()
{
    QFETCH(QSize, content);
    QFETCH(bool, horzAllowed);
    QFETCH(bool, vertAllowed);
    QFETCH(QString, layout);
    const TScrollBarLayout bars = LayOutScrollBars(
        {200, 100}, {content.width(), content.height()}, 16, horzAllowed, vertAllowed);
    const char *shown
        = bars.HorzShown ? (bars.VertShown ? "both" : "horz") : (bars.VertShown ? "vert" : "none");
    QCOMPARE(
        QStringLiteral("%1 %2x%3").arg(shown).arg(bars.ClientWidth).arg(bars.ClientHeight), layout);
}

void tst_ControlScrollBar::contentExtent()
{
    // ContentExtent accepts this plain struct because it provides the same accessors as a control,
    // so no real controls are needed.
    struct Child {
        int left, top, width, height;
        bool visible;
        bool Visible() const { return visible; }
        int Left() const { return left; }
        int Top() const { return top; }
        int Width() const { return width; }
        int Height() const { return height; }
    };
    Child picture {64, 20, 153, 139, true};
    // If hidden children counted, this one would push the extent to 510 by 510.
    Child hidden {500, 500, 10, 10, false};
    Child beyondLeft {-300, -300, 20, 20, true};
    const std::array<Child *, 3> children {&picture, &hidden, &beyondLeft};
    TExtent extent = ContentExtent(std::span<Child *const>(children), 0, 0);
    // The picture's far edges decide: 64 + 153 = 217 and 20 + 139 = 159. The child beyond the left
    // ends at -280 and adds nothing.
    QCOMPARE(QSize(extent.Width, extent.Height), QSize(217, 159));
    // Scrolled by 30, 10: the children's Left and Top count from the visible origin.
    picture.left -= 30;
    picture.top -= 10;
    // The scroll offset is added back: 34 + 30 + 153 is again 217, so scrolling does not change
    // the range.
    extent = ContentExtent(std::span<Child *const>(children), 30, 10);
    QCOMPARE(QSize(extent.Width, extent.Height), QSize(217, 159));
    // Far edges past the int range are held at its end.
    Child huge {INT32_MAX, INT32_MAX, INT32_MAX, 1, true};
    const std::array<Child *, 1> one {&huge};
    // Left, width and offset add up to about twice what an int can hold, so the sum must be made
    // in a wider type before it is limited.
    extent = ContentExtent(std::span<Child *const>(one), 5, 0);
    QCOMPARE(extent.Width, INT32_MAX);
}

QTEST_APPLESS_MAIN(tst_ControlScrollBar)

#include "tst_controlscrollbar.moc"
