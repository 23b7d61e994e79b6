// The drag handlers fed directly, the way the layer calls them, against the real form.
#include "FormFixture.h"

#include <climits>

using namespace Vcl;

namespace {

enum class Step { PressLeft, PressRight, PressMiddle, Move, Release };

// Coordinates are relative to the sender's own top-left corner, so the same x means another place
// once the control has moved.
struct Event {
    Step step;
    int x = 0;
    int y = 0;
};

// Feeds one event to the handler the layout binds for it, with the picture as Sender.
void Feed(TForm1 &form, TControl *sender, const Event &event)
{
    switch (event.step) {
    case Step::PressLeft:
        form.Image1MouseDown(sender, mbLeft, {}, event.x, event.y);
        break;
    case Step::PressRight:
        form.Image1MouseDown(sender, mbRight, {}, event.x, event.y);
        break;
    case Step::PressMiddle:
        form.Image1MouseDown(sender, mbMiddle, {}, event.x, event.y);
        break;
    case Step::Move:
        form.Image1MouseMove(sender, {}, event.x, event.y);
        break;
    case Step::Release:
        form.Image1MouseUp(sender, mbLeft, {}, event.x, event.y);
        break;
    }
}

} // namespace

// QTest carries the events column by its metatype, so the declaration has to stand at global
// scope, ahead of the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(QList<Event>)

class tst_DragController : public QObject {
    Q_OBJECT

private slots:
    void stateTable_data();
    void stateTable();
    void exampleMovesByPointerTravel();
    void areaTestBounds_data();
    void areaTestBounds();
    void endedDragStaysEnded();
    void idleReleaseLeavesCursorAlone();
    void grabPointMoveStillRepaints();
    void extremeCoordinatesWrapWithoutOverflow();
};

// The expected columns describe the state after the last event of a row, not after each one. Rows
// start from a new form, so a row lists the press that its drag needs.
void tst_DragController::stateTable_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QPoint>("grabPoint");
    QTest::addColumn<QPoint>("imagePos");
    QTest::addColumn<TCursor>("cursor");

    const QPoint start(64, 20);
    QTest::newRow("idle, left press: drag starts")
        << QList<Event> {{Step::PressLeft, 10, 5}} << true << QPoint(10, 5) << start << DragCursor;
    QTest::newRow("idle, right press: nothing")
        << QList<Event> {{Step::PressRight, 10, 5}} << false << QPoint(0, 0) << start << crDefault;
    QTest::newRow("idle, middle press: nothing")
        << QList<Event> {{Step::PressMiddle, 10, 5}} << false << QPoint(0, 0) << start << crDefault;
    QTest::newRow("idle, move: nothing")
        << QList<Event> {{Step::Move, 30, 30}} << false << QPoint(0, 0) << start << crDefault;
    QTest::newRow("idle, release: nothing")
        << QList<Event> {{Step::Release, 30, 30}} << false << QPoint(0, 0) << start << crDefault;
    // Corner plus pointer minus grab point: 64 + 20 - 10 = 74 and 20 + 8 - 5 = 23.
    QTest::newRow("dragging, accepted move: control follows")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::Move, 20, 8}} << true << QPoint(10, 5)
        << QPoint(74, 23) << DragCursor;
    // The pointer is at 64 - 200 = -136 in the scroll box, left of its client area. The move that
    // ends the drag does not also move the control.
    QTest::newRow("dragging, move outside: drag ends, control stays")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::Move, -200, 8}} << false << QPoint(10, 5)
        << start << crDefault;
    QTest::newRow("dragging, release: drag ends")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::Move, 12, 6}, {Step::Release, 0, 0}}
        << false << QPoint(10, 5) << QPoint(66, 21) << crDefault;
    QTest::newRow("dragging, right press: nothing")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::PressRight, 40, 40}} << true
        << QPoint(10, 5) << start << DragCursor;
    QTest::newRow("dragging, middle press: nothing")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::PressMiddle, 40, 40}} << true
        << QPoint(10, 5) << start << DragCursor;
    QTest::newRow("dragging, left press: new grab point")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::PressLeft, 40, 30}} << true
        << QPoint(40, 30) << start << DragCursor;
    // The last press is at (7, 7) with the right button, so a handler that stored the point before
    // looking at the button would show up here.
    QTest::newRow("grab point outlives the drag")
        << QList<Event> {{Step::PressLeft, 10, 5}, {Step::Release, 0, 0}, {Step::PressRight, 7, 7}}
        << false << QPoint(10, 5) << start << crDefault;
}

void tst_DragController::stateTable()
{
    QFETCH(QList<Event>, events);
    QFETCH(bool, dragging);
    QFETCH(QPoint, grabPoint);
    QFETCH(QPoint, imagePos);
    QFETCH(TCursor, cursor);
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    for (const Event &event : events)
        Feed(form, form.Image1, event);

    QCOMPARE(form.DragFlag, dragging);
    QCOMPARE(QPoint(form.Xp, form.Yp), grabPoint);
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), imagePos);
    QCOMPARE(Screen->Cursor(), cursor);
    // Qt's override cursor has to exist exactly while the screen's cursor is not the default; one
    // left behind after a drag would hide the widgets' own cursors.
    QCOMPARE(QGuiApplication::overrideCursor() != nullptr, cursor != crDefault);
}

void tst_DragController::exampleMovesByPointerTravel()
{
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    form.Image1MouseDown(form.Image1, mbLeft, {}, 10, 5);
    form.Image1MouseMove(form.Image1, {}, 13, 7);
    QCOMPARE(form.Image1->Left(), 67);
    QCOMPARE(form.Image1->Top(), 22);
    QCOMPARE(fixture.immediateRepaints, 1);
    // The next move is reported relative to the control's new corner.
    form.Image1MouseMove(form.Image1, {}, 11, 6);
    // The corner is now (67, 22), so 67 + 11 - 10 = 68 and 22 + 6 - 5 = 23. Adding to the first
    // corner would give 65 and 21.
    QCOMPARE(form.Image1->Left(), 68);
    QCOMPARE(form.Image1->Top(), 23);
}

void tst_DragController::areaTestBounds_data()
{
    QTest::addColumn<int>("pointerX");
    QTest::addColumn<int>("pointerY");
    QTest::addColumn<bool>("accepted");
    // Pointer positions in the scroll box's client area; the client size is filled in below.
    QTest::newRow("inside") << 100 << 100 << true;
    // Both limits are strict: 0 is rejected and so is the client extent, which leaves 1 to extent
    // - 1 on either axis.
    QTest::newRow("first column") << 0 << 100 << false;
    QTest::newRow("second column") << 1 << 100 << true;
    QTest::newRow("left of the box") << -5 << 100 << false;
    QTest::newRow("first row") << 100 << 0 << false;
    QTest::newRow("second row") << 100 << 1 << true;
    QTest::newRow("last column") << -1 << 100 << true; // ClientWidth - 1
    QTest::newRow("past the last column") << -2 << 100 << false; // ClientWidth
    QTest::newRow("last row") << 100 << -1 << true;
    QTest::newRow("past the last row") << 100 << -2 << false;
}

void tst_DragController::areaTestBounds()
{
    QFETCH(int, pointerX);
    QFETCH(int, pointerY);
    QFETCH(bool, accepted);
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    // -1 and -2 are markers counted from the far edge: with a client width of 330 they become 329
    // and 330. Other values pass unchanged, so -5 is a real position left of the box, and a row
    // cannot ask for a real -1 or -2.
    const auto resolve = [](int value, int extent) {
        return value == -1 ? extent - 1 : value == -2 ? extent : value;
    };
    // The extents are read before the move, because a control moved past an edge can bring up
    // scroll bars, which make the client area smaller.
    pointerX = resolve(pointerX, form.ScrollBox1->ClientWidth());
    pointerY = resolve(pointerY, form.ScrollBox1->ClientHeight());

    TPanel *panel = form.Panel1;
    form.Image1MouseDown(panel, mbLeft, {}, 4, 3);
    const QPoint before(panel->Left(), panel->Top());
    // The panel's corner is taken off because the handler expects coordinates relative to the
    // sender: with the panel at (22, 48), the pointer (100, 100) is passed as (78, 52).
    form.Image1MouseMove(panel, {}, pointerX - panel->Left(), pointerY - panel->Top());
    QCOMPARE(form.DragFlag, accepted);
    QCOMPARE(Screen->Cursor(), accepted ? DragCursor : crDefault);
    if (accepted) {
        // The grab point lies exactly under the pointer.
        QCOMPARE(QPoint(panel->Left() + 4, panel->Top() + 3), QPoint(pointerX, pointerY));
        QCOMPARE(fixture.immediateRepaints, 1);
    } else {
        QCOMPARE(QPoint(panel->Left(), panel->Top()), before);
        QCOMPARE(fixture.immediateRepaints, 0);
    }
}

void tst_DragController::endedDragStaysEnded()
{
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    form.Image1MouseDown(form.Image1, mbLeft, {}, 10, 10);
    form.Image1MouseMove(form.Image1, {}, 15, 10);
    form.Image1MouseMove(form.Image1, {}, -100, 10); // past the left edge
    const QPoint stopped(form.Image1->Left(), form.Image1->Top());
    // 64 + 15 - 10 = 69. The later move to (20, 20) would give (79, 30) if it took the ended drag
    // up again.
    QCOMPARE(stopped, QPoint(69, 20));
    form.Image1MouseMove(form.Image1, {}, 20, 20); // back inside, button still held
    form.Image1MouseUp(form.Image1, mbLeft, {}, 20, 20);
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), stopped);
    QVERIFY(!form.DragFlag);
    QCOMPARE(Screen->Cursor(), crDefault);
}

void tst_DragController::idleReleaseLeavesCursorAlone()
{
    FormFixture fixture;
    Screen->SetCursor(-11); // someone else's busy cursor
    // No drag is on, so the release must not touch the cursor. Resetting it unconditionally would
    // wipe out one set elsewhere.
    fixture.form->Image1MouseUp(fixture.form->Panel1, mbRight, {}, 0, 0);
    QCOMPARE(Screen->Cursor(), TCursor(-11));
    Screen->SetCursor(crDefault);
}

void tst_DragController::grabPointMoveStillRepaints()
{
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    form.Image1MouseDown(form.Image1, mbLeft, {}, 10, 5);
    form.Image1MouseMove(form.Image1, {}, 10, 5);
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(64, 20));
    // The new position equals the old one, 64 + 10 - 10 across, yet the count still goes up: the
    // repaint does not depend on a change of position.
    QCOMPARE(fixture.immediateRepaints, 1);
}

void tst_DragController::extremeCoordinatesWrapWithoutOverflow()
{
    FormFixture fixture;
    TForm1 &form = *fixture.form;
    form.Image1MouseDown(form.Image1, mbLeft, {}, INT_MIN, INT_MAX);
    // Left + X wraps to a negative pointer position: the move ends the drag, and UBSan sees no
    // overflow.
    form.Image1MouseMove(form.Image1, {}, INT_MAX, 5);
    // 64 + INT_MAX wraps to INT_MIN + 63, far below the lowest accepted position of 1, so the
    // corner stays where it was.
    QVERIFY(!form.DragFlag);
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(64, 20));
}

QTEST_MAIN(tst_DragController)
#include "tst_dragcontroller.moc"
