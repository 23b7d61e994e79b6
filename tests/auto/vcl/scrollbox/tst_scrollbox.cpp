// The scroll box: ranges that follow the children, bars only while the content does not fit,
// scrolling that moves the children, only the bars scrolling, the stacking and the immediate
// repaint.
#include "FormFixture.h"
#include "LayerNames.h"

#include <QScreen>
#include <QScrollBar>

using namespace Vcl;

namespace {

struct BarState {
    bool horz;
    bool vert;
};

BarState Bars(const TScrollBox *box)
{
    // The values are filled in by position, horizontal first, so this order has to match the
    // members of BarState.
    return {box->HorzScrollBar()->IsScrollBarVisible(), box->VertScrollBar()->IsScrollBarVisible()};
}

int Thickness(const TScrollBox *box)
{
    // One number serves both directions: childBounds takes it off the width for a vertical bar and
    // off the height for a horizontal one. The size hint does not depend on the bar being shown or
    // laid out, so it can be asked for at any moment.
    return box->VertScrollBar()->Bar()->sizeHint().width();
}

// What reached the screen: the offscreen platform's window contents as last flushed.
QImage OnScreen(const TForm1 &form)
{
    // QWidget::grab() would paint the widgets anew and look right even if nothing had been
    // flushed; grabbing the window reads what is already there.
    return QGuiApplication::primaryScreen()->grabWindow(form.Handle()->winId()).toImage();
}

QColor ScreenPixel(const TForm1 &form, QPoint clientPos)
{
    // clientPos counts from the corner of the box's client area, the grabbed image from the corner
    // of the window. The mapped point is used directly as an image pixel, which holds while the
    // device pixel ratio is 1.
    const QPoint windowPos = form.ScrollBox1->ClientWidget()->mapTo(form.Handle(), clientPos);
    return OnScreen(form).pixelColor(windowPos);
}

const QColor panelGreen(170, 214, 160);

} // namespace

// Each test builds its own FormFixture, so no scroll position or moved child carries over. The
// expected numbers rest on the start layout: Image1 at (64, 20) sized 153 x 139, Panel1 at (22,
// 48) sized 115 x 57. A change to that layout means working out the numbers again here.
class tst_ScrollBox : public QObject {
    Q_OBJECT

private slots:
    void noBarAtStart();
    void childBounds_data();
    void childBounds();
    void rangeFollowsEveryFarEdge_data();
    void rangeFollowsEveryFarEdge();
    void shrinkingAndGrowingTheWindow();
    void barCommands_data();
    void barCommands();
    void trackingFollowsTheThumb_data();
    void trackingFollowsTheThumb();
    void dragWhileScrolledUsesVisibleCoordinates();
    void wheelAndKeysScrollNothing();
    void panelCoversPicture();
    void immediateRepaintReachesTheScreen();
};

void tst_ScrollBox::noBarAtStart()
{
    FormFixture f;
    TScrollBox *box = f.form->ScrollBox1;
    // A range is the farthest right or bottom edge among the children: 64 + 153 = 217 and 20 + 139
    // = 159, both from the picture, as the panel ends at 137 and 105.
    QCOMPARE(box->HorzScrollBar()->Range(), 217);
    QCOMPARE(box->VertScrollBar()->Range(), 159);
    QVERIFY(!Bars(box).horz && !Bars(box).vert);
    QVERIFY(!box->HorzScrollBar()->Bar()->isVisible());
}

void tst_ScrollBox::childBounds_data()
{
    QTest::addColumn<QRect>("imageBounds");
    QTest::addColumn<int>("horzRange");
    QTest::addColumn<int>("vertRange");
    QTest::addColumn<bool>("horzBar");
    QTest::addColumn<bool>("vertBar");
    // The client area is 330 x 188 without bars; the panel reaches 137 x 105.
    QTest::newRow("right edge exactly at the box")
        << QRect(177, 20, 153, 139) << 330 << 159 << false << false;
    // 178 + 153 = 331, one more than the 330 available. The height of 159 still fits above the new
    // horizontal bar, so the vertical bar stays away.
    QTest::newRow("one pixel past the right edge")
        << QRect(178, 20, 153, 139) << 331 << 159 << true << false;
    QTest::newRow("past the bottom") << QRect(64, 60, 153, 139) << 217 << 199 << false << true;
    // The picture now ends at 53 and 39, so the panel sets both ranges. Parts to the left of or
    // above 0 add nothing, since a range counts from 0 to the far edge.
    QTest::newRow("beyond the left and top edges: no bar")
        << QRect(-100, -100, 153, 139) << 137 << 105 << false << false;
    // A height of 179 would fit in 188, but the width of 331 brings up the horizontal bar, and
    // what that leaves of the height is less than 179. One overflow thus causes both bars.
    QTest::newRow("a bar takes room from the other direction")
        << QRect(178, 40, 153, 139) << 331 << 179 << true << true;
}

void tst_ScrollBox::childBounds()
{
    QFETCH(QRect, imageBounds);
    QFETCH(int, horzRange);
    QFETCH(int, vertRange);
    FormFixture f;
    TScrollBox *box = f.form->ScrollBox1;
    f.form->Image1->SetBounds(
        imageBounds.x(), imageBounds.y(), imageBounds.width(), imageBounds.height());
    QCOMPARE(box->HorzScrollBar()->Range(), horzRange);
    QCOMPARE(box->VertScrollBar()->Range(), vertRange);
    QFETCH(bool, horzBar);
    QFETCH(bool, vertBar);
    QCOMPARE(Bars(box).horz, horzBar);
    QCOMPARE(Bars(box).vert, vertBar);
    // A vertical bar narrows the client area and a horizontal one lowers it, so each size depends
    // on the other direction's flag.
    QCOMPARE(box->ClientWidth(), 330 - (vertBar ? Thickness(box) : 0));
    QCOMPARE(box->ClientHeight(), 188 - (horzBar ? Thickness(box) : 0));
    // The largest position puts the far edge of the content at the edge of the view. With a range
    // of 331 and a width of 330 that is 1; when a vertical bar also shows, its thickness is added.
    if (horzBar)
        QCOMPARE(box->HorzScrollBar()->Bar()->maximum(),
            box->HorzScrollBar()->Range() - box->ClientWidth());
}

void tst_ScrollBox::rangeFollowsEveryFarEdge_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("horzRange");
    QTest::addColumn<int>("vertRange");
    // At the start the picture holds both ranges (217 x 159); the panel reaches 137 x 105.
    QTest::newRow("the child that holds the range moves in")
        << QStringLiteral("Image1") << QPoint(0, 20) << 153 << 159;
    // Moving up changes one direction alone: the bottom edge drops to 0 + 139 = 139 while the
    // right edge stays at 64 + 153 = 217.
    QTest::newRow("the child that holds the range moves up")
        << QStringLiteral("Image1") << QPoint(64, 0) << 217 << 139;
    QTest::newRow("the holder moves off the top left: the other child holds it")
        << QStringLiteral("Image1") << QPoint(-200, -200) << 137 << 105;
    // The panel's edges come to 50 + 115 = 165 and 60 + 57 = 117, both short of the picture's, so
    // neither range may change.
    QTest::newRow("another child moves within the range")
        << QStringLiteral("Panel1") << QPoint(50, 60) << 217 << 159;
    // 102 + 115 = 217 and 102 + 57 = 159: a tie with the picture on both sides, which must leave
    // the ranges as they are.
    QTest::newRow("another child reaches the range exactly")
        << QStringLiteral("Panel1") << QPoint(102, 102) << 217 << 159;
    // 150 + 115 = 265 and 120 + 57 = 177, so the panel takes over both ranges from the picture.
    QTest::newRow("another child passes the range")
        << QStringLiteral("Panel1") << QPoint(150, 120) << 265 << 177;
}

void tst_ScrollBox::rangeFollowsEveryFarEdge()
{
    QFETCH(QString, controlName);
    QFETCH(QPoint, position);
    QFETCH(int, horzRange);
    QFETCH(int, vertRange);
    FormFixture f;
    TScrollBox *box = f.form->ScrollBox1;
    // The rows carry a name because no form exists yet when the data is built. The check after the
    // look-up ends the test on a wrong name before the pointer is used.
    auto *control = findComponent<TControl>(*f.form, controlName);
    QVERIFY(control);
    // Left, then Top, as a drag sets them: each step brings the range up to date.
    control->SetLeft(position.x());
    control->SetTop(position.y());
    QCOMPARE(box->HorzScrollBar()->Range(), horzRange);
    QCOMPARE(box->VertScrollBar()->Range(), vertRange);
    // Back where it was, the start's ranges again.
    control->SetLeft(controlName == QLatin1String("Image1") ? 64 : 22);
    // These are the start positions of the two controls. Going back also covers the opposite
    // change: a range that grew has to shrink again, and one that shrank has to grow.
    control->SetTop(controlName == QLatin1String("Image1") ? 20 : 48);
    QCOMPARE(box->HorzScrollBar()->Range(), 217);
    QCOMPARE(box->VertScrollBar()->Range(), 159);
}

void tst_ScrollBox::shrinkingAndGrowingTheWindow()
{
    FormFixture f;
    TForm1 &form = *f.form;
    TScrollBox *box = form.ScrollBox1;
    // Both ranges, 217 and 159, are larger than the window itself, so both bars are needed
    // whatever their thickness.
    form.Handle()->resize(200, 120);
    QCOMPARE(box->BoundsRect(), QRect(0, 0, 200, 120)); // the box fills the client area
    QVERIFY(Bars(box).horz && Bars(box).vert);
    box->HorzScrollBar()->Bar()->setValue(10);
    box->VertScrollBar()->Bar()->setValue(7);
    // Scrolling changes the children's own coordinates: 64 - 10 = 54 and 20 - 7 = 13.
    QCOMPARE(form.Image1->Left(), 54);
    QCOMPARE(form.Image1->Top(), 13);
    // At this size everything fits again. Without a bar the user could not scroll back, so a
    // position left at 10 and 7 would keep part of the content out of reach.
    form.Handle()->resize(334, 192);
    QVERIFY(!Bars(box).horz && !Bars(box).vert);
    // The view is back at position 0, and with it the children.
    QCOMPARE(box->HorzScrollBar()->Position(), 0);
    QCOMPARE(box->VertScrollBar()->Position(), 0);
    QCOMPARE(form.Image1->BoundsRect(), QRect(64, 20, 153, 139));
    QCOMPARE(form.Panel1->BoundsRect(), QRect(22, 48, 115, 57));
}

void tst_ScrollBox::barCommands_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected"); // -1: the largest position
    QTest::newRow("arrow moves 8 pixels") << int(QAbstractSlider::SliderSingleStepAdd) << 8;
    // -2 stands for the client width, which is known only once the form exists; barCommands
    // replaces it, as it does -1.
    QTest::newRow("track moves one visible extent")
        << int(QAbstractSlider::SliderPageStepAdd) << -2;
    QTest::newRow("bottom command") << int(QAbstractSlider::SliderToMaximum) << -1;
}

void tst_ScrollBox::barCommands()
{
    QFETCH(int, action);
    QFETCH(int, expected);
    FormFixture f;
    TForm1 &form = *f.form;
    TScrollBox *box = form.ScrollBox1;
    form.Image1->SetLeft(700); // range 853, far more than one extent
    QVERIFY(Bars(box).horz);
    // Taken before the command runs: 853 - 330 = 523, as the height of 159 needs no vertical bar.
    const int largest = box->HorzScrollBar()->Range() - box->ClientWidth();
    const int position = expected == -1 ? largest : expected == -2 ? box->ClientWidth() : expected;
    box->HorzScrollBar()->Bar()->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(box->HorzScrollBar()->Position(), position);
    QCOMPARE(form.Image1->Left(), 700 - position);
    QCOMPARE(form.Panel1->Left(), 22 - position);
    // Left() and the widget's own x must agree, or the panel would be drawn somewhere other than
    // where its coordinates say. After the arrow command both are 22 - 8 = 14.
    QCOMPARE(form.Panel1->Handle()->x(), 22 - position);
    box->HorzScrollBar()->Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    // Going back to the minimum must restore the exact start value, so the shift may not add up an
    // error over repeated scrolling.
    QCOMPARE(form.Image1->Left(), 700);
}

void tst_ScrollBox::trackingFollowsTheThumb_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("tracking (set by FormCreate)") << true;
    QTest::newRow("no tracking (the default)") << false;
}

void tst_ScrollBox::trackingFollowsTheThumb()
{
    QFETCH(bool, tracking);
    FormFixture f;
    TForm1 &form = *f.form;
    TScrollBox *box = form.ScrollBox1;
    box->HorzScrollBar()->SetTracking(tracking);
    form.Image1->SetLeft(500);
    QScrollBar *bar = box->HorzScrollBar()->Bar();
    // The press has to land on the thumb; on the track it would page the view instead of starting
    // a drag.
    const QRect thumb = FormFixture::ThumbRect(bar);
    QWindow *window = form.Handle()->windowHandle();
    const QPoint grab = bar->mapTo(form.Handle(), thumb.center());
    // The events go to the window, not to the bar, so Qt itself finds the widget under the mouse,
    // and the grab point must be in window coordinates.
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(window, grab + QPoint(40, 0));
    const int whileDragging = box->HorzScrollBar()->Position();
    // Without tracking a QScrollBar holds its value until the button is released, so the position
    // is still 0 in mid-drag. With tracking it has already moved.
    QCOMPARE(whileDragging > 0, tracking);
    QCOMPARE(form.Image1->Left(), 500 - whileDragging);
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab + QPoint(40, 0));
    // After the release both modes must have scrolled. The exact distance depends on the bar's
    // length, so the picture is checked against the position reached rather than a fixed number.
    QVERIFY(box->HorzScrollBar()->Position() > 0);
    QCOMPARE(form.Image1->Left(), 500 - box->HorzScrollBar()->Position());
}

void tst_ScrollBox::dragWhileScrolledUsesVisibleCoordinates()
{
    FormFixture f;
    TForm1 &form = *f.form;
    TScrollBox *box = form.ScrollBox1;
    form.Image1->SetLeft(400);
    box->HorzScrollBar()->Bar()->setValue(16);
    // 22 - 16 = 6: the panel's Left already contains the scroll position.
    QCOMPARE(form.Panel1->Left(), 6);
    const QPoint grab = FormFixture::At(form.Panel1, 10, 10);
    f.Move(grab);
    f.Press(Qt::LeftButton, grab);
    f.Move(grab + QPoint(30, 5));
    f.Release(Qt::LeftButton, grab + QPoint(30, 5));
    // The drag adds 30 and 5 to the visible position: 6 + 30 = 36 and 48 + 5 = 53. Adding the 16
    // scrolled pixels once more would give 52 for the left edge.
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(36, 53));
    QCOMPARE(form.Panel1->Handle()->pos(), QPoint(36, 53));
}

void tst_ScrollBox::wheelAndKeysScrollNothing()
{
    FormFixture f;
    TForm1 &form = *f.form;
    TScrollBox *box = form.ScrollBox1;
    form.Handle()->resize(150, 100);
    QVERIFY(Bars(box).horz && Bars(box).vert);
    const QList<QWidget *> targets {
        box->ClientWidget(), box->HorzScrollBar()->Bar(), box->VertScrollBar()->Bar()};
    for (QWidget *target : targets) {
        const QPoint pos = target->rect().center();
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // Clicking anything gives nobody the keyboard focus.
        QTest::mouseClick(
            form.Handle()->windowHandle(), Qt::LeftButton, {}, target->mapTo(form.Handle(), pos));
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }
    // The keys below would move the view forward, so starting from 0 makes any scrolling by them
    // show up as a position above 0.
    box->HorzScrollBar()->Bar()->setValue(0);
    box->VertScrollBar()->Bar()->setValue(0);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Tab})
        QTest::keyClick(form.Handle()->windowHandle(), key);
    QCOMPARE(box->HorzScrollBar()->Position(), 0);
    QCOMPARE(box->VertScrollBar()->Position(), 0);
}

void tst_ScrollBox::panelCoversPicture()
{
    FormFixture f;
    TForm1 &form = *f.form;
    // This image is a still: pixel() reads from it and cannot see the later move, which is why the
    // last check grabs the form again.
    const QImage shot = form.Handle()->grab().toImage();
    const auto pixel = [&](QPoint clientPos) {
        return shot.pixelColor(form.ScrollBox1->ClientWidget()->mapTo(form.Handle(), clientPos));
    };
    // The panel covers the picture's columns 0..72 in its rows 28..84, whichever moved last.
    QCOMPARE(pixel(FormFixture::At(form.Image1, 30, 40)), panelGreen);
    QCOMPARE(pixel(FormFixture::At(form.Image1, 150, 2)), QColor(192, 192, 192)); // silver corner
    form.Image1->SetLeft(form.Image1->Left() + 1);
    QCOMPARE(form.Handle()->grab().toImage().pixelColor(form.ScrollBox1->ClientWidget()->mapTo(
                 form.Handle(), FormFixture::At(form.Image1, 30, 40))),
        panelGreen);
}

void tst_ScrollBox::immediateRepaintReachesTheScreen()
{
    FormFixture f;
    TForm1 &form = *f.form;
    // Lets the first painting finish, so that the green at the old spot is on the screen before
    // the move starts.
    QCoreApplication::processEvents();
    const QPoint oldSpot = FormFixture::At(form.Panel1, 20, 20);
    QCOMPARE(ScreenPixel(form, oldSpot), panelGreen);
    // The handlers are called directly, with positions inside the panel; mouse events sent through
    // the window could bring event processing with them. The move is 100 across and 40 down, so
    // Left becomes 22 + 100 = 122.
    form.Image1MouseDown(form.Panel1, mbLeft, {}, 10, 10);
    form.Image1MouseMove(form.Panel1, {}, 10 + 100, 10 + 40);
    QCOMPARE(form.Panel1->Left(), 122);
    // No event loop has run: what the screen shows was painted inside the move.
    QCOMPARE(ScreenPixel(form, FormFixture::At(form.Panel1, 20, 20)), panelGreen);
    // The old spot is (42, 68) in the client area. The panel now starts at 122 and the picture at
    // 64, so the bare background must have been repainted there.
    QCOMPARE(ScreenPixel(form, oldSpot), ColorToQColor(clBtnFace));
}

QTEST_MAIN(tst_ScrollBox)
#include "tst_scrollbox.moc"
