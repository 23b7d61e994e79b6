// The placement's course as the core runs it: when it asks for the frame, where it puts the
// window, when it centres again and when it lets go. The window here is a record, moved only by
// the rows.
#include "vcl/Placement.h"

#include <QtTest>

using namespace Vcl;

namespace {

// Each row of course_data describes a window and a list of later happenings, and course() plays it
// against TPlacement. RecordedWindow answers the placement's questions from plain fields and logs
// the requests for a frame and the moves in one list, so their order is checked too. BeforeShow()
// stands for a showing. Most later steps alter the record and then call Check(), which reads the
// window again. At the end the log and Centring() must both match the row.
constexpr TScreenRect screen {0, 0, 1024, 768};
constexpr TFrameMargins openbox {1, 20, 1, 5};
constexpr TFrameMargins metacity {5, 42, 5, 5};

class RecordedWindow final : public IPlacementWindow {
public:
    // An empty result stands for having no screen, and then no move may follow. Otherwise both
    // rectangles are the same, so the desktop reaches no further than the screen.
    std::optional<TScreens> Screens() override
    {
        if (!hasScreen)
            return std::nullopt;
        return TScreens {screen, screen};
    }
    // Logged even when nothing is announced, so a row also shows that a second showing does not
    // ask again.
    std::optional<TFrameMargins> AnnouncedFrame() override
    {
        calls << QStringLiteral("frame asked");
        return announced;
    }
    bool HasNativeWindow() override { return true; }
    TWindowFrame Reported() override { return frame; }
    bool IsExposed() override { return exposed; }
    // Stores the request as the window's new state, so the next Reported() agrees with it, as if
    // the manager had complied. Only the position is logged, and the margins stay as they were
    // because a move does not change the frame.
    void MoveClient(int left, int top, int width, int height) override
    {
        calls << QStringLiteral("moved to %1,%2").arg(left).arg(top);
        frame.ClientLeft = left;
        frame.ClientTop = top;
        frame.ClientWidth = width;
        frame.ClientHeight = height;
    }

    // The stored place, 326,213, differs from every centred result, so a move cannot be mistaken
    // for standing still. The margins start at zero.
    TWindowFrame frame {326, 213, 334, 192, {}};
    std::optional<TFrameMargins> announced;
    bool hasScreen = true;
    bool exposed = false;
    QStringList calls;
};

} // namespace

// What happens to the window after the first showing.
enum class Then { Nothing, ShowAgain, FrameShows, FrameShowsExposed, MovedByUser, Exposed };
Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(std::optional<TFrameMargins>)

class tst_PlacementCore : public QObject {
    Q_OBJECT

private slots:
    void course_data();
    void course();
};

void tst_PlacementCore::course_data()
{
    QTest::addColumn<bool>("centre");
    QTest::addColumn<std::optional<TFrameMargins>>("announced");
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<QList<Then>>("then");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("stillCentring");

    const std::optional<TFrameMargins> none;
    // Without centring the placement does not even ask for the frame, and a frame showing later
    // moves nothing.
    QTest::newRow("not centred: left where it is stored")
        << false << none << true << QList<Then> {Then::FrameShows} << QStringList() << false;
    // The frame is 336 by 217, so its corner goes to (1024 - 336) / 2 = 344 and (768 - 217) / 2 =
    // 275. Adding the left and top margins, 1 and 20, gives the client 345,295.
    QTest::newRow("centred in the frame the manager announced")
        << true << std::optional(openbox) << true << QList<Then> {}
        << QStringList {"frame asked", "moved to 345,295"} << true;
    QTest::newRow("centred once: a second showing changes nothing")
        << true << none << true << QList<Then> {Then::ShowAgain}
        << QStringList {"frame asked", "moved to 345,288"} << true;
    // With no frame known the client goes to (768 - 192) / 2 = 288. The first Check() finds the
    // new margins and moves it to 295, which ends the centring, so the second finds nothing to do.
    QTest::newRow("a frame that shows late centres again, once")
        << true << none << true << QList<Then> {Then::FrameShows, Then::FrameShows}
        << QStringList {"frame asked", "moved to 345,288", "moved to 345,295"} << false;
    QTest::newRow("a taller announced frame puts the client lower")
        << true << std::optional(metacity) << true << QList<Then> {}
        << QStringList {"frame asked", "moved to 345,306"} << true;
    QTest::newRow("a move by the user ends it")
        << true << none << true << QList<Then> {Then::MovedByUser, Then::FrameShows}
        << QStringList {"frame asked", "moved to 345,288"} << false;
    QTest::newRow("exposed without a frame: a frame may still come")
        << true << none << true << QList<Then> {Then::Exposed}
        << QStringList {"frame asked", "moved to 345,288"} << true;
    QTest::newRow("exposed in the frame it was centred in: done")
        << true << std::optional(openbox) << true << QList<Then> {Then::FrameShowsExposed}
        << QStringList {"frame asked", "moved to 345,295"} << false;
    // The request for the frame is still made, and with nowhere to centre the placement does not
    // count as ended.
    QTest::newRow("no screen: not moved")
        << true << none << false << QList<Then> {} << QStringList {"frame asked"} << true;
}

void tst_PlacementCore::course()
{
    QFETCH(bool, centre);
    QFETCH(std::optional<TFrameMargins>, announced);
    QFETCH(bool, hasScreen);
    QFETCH(QList<Then>, then);
    QFETCH(QStringList, calls);
    QFETCH(bool, stillCentring);

    RecordedWindow window;
    window.announced = announced;
    window.hasScreen = hasScreen;
    TPlacement placement(window);
    placement.BeforeShow(centre);
    for (const Then step : then) {
        switch (step) {
        case Then::Nothing:
            break;
        case Then::ShowAgain:
            placement.BeforeShow(centre);
            break;
        case Then::FrameShows:
        case Then::FrameShowsExposed:
            window.frame.Margins = openbox;
            window.exposed = step == Then::FrameShowsExposed;
            placement.Check();
            break;
        case Then::MovedByUser:
            // Changes the record directly instead of through MoveClient(), so the shift never
            // enters the log and the placement can learn of it only from Reported().
            window.frame.ClientLeft += 40;
            placement.Check();
            break;
        case Then::Exposed:
            window.exposed = true;
            placement.Check();
            break;
        }
    }
    QCOMPARE(window.calls, calls);
    QCOMPARE(placement.Centring(), stillCentring);
}

QTEST_GUILESS_MAIN(tst_PlacementCore)
#include "tst_placementcore.moc"
