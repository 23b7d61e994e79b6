#pragma once

#include "Control.h"
#include "qt/ControlWidget.h"

#include <QList>
#include <QPointer>

class QPainter;
class QRegion;

namespace Vcl {

// A control with a window of its own. It lies above every control drawn on its parent's surface;
// a container's client widget hands its mouse events to the mouse router.
class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)

public:
    explicit TWinControl(TComponent *owner = nullptr);
    ~TWinControl() override;

    // The control's own window, and the widget its children live in.
    QWidget *Handle() const { return m_window; }
    virtual QWidget *ClientWidget() const { return m_window; }
    int ClientWidth() const override;
    int ClientHeight() const override;

    void SetParent(TWinControl *parent) override;
    bool HasWindow() const override { return true; }
    QPoint ScreenToClient(QPointF globalPos) const override;

    // Paints at once, before returning, what is waiting to be repainted in the window.
    void Update();

    const QList<TControl *> &Controls() const { return m_controls; }
    // The topmost visible child under a point of the client area: windowed children lie above drawn
    // ones.
    TControl *ControlAtPos(QPoint clientPos) const;
    // Makes `control` a child, or takes it out: the same as control->SetParent(this) or
    // control->SetParent(nullptr), whichever side is asked.
    void InsertControl(TControl *control);
    void RemoveControl(TControl *control);

    // What a child tells its parent. A child appeared or went (then `child` is null), or changed
    // its visibility or its bounds.
    virtual void ChildBoundsChanged(TControl *child);
    // A child's bounds changed from `old`.
    virtual void ChildMoved(TControl *child, const QRect &old);
    // Lays out the aligned children in the client area: top, bottom, left, right, then client.
    // Of those of one alignment at the same place, `changed`, the child that asked, lies nearest
    // a top or left edge and farthest from a bottom or right one.
    void AlignControls(const TControl *changed = nullptr);
    // Holds the alignment back while the children are put in place, as the layout reader does,
    // so that they are aligned once, by where they were stored; the last EnableAlign aligns.
    void DisableAlign() { ++m_alignDisabled; }
    void EnableAlign();

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order) { m_tabOrder = order; }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    // Qt composes every widget's painting in the window's backing store, so painting always goes
    // through an off-screen buffer: the property reads True whatever is asked of it, and the
    // layout reader refuses a layout that asks for False.
    bool DoubleBuffered() const { return true; }
    void SetDoubleBuffered(bool) { }
    bool ParentDoubleBuffered() const { return m_parentDoubleBuffered; }
    void SetParentDoubleBuffered(bool parentDoubleBuffered)
    {
        m_parentDoubleBuffered = parentDoubleBuffered;
    }

    static constexpr auto StoredProperties = Vcl::StoredProperties(
        Property<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder"),
        Property<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop"),
        Property<&TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered>("DoubleBuffered"),
        Property<&TWinControl::ParentDoubleBuffered, &TWinControl::SetParentDoubleBuffered>(
            "ParentDoubleBuffered"));

    // Marks part of the client area for repainting.
    void InvalidateClientRect(const QRect &rect);

    // The widget behind the control hands it each of its events first; returns true when the
    // event is fully handled.
    virtual bool HandleWindowEvent(ControlWidget *widget, QEvent *event);

protected:
    TWinControl(TComponent *owner, ControlWidget *window);

    // Containers receive the mouse for their children; other windowed controls leave it to their
    // parent.
    virtual bool IsContainer() const { return false; }
    // Background and the drawn children of the client area within `region`.
    virtual void PaintClient(QPainter &painter, const QRegion &region);
    virtual void WindowResized();
    // Moves every child by dx, dy without telling anyone: scrolling moves their pixels itself.
    void ShiftControls(int dx, int dy);

    void BoundsChanged(const QRect &old) override;
    void VisibleChanged() override;

private:
    QPointer<ControlWidget> m_window;
    QList<TControl *> m_controls;
    int m_tabOrder = -1;
    bool m_tabStop = false;
    bool m_parentDoubleBuffered = true;
    int m_alignDisabled = 0;
    bool m_aligning = false; // the aligned children's SetBounds come back to AlignControls
};

} // namespace Vcl
