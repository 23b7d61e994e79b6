#pragma once

#include "DragCases.h"
#include "ProgramFiles.h"

#include <QObject>

// The drag cursor while a drag lasts and the arrow after it, with and without the cursor file,
// as a check any desktop can run.
namespace E2e {

// Columns "withCursorFile", "control" and "grab": each control, with and without hnwse.cur.
void addCursorCaseRows();
// With the program started as the row says, drags the control from the grab point; empty when
// the cursors and the drag were right, else what went wrong. Where the desktop shows the
// cursor's pixels they must be the sample's.
QByteArray cursorDuringAndAfterADrag(
    DragDesk &desk, bool withCursorFile, Control control, QPoint grab);

// The check as a QTest function, for a suite of each desktop to derive from.
class CursorSuite : public QObject {
    Q_OBJECT

protected:
    // Starts the program with the options; the desk that drives it, or null with a warning.
    virtual DragDesk *startProgram(const ProgramOptions &options) = 0;

private slots:
    void duringAndAfterADrag_data() { addCursorCaseRows(); }
    void duringAndAfterADrag();
};

} // namespace E2e
