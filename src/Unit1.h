#pragma once

#include "vcl/Form.h"
#include "vcl/Image.h"
#include "vcl/Panel.h"
#include "vcl/ScrollBox.h"

// The main window: a picture and a panel in a scroll box, both moved by dragging with the left
// button.
class TForm1 : public Vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(Vcl::TScrollBox *ScrollBox1 MEMBER ScrollBox1)
    Q_PROPERTY(Vcl::TImage *Image1 MEMBER Image1)
    Q_PROPERTY(Vcl::TPanel *Panel1 MEMBER Panel1)

public:
    using TForm::TForm;

    Vcl::TScrollBox *ScrollBox1 = nullptr;
    Vcl::TImage *Image1 = nullptr;
    Vcl::TPanel *Panel1 = nullptr;

    // The grab point of the drag in the pressed control's coordinates, shared by both controls.
    int Xp = 0;
    int Yp = 0;
    bool DragFlag = false;

    Q_INVOKABLE void Image1MouseDown(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);
    Q_INVOKABLE void FormCreate(Vcl::TObject *Sender);
    Q_INVOKABLE void Image1MouseMove(Vcl::TObject *Sender, Vcl::TShiftState Shift, int X, int Y);
    Q_INVOKABLE void Image1MouseUp(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);
};

// The screen cursor shown while dragging.
inline constexpr Vcl::TCursor DragCursor = 2;

extern TForm1 *Form1;
