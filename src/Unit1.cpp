/*
 * Drags a control inside the scroll box. Image1MouseDown records the grab point and raises
 * DragFlag; while it is up, Image1MouseMove shifts the sender. A release, or a move with the
 * pointer on or past the client area's edge, drops the flag and restores the default cursor.
 */
#include "Unit1.h"

#include "vcl/Screen.h"

using namespace Vcl;

TForm1 *Form1 = nullptr;

void TForm1::Image1MouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft)
        return;
    Xp = X;
    Yp = Y;
    DragFlag = true;
    Screen->SetCursor(DragCursor);
}

void TForm1::FormCreate(TObject *)
{
    ScrollBox1->SetDoubleBuffered(true);
    ScrollBox1->HorzScrollBar()->SetVisible(true);
    ScrollBox1->VertScrollBar()->SetVisible(true);
    ScrollBox1->HorzScrollBar()->SetTracking(true);
    ScrollBox1->VertScrollBar()->SetTracking(true);
    DragFlag = false;
    Screen->SetCursors(DragCursor, LoadCursorFromFile("hnwse.cur"));
}

void TForm1::Image1MouseMove(TObject *Sender, TShiftState, int X, int Y)
{
    if (!DragFlag)
        return;
    auto *control = ObjectCast<TControl>(Sender);
    if (!control)
        return;
    const int pointerX = wrappingAdd(control->Left(), X);
    const int pointerY = wrappingAdd(control->Top(), Y);
    if (pointerX > 0 && pointerX < ScrollBox1->ClientWidth() && pointerY > 0
        && pointerY < ScrollBox1->ClientHeight()) {
        // Grabbed at 57 with the pointer now at 60, a control at 22 goes to 22 - (57 - 60) = 25.
        control->SetLeft(wrappingSub(control->Left(), wrappingSub(Xp, X)));
        control->SetTop(wrappingSub(control->Top(), wrappingSub(Yp, Y)));
        ScrollBox1->Update();
    } else {
        DragFlag = false;
        Screen->SetCursor(crDefault);
    }
}

void TForm1::Image1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    if (!DragFlag)
        return;
    DragFlag = false;
    Screen->SetCursor(crDefault);
}
