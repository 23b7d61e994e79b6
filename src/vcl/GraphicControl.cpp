/*
 * Has the parent repaint the area of a windowless control when it moves, shows, hides, changes
 * parent or is destroyed.
 */
#include "GraphicControl.h"

#include "WinControl.h"

namespace Vcl {

TGraphicControl::TGraphicControl(TComponent *owner)
    : TControl(owner)
{
}

TGraphicControl::~TGraphicControl()
{
    Invalidate();
}

void TGraphicControl::SetParent(TWinControl *parent)
{
    // Must come before the change, while Parent() is still the one to be cleared of the control.
    Invalidate();
    TControl::SetParent(parent);
    Invalidate();
}

void TGraphicControl::Invalidate()
{
    if (Parent())
        Parent()->InvalidateClientRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const QRect &old)
{
    InvalidateOnParent(old);
}

void TGraphicControl::VisibleChanged()
{
    Invalidate();
}

} // namespace Vcl
