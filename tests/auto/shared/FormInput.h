#pragma once

#include "Unit1.h"

#include <QTest>
#include <QWindow>

// Real mouse input for a shown main window, sent through its QWindow so that it takes Qt's own
// delivery path. Positions are in the scroll box's visible client area.
namespace FormInput {

inline QWindow *window(const TForm1 &form)
{
    return form.Handle()->windowHandle();
}

// A point of the scroll box's visible client area in window coordinates.
inline QPoint toWindow(const TForm1 &form, QPoint clientPos)
{
    return form.ScrollBox1->ClientWidget()->mapTo(form.Handle(), clientPos);
}

// The point of a control at (x, y) of its own client area.
inline QPoint at(const Vcl::TControl *control, int x, int y)
{
    return QPoint(control->Left() + x, control->Top() + y);
}

inline void press(const TForm1 &form, Qt::MouseButton button, QPoint clientPos)
{
    QTest::mousePress(window(form), button, {}, toWindow(form, clientPos));
}

inline void release(const TForm1 &form, Qt::MouseButton button, QPoint clientPos)
{
    QTest::mouseRelease(window(form), button, {}, toWindow(form, clientPos));
}

inline void move(const TForm1 &form, QPoint clientPos)
{
    QTest::mouseMove(window(form), toWindow(form, clientPos));
}

} // namespace FormInput
