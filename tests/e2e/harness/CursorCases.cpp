/*
 * Drags a control once and compares the cursor before, during and after the drag. The rows name
 * the control, the grab point and whether the cursor file is there; duringAndAfterADrag() has the
 * suite's startProgram() start the program to match and passes the desk to
 * cursorDuringAndAfterADrag(). That function collects its observations first and judges them after
 * the release, so a mismatch in the drag does not leave the button held.
 */
#include "CursorCases.h"

#include "Describe.h"
#include "Form1Layout.h"
#include "ProgramFiles.h"
#include "Travel.h"

#include <QTest>

namespace E2e {

void addCursorCaseRows()
{
    QTest::addColumn<bool>("withCursorFile");
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("grab");

    QTest::newRow("panel, with hnwse.cur") << true << Control::Panel << QPoint(10, 10);
    QTest::newRow("picture, with hnwse.cur") << true << Control::Picture << QPoint(100, 20);
    QTest::newRow("panel, without hnwse.cur") << false << Control::Panel << QPoint(10, 10);
    QTest::newRow("picture, without hnwse.cur") << false << Control::Picture << QPoint(100, 20);
}

QByteArray cursorDuringAndAfterADrag(
    DragDesk &desk, bool withCursorFile, Control control, QPoint grab)
{
    const QPoint start = startRect(control).topLeft();
    // The grab is relative to the control's corner: 10,10 on the panel is pressed 10 pixels right
    // of and below its top left.
    const QPoint grabPoint = start + grab;
    const QPoint travel(12, 8);

    desk.moveTo(grabPoint);
    const CursorImage arrow = desk.cursor();
    // Such an arrow could be taken for the drag cursor, so the check ends before any press.
    if (arrow.size == QSize(32, 32))
        return "a 32 x 32 cursor shows before the drag";
    desk.press(LeftButton);
    const CursorImage pressed = desk.cursor();
    for (const QPoint point : pathBetween(grabPoint, grabPoint + travel))
        desk.moveTo(point);
    const CursorImage moving = desk.cursor();
    // Read while the button is still down, so it shows the drag itself and not an effect of the
    // release.
    const std::optional<QPoint> moved = positionOf(control, desk.shot());
    desk.release(LeftButton);
    const CursorImage released = desk.cursor();

    if (withCursorFile && !isSampleCursor(pressed))
        return "the drag shows " + describe(pressed) + ", not the sample cursor";
    // A null image means that the desktop knows just size and hot spot, so there are no pixels to
    // compare.
    if (withCursorFile && !pressed.image.isNull() && pressed.image != sampleCursorImage())
        return "the drag cursor's pixels are not the sample's";
    if (!withCursorFile && !(pressed == arrow))
        return "without a cursor file the drag shows " + describe(pressed)
            + " instead of the arrow, " + describe(arrow);
    if (!(moving == pressed))
        return "the cursor changed while dragging, to " + describe(moving);
    if (!(released == arrow))
        return "the arrow did not come back after the release: " + describe(released);
    // The drag works the same without the cursor.
    if (moved != start + travel)
        return "the control moved to " + describe(moved) + ", expected "
            + describe(std::optional(start + travel));
    return {};
}

void CursorSuite::duringAndAfterADrag()
{
    QFETCH(bool, withCursorFile);
    QFETCH(Control, control);
    QFETCH(QPoint, grab);

    DragDesk *desk = startProgram({.withCursorFile = withCursorFile});
    QVERIFY(desk);
    const QByteArray failure = cursorDuringAndAfterADrag(*desk, withCursorFile, control, grab);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

} // namespace E2e
