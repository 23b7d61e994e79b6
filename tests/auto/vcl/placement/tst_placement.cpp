// Where a form's window goes at its first showing, and how it is held there while the window
// manager maps it. The step that asks an X11 window manager for the frame before mapping runs
// under real managers in the end-to-end suite; on Wayland the compositor places windows.
#include "vcl/Form.h"
#include "vcl/FormPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace Vcl;

Q_DECLARE_METATYPE(Vcl::WindowFrame)
Q_DECLARE_METATYPE(Vcl::PlacementStep)

namespace {
enum class BeforeMove { Nothing, Resize, Wait };
}
Q_DECLARE_METATYPE(BeforeMove)

class tst_Placement : public QObject {
    Q_OBJECT

private slots:
    void centredFramePosition_data();
    void centredFramePosition();
    void centred_data();
    void centred();
    void nextStep_data();
    void nextStep();
    void firstShowing_data();
    void firstShowing();
    void afterShowing_data();
    void afterShowing();
};

void tst_Placement::centredFramePosition_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("virtualDesktop");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");

    const QRect single(0, 0, 1024, 768);
    QTest::newRow("even halves") << single << single << QSize(334, 218) << QPoint(345, 275);
    QTest::newRow("odd differences truncate")
        << single << single << QSize(335, 217) << QPoint(344, 275);
    QTest::newRow("frame as large as the screen")
        << single << single << QSize(1024, 768) << QPoint(0, 0);
    // (300 - 336) / 2 and (200 - 217) / 2 are negative: raised to the desktop's edges.
    QTest::newRow("frame larger than the only screen")
        << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200) << QSize(336, 217) << QPoint(0, 0);
    // With room left of and above the screen the negative halves stand, truncated toward zero:
    // -37 / 2 = -18 and -17 / 2 = -8, where rounding down would give -19 and -9.
    QTest::newRow("larger than the screen, desktop reaching further: toward zero") << QRect(
        0, 0, 300, 200) << QRect(-1280, -1024, 1580, 1224) << QSize(337, 217) << QPoint(-18, -8);
    QTest::newRow("larger than a screen with a monitor to its left") << QRect(1280, 0, 300,
        200) << QRect(0, 0, 1580, 1024) << QSize(337, 217) << QPoint(1280 - 18, 0);
    QTest::newRow("primary screen right of another")
        << QRect(1280, 0, 1024, 768) << QRect(0, 0, 2304, 1024) << QSize(336, 217)
        << QPoint(1280 + 344, 275);
    QTest::newRow("primary screen below another")
        << QRect(0, 1024, 1024, 768) << QRect(0, 0, 1280, 1792) << QSize(336, 217)
        << QPoint(344, 1024 + 275);
    QTest::newRow("desktop starting left of the primary screen") << QRect(0, 0, 1024,
        768) << QRect(-1920, 0, 2944, 1080) << QSize(336, 217) << QPoint(344, 275);
}

void tst_Placement::centredFramePosition()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, virtualDesktop);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);

    QCOMPARE(FormPlacement::CentredFramePosition(screen, virtualDesktop, frame), expected);
}

void tst_Placement::centred_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QPoint>("client");

    // The frames openbox, icewm and metacity put around the window (left, top, right, bottom).
    QTest::newRow("no frame") << QRect(0, 0, 1024, 768) << QMargins() << QPoint(345, 288);
    QTest::newRow("openbox") << QRect(0, 0, 1024, 768) << QMargins(1, 20, 1, 5) << QPoint(345, 295);
    QTest::newRow("icewm") << QRect(0, 0, 1024, 768) << QMargins(5, 24, 5, 5) << QPoint(345, 297);
    QTest::newRow("metacity") << QRect(0, 0, 1024, 768) << QMargins(5, 42, 5, 5)
                              << QPoint(345, 306);
    // The frame's own corner goes to 0,0, so the title bar shows.
    QTest::newRow("icewm on a small screen")
        << QRect(0, 0, 300, 200) << QMargins(5, 24, 5, 5) << QPoint(5, 24);
}

void tst_Placement::centred()
{
    QFETCH(QRect, screen);
    QFETCH(QMargins, margins);
    QFETCH(QPoint, client);

    const QSize size(334, 192);
    const WindowFrame placed = FormPlacement::Centred(screen, screen, size, margins);
    QCOMPARE(placed.clientPosition, client);
    QCOMPARE(placed.clientSize, size);
    QCOMPARE(placed.margins, margins);
}

void tst_Placement::nextStep_data()
{
    QTest::addColumn<WindowFrame>("reported");
    QTest::addColumn<PlacementStep>("expected");

    const WindowFrame placed {{345, 295}, {334, 192}, {1, 20, 1, 5}};
    const auto with = [&](auto change) {
        WindowFrame frame = placed;
        change(frame);
        return frame;
    };
    QTest::newRow("where it was put") << placed << PlacementStep::Stay;
    QTest::newRow("frame reported late") << with([](WindowFrame &f) {
        f.margins = {5, 42, 5, 5};
    }) << PlacementStep::Centre;
    // Whoever moved it, the window stays: the manager's policy, the user, a pager, a client.
    QTest::newRow("moved") << with([](WindowFrame &f) {
        f.clientPosition = {0, 20};
    }) << PlacementStep::End;
    QTest::newRow("moved, with a frame reported meanwhile") << with([](WindowFrame &f) {
        f.clientPosition = {100, 100};
        f.margins = {5, 42, 5, 5};
    }) << PlacementStep::End;
    QTest::newRow("resized") << with([](WindowFrame &f) {
        f.clientSize = {400, 192};
    }) << PlacementStep::End;
    QTest::newRow("resized, with a frame reported meanwhile") << with([](WindowFrame &f) {
        f.clientSize = {334, 100};
        f.margins = {0, 0, 0, 0};
    }) << PlacementStep::End;
}

void tst_Placement::nextStep()
{
    QFETCH(WindowFrame, reported);
    QFETCH(PlacementStep, expected);

    const WindowFrame placed {{345, 295}, {334, 192}, {1, 20, 1, 5}};
    QCOMPARE(FormPlacement::NextStep(placed, reported), expected);
}

namespace {

// A form of the main window's client size, stored at 326, 213, shown.
std::unique_ptr<TForm> showForm(TPosition position)
{
    auto form = std::make_unique<TForm>();
    form->SetClientWidth(334);
    form->SetClientHeight(192);
    form->SetBounds(326, 213, form->Width(), form->Height());
    form->SetPosition(position);
    form->Show();
    if (!QTest::qWaitForWindowExposed(form->Handle()))
        qFatal("the form was not exposed");
    return form;
}

QPoint centredOnPrimaryScreen(const QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return FormPlacement::CentredFramePosition(
        screen->geometry(), screen->virtualGeometry(), window->frameGeometry().size());
}

} // namespace

void tst_Placement::firstShowing_data()
{
    QTest::addColumn<TPosition>("position");
    QTest::addColumn<bool>("centres");

    QTest::newRow("poMainFormCenter, the main form itself") << poMainFormCenter << true;
    QTest::newRow("poScreenCenter") << poScreenCenter << true;
    QTest::newRow("poDesigned: where stored") << poDesigned << false;
}

void tst_Placement::firstShowing()
{
    QFETCH(TPosition, position);
    QFETCH(bool, centres);

    const auto form = showForm(position);
    const QWidget *window = form->Handle();
    const QPoint expected = centres ? centredOnPrimaryScreen(window) : QPoint(326, 213);
    QTRY_COMPARE(window->frameGeometry().topLeft(), expected);
    QCOMPARE(window->size(), QSize(334, 192));
    // The form's own bounds follow the placed window: Left and Top are the frame's corner.
    if (centres)
        QCOMPARE(QPoint(form->Left(), form->Top()), expected);
}

void tst_Placement::afterShowing_data()
{
    QTest::addColumn<BeforeMove>("beforeMove");

    // Regression: a move in the first second after the showing was undone.
    QTest::newRow("a move right after showing stays, shown again too") << BeforeMove::Nothing;
    QTest::newRow("after a resize a move stays") << BeforeMove::Resize;
    QTest::newRow("a move a while later stays, shown again too") << BeforeMove::Wait;
}

void tst_Placement::afterShowing()
{
    QFETCH(BeforeMove, beforeMove);

    const auto form = showForm(poMainFormCenter);
    QWidget *window = form->Handle();
    const QPoint centred = centredOnPrimaryScreen(window);
    QTRY_COMPARE(window->frameGeometry().topLeft(), centred);
    if (beforeMove == BeforeMove::Resize) {
        window->resize(400, 300);
        QTRY_COMPARE(window->size(), QSize(400, 300));
    } else if (beforeMove == BeforeMove::Wait) {
        QTest::qWait(300);
    }
    // As a window manager placing the new window by its own policy would, or the user, a pager
    // or another client.
    window->move(10, 10);
    QTest::qWait(50);
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(10, 10));
    window->hide();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(10, 10));
}

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
