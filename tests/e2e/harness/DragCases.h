#pragma once

#include "Buttons.h"
#include "CursorImage.h"
#include "WindowShot.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPoint>

#include <optional>

// Drags with real input, told as data that every desktop the program runs on plays the same
// way: what the user does, step by step, and what the window must show after each step.
namespace E2e {

enum class Control { Picture, Panel };
// Unmap, Map and Iconify are done to the window by another client (the test's own connection).
enum class Action { Press, Release, Glide, Jump, Turn, Unmap, Map, Iconify };
// Outside the window, with no capture of the program's, the desktop's cursor shows: not checked.
enum class Cursor { Drag, Arrow, Outside };

struct Step {
    Action action;
    int button = LeftButton;
    // Glide (small steps) or Jump (one event) to this point of the scroll box's client area.
    QPoint pointer;
    // Left and Top of the step's control afterwards; every other control stays where it was.
    QPoint controlAt;
    Cursor cursor = Cursor::Arrow;
    // The control the step moves or keeps in place; none: the case's control.
    std::optional<Control> control;
};

Step press(int button, QPoint controlAt, Cursor cursor);
Step release(int button, QPoint controlAt, Cursor cursor);
Step glide(QPoint pointer, QPoint controlAt, Cursor cursor);
Step jump(QPoint pointer, QPoint controlAt, Cursor cursor);
// One click of a wheel "button".
Step turn(int wheel, QPoint controlAt, Cursor cursor);
// Done to the window while it is off the screen or on it again; nothing on the screen is checked.
Step toWindow(Action action, QPoint controlAt);
// The step with its positions read for the given control.
Step on(Control control, Step step);

struct DragCase {
    QByteArray name;
    Control control;
    // Where the pointer rests before the first step, from the control's top-left corner.
    QPoint grab;
    QList<Step> steps;
};

// Drags of both controls, the buttons' part in them, double clicks and moves far outside.
QList<DragCase> gestureCases();
// The ends of a drag at each edge of the box's visible area.
QList<DragCase> edgeCases();
// A left drag that starts or ends while another button is held, in every order of presses and
// releases: no drag sticks, no control jumps, and the next drag is an ordinary one.
QList<DragCase> chordCases();
// The window goes off the screen while the left button is held, as when another client unmaps
// it, the window manager minimises it (where it can) or shows the desktop: the pointer's grab ends
// and the release goes elsewhere. The drag ends there, as if released; it does not go on when the
// window comes back, with or without the button, and the next press starts a drag of its own.
QList<DragCase> windowLostCases(bool canMinimise);

// The cases as the rows of a QTest data table with the one column "dragCase".
void addDragCaseRows(const QList<DragCase> &cases);

QRect startRect(Control control);
// Left and Top of the control as the screenshot shows them.
std::optional<QPoint> positionOf(Control control, const WindowShot &shot);

// What a case needs of a desktop: real input at points of the scroll box's client area, what
// the client area shows and the pointer's image. Each action returns once the program has
// handled it.
class DragDesk {
public:
    virtual ~DragDesk() = default;
    virtual QPoint pointer() const = 0;
    virtual void moveTo(QPoint boxPoint) = 0;
    virtual void press(Button button) = 0;
    virtual void release(Button button) = 0;
    virtual void turn(Button wheel) = 0;
    virtual WindowShot shot() = 0;
    virtual CursorImage cursor() = 0;
    // Carries out a step done to the window (Unmap, Map, Iconify); empty, else what went wrong.
    virtual QByteArray changeWindow(Action action) = 0;
    virtual bool windowShown() = 0;
};

// Plays the case from the start of the program; empty when every step showed what it must,
// else the first step that did not and what went wrong.
QByteArray playDragCase(DragDesk &desk, const DragCase &dragCase);

} // namespace E2e

Q_DECLARE_METATYPE(E2e::DragCase)
