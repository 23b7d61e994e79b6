#pragma once

#include "vcl/ControlScrollBar.h"

class QScrollBar;

namespace Vcl {

// A scroll box's setting with the Qt scroll bar it drives.
class QtControlScrollBar : public TControlScrollBar {
public:
    explicit QtControlScrollBar(QScrollBar *bar);

    QScrollBar *Bar() const { return m_bar; }

protected:
    void ApplyTracking(bool tracking) override;
    void ApplyIncrement(int increment) override;
    void ApplyRange(int maximum, int pageStep, bool shown) override;

private:
    QScrollBar *m_bar;
};

} // namespace Vcl
