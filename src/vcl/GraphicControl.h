#pragma once

#include "Control.h"

namespace Vcl {

// A control without a window of its own, drawn on its parent's client area.
class TGraphicControl : public TControl {
    VCL_CLASS(TGraphicControl, TControl)

public:
    explicit TGraphicControl(TComponent *owner = nullptr);
    ~TGraphicControl() override;

    void SetParent(TWinControl *parent) override;
    // Marks the control's rectangle on the parent for repainting.
    void Invalidate();

protected:
    void BoundsChanged(const QRect &old) override;
    void VisibleChanged() override;
};

} // namespace Vcl
