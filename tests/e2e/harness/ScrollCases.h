#pragma once

#include "DragCases.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

// The scroll box's bars, its thumbs and what does not scroll it, as checks any desktop can run
// with real input: each returns empty when the window showed what it must, else what went wrong.
namespace E2e {

enum class Key { Down, Right, PageDown, PageUp, End, Home, Tab, Space };

// A desktop that can also resize the window as a user does and type on the keyboard.
class ScrollDesk : public DragDesk {
public:
    // Resizes the client area and returns once it is repainted at the new size.
    virtual bool resizeClient(QSize size) = 0;
    // Gives the window the keyboard focus, as activating it does.
    virtual void focus() = 0;
    virtual void typeKey(Key key) = 0;
};

QByteArray noBarAtStart(ScrollDesk &desk);
QByteArray pictureDraggedPastTheRightEdgeBringsTheBar(ScrollDesk &desk);
QByteArray panelDraggedPastTheBottomEdgeBringsTheBar(ScrollDesk &desk);
QByteArray thumbScrollsTheViewLive(ScrollDesk &desk);
QByteArray partBeyondLeftOrTopBringsNoBar(ScrollDesk &desk);
QByteArray barsGoWhenEverythingFitsAgain(ScrollDesk &desk);
QByteArray resizingBringsAndRemovesTheBars(ScrollDesk &desk);
QByteArray draggingWhileScrolledFollowsThePointer(ScrollDesk &desk);

// The client size at which both bars show, with room in their troughs.
inline constexpr QSize barredClient(200, 130);
// The visible client area of the box then, inside its edge and the bars (14 pixels thick).
inline constexpr QSize barredBox(182, 112);

// A button held on the box's sunken edge or on a scroll bar, then a left press on the panel: the
// left press starts the drag, the moves follow, whatever the other button began there (Qt's grab
// gives that widget every later press and move). Columns "button", "place" (in the box's client
// coordinates with both bars shown) and "along": from the place the pointer travels first across
// a bar, then along it, to the panel.
void addChordFromTheBoxEdgeOrABarRows();
QByteArray chordFromTheBoxEdgeOrABar(
    ScrollDesk &desk, Button button, QPoint place, Qt::Orientation along);

enum class Input { Wheel, Key };

// The table of wheel turns over each part of the shrunk box and of keys, columns "input",
// "code" (a wheel Button or a Key) and "where".
void addWheelAndKeyRows();
// Plays the current row of that table.
QByteArray wheelAndKeysLeaveTheView(ScrollDesk &desk, Input input, int code, QPoint where);

} // namespace E2e
