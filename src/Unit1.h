#pragma once

#include "vcl/Form.h"
#include "vcl/Image.h"
#include "vcl/Panel.h"
#include "vcl/ScrollBox.h"

// The main window: a picture and a panel in a scroll box, both moved by dragging with the left
// button.
class TForm1 : public Vcl::TForm {
public:
    using TForm::TForm;

    Vcl::TScrollBox *ScrollBox1 = nullptr;
    Vcl::TImage *Image1 = nullptr;
    Vcl::TPanel *Panel1 = nullptr;

    // The grab point of the drag in the pressed control's coordinates, shared by both controls.
    int Xp = 0;
    int Yp = 0;
    bool DragFlag = false;

    void Image1MouseDown(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);
    void FormCreate(Vcl::TObject *Sender);
    void Image1MouseMove(Vcl::TObject *Sender, Vcl::TShiftState Shift, int X, int Y);
    void Image1MouseUp(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);

    // What the layout reaches by name: the controls it stores and the handlers it binds.
    static constexpr auto ClassInfo
        = Vcl::Publish<TForm1>("TForm1", Vcl::Field<&TForm1::ScrollBox1>("ScrollBox1"),
            Vcl::Field<&TForm1::Image1>("Image1"), Vcl::Field<&TForm1::Panel1>("Panel1"),
            Vcl::Method<&TForm1::Image1MouseDown>("Image1MouseDown"),
            Vcl::Method<&TForm1::FormCreate>("FormCreate"),
            Vcl::Method<&TForm1::Image1MouseMove>("Image1MouseMove"),
            Vcl::Method<&TForm1::Image1MouseUp>("Image1MouseUp"));
};

// The screen cursor shown while dragging.
inline constexpr Vcl::TCursor DragCursor = 2;

extern TForm1 *Form1;
