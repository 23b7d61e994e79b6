// The scroll box's bars, its thumbs and what does not scroll it, on the screen.
#include "Form1Layout.h"
#include "Session.h"
#include "WindowShot.h"

#include <QTest>

#include <X11/keysym.h>

using namespace E2e;

namespace {

enum class Bar { Shown, Hidden, Unclear };

// A bar covers the box's bottom row (its right column) completely; without one, that row shows
// the background wherever no control lies. Only the part given is looked at.
Bar barAlong(const WindowShot &shot, const QRect &line, QRgb background)
{
    const int count = shot.countOf(background, line);
    if (count == 0)
        return Bar::Shown;
    return count == line.width() * line.height() ? Bar::Hidden : Bar::Unclear;
}

Bar horizontalBar(const WindowShot &shot, QRgb background, int length)
{
    return barAlong(shot, QRect(0, shot.boxArea().bottom(), length, 1), background);
}

Bar verticalBar(const WindowShot &shot, QRgb background, int length)
{
    return barAlong(shot, QRect(shot.boxArea().right(), 0, 1, length), background);
}

// Where the picture is looked for while bars show: clear of them, whose pixels may be silver.
QRect clearOfBars(const WindowShot &shot)
{
    return shot.boxArea().adjusted(0, 0, -20, -20);
}

} // namespace

class tst_Scrolling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noBarAtStart();
    void pictureDraggedPastTheRightEdgeBringsTheBar();
    void thumbScrollsTheViewLive();
    void partBeyondLeftOrTopBringsNoBar();
    void resizingBringsAndRemovesTheBars();
    void draggingWhileScrolledFollowsThePointer();
    void wheelAndKeysLeaveTheView_data();
    void wheelAndKeysLeaveTheView();

private:
    WindowShot shot() const { return WindowShot(m_session->program().grabClient()); }
    void dragPictureRight(int distance);
    void dragBy(QPoint boxPoint, QPoint travel);
    void shrinkAndScrollHalfway();

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
    QRgb m_background = 0;
};

void tst_Scrolling::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Scrolling::init()
{
    QString error;
    m_session = Session::start(*m_desktop, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
    // The box's top-left corner is bare at the start: it shows the background.
    m_background = shot().boxPixel({0, 0});
}

void tst_Scrolling::cleanup()
{
    m_session.reset();
}

// Presses at the point of the box, travels in small steps and lets go.
void tst_Scrolling::dragBy(QPoint boxPoint, QPoint travel)
{
    Pointer &pointer = m_session->pointer();
    pointer.moveTo(m_session->program().boxToScreen(boxPoint));
    pointer.press(LeftButton);
    pointer.moveInSteps(m_session->program().boxToScreen(boxPoint + travel));
    pointer.release(LeftButton);
}

void tst_Scrolling::noBarAtStart()
{
    const WindowShot start = shot();
    const QSize box = Form1Layout::boxClientSize;
    QCOMPARE(horizontalBar(start, m_background, box.width()), Bar::Hidden);
    QCOMPARE(verticalBar(start, m_background, box.height()), Bar::Hidden);
}

void tst_Scrolling::pictureDraggedPastTheRightEdgeBringsTheBar()
{
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    const QPoint grab = Form1Layout::picture.topLeft() + QPoint(5, 10);
    const int fits = Form1Layout::boxClientSize.width() - Form1Layout::picture.right() - 1;
    pointer.moveTo(program.boxToScreen(grab));
    pointer.press(LeftButton);

    // Right edge on the box's right edge: the content still fits.
    pointer.moveInSteps(program.boxToScreen(grab + QPoint(fits, 0)));
    const WindowShot flush = shot();
    QCOMPARE(flush.picturePosition(clearOfBars(flush)), std::optional(QPoint(177, 20)));
    QCOMPARE(horizontalBar(flush, m_background, 300), Bar::Hidden);

    // One pixel further and it does not.
    pointer.moveTo(program.boxToScreen(grab + QPoint(fits + 1, 0)));
    const WindowShot past = shot();
    past.keep(QStringLiteral("bar-appears"));
    QCOMPARE(past.picturePosition(clearOfBars(past)), std::optional(QPoint(178, 20)));
    QCOMPARE(horizontalBar(past, m_background, 300), Bar::Shown);
    QCOMPARE(verticalBar(past, m_background, 20), Bar::Hidden);
    pointer.release(LeftButton);
}

void tst_Scrolling::dragPictureRight(int distance)
{
    dragBy(Form1Layout::picture.topLeft() + QPoint(5, 10), QPoint(distance, 0));
}

void tst_Scrolling::thumbScrollsTheViewLive()
{
    // Picture at Left 304: the content reaches 457, the visible area 330, so the view can move
    // by 127.
    dragPictureRight(240);
    const WindowShot before = shot();
    QCOMPARE(before.picturePosition(clearOfBars(before)), std::optional(QPoint(304, 20)));
    QCOMPARE(before.panelPosition(), std::optional(Form1Layout::panel.topLeft()));

    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    const QPoint onThumb(40, Form1Layout::boxClientSize.height() - 5);
    pointer.moveTo(program.boxToScreen(onThumb));
    pointer.press(LeftButton);
    // A press on the thumb itself, not beside it on the track, which would page.
    const WindowShot pressed = shot();
    QCOMPARE(pressed.picturePosition(clearOfBars(pressed)), std::optional(QPoint(304, 20)));

    // Every step of the thumb scrolls picture and panel alike, before any release.
    int previousLeft = 304;
    for (int travel = 4; travel <= 40; travel += 4) {
        pointer.moveTo(program.boxToScreen(onThumb + QPoint(travel, 0)));
        const WindowShot during = shot();
        const std::optional<QPoint> picture = during.picturePosition(clearOfBars(during));
        QVERIFY2(
            picture, qPrintable(QStringLiteral("picture lost at thumb travel %1").arg(travel)));
        QVERIFY2(picture->x() < previousLeft,
            qPrintable(QStringLiteral("the view did not follow the thumb at travel %1 "
                                      "(picture at %2)")
                           .arg(travel)
                           .arg(picture->x())));
        QCOMPARE(picture->y(), 20);
        const int scrolled = 304 - picture->x();
        if (const std::optional<QPoint> panel = during.panelPosition())
            QCOMPARE(*panel, Form1Layout::panel.topLeft() - QPoint(scrolled, 0));
        previousLeft = picture->x();
    }

    // Far past the end of the track: the view stops with the content's right edge in sight.
    pointer.moveInSteps(program.boxToScreen(onThumb + QPoint(400, 0)), 40);
    const WindowShot atEnd = shot();
    atEnd.keep(QStringLiteral("thumb-at-end"));
    QCOMPARE(atEnd.picturePosition(clearOfBars(atEnd)), std::optional(QPoint(177, 20)));
    pointer.release(LeftButton);
    const WindowShot released = shot();
    QCOMPARE(released.picturePosition(clearOfBars(released)), std::optional(QPoint(177, 20)));
}

void tst_Scrolling::partBeyondLeftOrTopBringsNoBar()
{
    // What lies left of or above the content's origin adds nothing to the range.
    dragBy(Form1Layout::picture.topLeft() + QPoint(100, 60), QPoint(-80, -30));
    const WindowShot moved = shot();
    QCOMPARE(moved.picturePosition(moved.boxArea()), std::optional(QPoint(-16, -10)));
    const QSize box = Form1Layout::boxClientSize;
    QCOMPARE(horizontalBar(moved, m_background, box.width()), Bar::Hidden);
    QCOMPARE(verticalBar(moved, m_background, box.height()), Bar::Hidden);
}

void tst_Scrolling::resizingBringsAndRemovesTheBars()
{
    Program &program = m_session->program();
    // 196 x 146 inside the edge: narrower than the content's 217 and lower than its 159.
    QVERIFY(program.resizeClient(QSize(200, 150)));
    const WindowShot small = shot();
    small.keep(QStringLiteral("resized-small"));
    QCOMPARE(horizontalBar(small, m_background, 60), Bar::Shown);
    QCOMPARE(verticalBar(small, m_background, 20), Bar::Shown);

    const QRect box = small.boxArea();
    dragBy(QPoint(40, box.bottom() - 4), QPoint(12, 0));
    dragBy(QPoint(box.right() - 4, 40), QPoint(0, 9));
    const WindowShot scrolled = shot();
    const std::optional<QPoint> picture = scrolled.picturePosition(clearOfBars(scrolled));
    QVERIFY(picture);
    QVERIFY2(picture->x() < 64 && picture->y() < 20, "the thumbs did not scroll the view");

    QVERIFY(program.resizeClient(Form1Layout::clientSize));
    const WindowShot restored = shot();
    restored.keep(QStringLiteral("resized-back"));
    const QSize full = Form1Layout::boxClientSize;
    QCOMPARE(horizontalBar(restored, m_background, full.width()), Bar::Hidden);
    QCOMPARE(verticalBar(restored, m_background, full.height()), Bar::Hidden);
    QCOMPARE(restored.picturePosition(restored.boxArea()),
        std::optional(Form1Layout::picture.topLeft()));
    QCOMPARE(restored.panelPosition(), std::optional(Form1Layout::panel.topLeft()));
}

void tst_Scrolling::shrinkAndScrollHalfway()
{
    QVERIFY(m_session->program().resizeClient(QSize(200, 150)));
    const QRect box = shot().boxArea();
    dragBy(QPoint(40, box.bottom() - 4), QPoint(12, 0));
    dragBy(QPoint(box.right() - 4, 40), QPoint(0, 9));
}

void tst_Scrolling::draggingWhileScrolledFollowsThePointer()
{
    // Left and Top count from the visible corner: the grab point stays under the pointer.
    shrinkAndScrollHalfway();
    const std::optional<QPoint> panel = shot().panelPosition();
    QVERIFY(panel);
    dragBy(*panel + QPoint(10, 10), QPoint(30, 20));
    QCOMPARE(shot().panelPosition(), std::optional(*panel + QPoint(30, 20)));
}

enum class Input { Wheel, Key };

void tst_Scrolling::wheelAndKeysLeaveTheView_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("where");

    // In the 196 x 146 box with both bars: content, panel, and each bar.
    const QList<std::pair<const char *, QPoint>> places {{"content", {100, 100}},
        {"panel", {30, 60}}, {"horizontal bar", {100, 141}}, {"vertical bar", {191, 70}}};
    const QList<std::pair<const char *, int>> turns {
        {"down", WheelDown}, {"up", WheelUp}, {"right", WheelRight}, {"left", WheelLeft}};
    for (const auto &[place, point] : places)
        for (const auto &[turn, button] : turns)
            QTest::addRow("wheel %s over the %s", turn, place) << Input::Wheel << button << point;

    const QList<std::pair<const char *, int>> keys {{"Down", XK_Down}, {"Right", XK_Right},
        {"Page Down", XK_Page_Down}, {"Page Up", XK_Page_Up}, {"End", XK_End}, {"Home", XK_Home},
        {"Tab", XK_Tab}, {"space", XK_space}};
    for (const auto &[name, keysym] : keys)
        QTest::addRow("key %s", name) << Input::Key << keysym << QPoint(100, 100);
}

void tst_Scrolling::wheelAndKeysLeaveTheView()
{
    QFETCH(Input, input);
    QFETCH(int, code);
    QFETCH(QPoint, where);

    shrinkAndScrollHalfway();
    Program &program = m_session->program();
    Pointer &pointer = m_session->pointer();
    XDisplay &display = m_desktop->display();
    pointer.moveTo(program.boxToScreen(where));
    display.focusWindow(program.window());
    program.settle();
    const WindowShot before = shot();

    for (int repeat = 0; repeat < 3; ++repeat) {
        if (input == Input::Wheel) {
            pointer.click(code);
            continue;
        }
        display.fakeKey(unsigned(code), true);
        display.fakeKey(unsigned(code), false);
        program.settle();
    }
    const WindowShot after = shot();
    if (after.image() != before.image())
        after.keep(
            QStringLiteral("scrolled-by-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY2(after.image() == before.image(), "the view moved");
}

QTEST_GUILESS_MAIN(tst_Scrolling)
#include "tst_scrolling.moc"
