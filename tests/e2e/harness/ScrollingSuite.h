#pragma once

#include "ScrollCases.h"

#include <QObject>

namespace E2e {

// The scrolling checks as QTest functions, for a suite of each desktop to derive from: it starts
// a program for every function (init) and hands out the desk that drives it.
class ScrollingSuite : public QObject {
    Q_OBJECT

protected:
    virtual ScrollDesk &desk() = 0;
    // Where the desktop can tell, fails the test when the turns or keys of a row never reached
    // the program; before is called ahead of the row.
    virtual void beforeWheelOrKeys(Input) { }
    virtual void checkWheelOrKeysArrived(Input) { }

private slots:
    void noBarAtStart() { check(E2e::noBarAtStart); }
    void pictureDraggedPastTheRightEdgeBringsTheBar()
    {
        check(E2e::pictureDraggedPastTheRightEdgeBringsTheBar);
    }
    void panelDraggedPastTheBottomEdgeBringsTheBar()
    {
        check(E2e::panelDraggedPastTheBottomEdgeBringsTheBar);
    }
    void thumbScrollsTheViewLive() { check(E2e::thumbScrollsTheViewLive); }
    void partBeyondLeftOrTopBringsNoBar() { check(E2e::partBeyondLeftOrTopBringsNoBar); }
    void barsGoWhenEverythingFitsAgain() { check(E2e::barsGoWhenEverythingFitsAgain); }
    void resizingBringsAndRemovesTheBars() { check(E2e::resizingBringsAndRemovesTheBars); }
    void draggingWhileScrolledFollowsThePointer()
    {
        check(E2e::draggingWhileScrolledFollowsThePointer);
    }
    void wheelAndKeysLeaveTheView_data() { addWheelAndKeyRows(); }
    void wheelAndKeysLeaveTheView();

private:
    void check(QByteArray (*scrollCase)(ScrollDesk &));
};

} // namespace E2e
