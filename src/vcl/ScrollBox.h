#pragma once

#include "WinControl.h"
#include "qt/QtControlScrollBar.h"

#include <memory>

class QScrollBar;

namespace Vcl {

// A sunken box whose children may reach past its visible area. The scroll ranges follow the
// children's far edges; a bar is shown only while the content does not fit; scrolling moves
// every child, so their Left and Top always count from the visible client origin. Only the
// bars scroll: the wheel and the keyboard do not.
class TScrollBox : public TWinControl {
    VCL_CLASS(TScrollBox, TWinControl)

public:
    explicit TScrollBox(TComponent *owner = nullptr);

    QWidget *ClientWidget() const override { return m_viewport; }
    QtControlScrollBar *HorzScrollBar() const { return m_horz.get(); }
    QtControlScrollBar *VertScrollBar() const { return m_vert.get(); }
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool autoScroll);

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(SubObject<&TScrollBox::HorzScrollBar>("HorzScrollBar"),
            SubObject<&TScrollBox::VertScrollBar>("VertScrollBar"),
            Property<&TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll>("AutoScroll"));

protected:
    bool IsContainer() const override { return true; }
    void WindowResized() override;
    void BoundsChanged(const QRect &old) override;
    void ChildBoundsChanged(TControl *child) override;
    void ChildMoved(TControl *child, const QRect &old) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    QScrollBar *MakeBar(Qt::Orientation orientation);

    ControlWidget *m_viewport;
    std::unique_ptr<QtControlScrollBar> m_horz;
    std::unique_ptr<QtControlScrollBar> m_vert;
    bool m_autoScroll = true;
    bool m_updating = false;
    int m_barThickness = -1; // the style's, asked once: sizeHint is not free
};

} // namespace Vcl
