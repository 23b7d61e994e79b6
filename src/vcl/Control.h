#pragma once

#include "Component.h"
#include "Events.h"
#include "Properties.h"
#include "Types.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>
#include <string_view>

class QPainter;
class QWidget;

namespace Vcl {

class TWinControl;

// Anything placed in a parent's client area: position and size in pixels relative to the
// parent's visible client area, and the mouse events. Owned as a component, by the form that
// creates it; its Qt object holds the Qt objects it makes.
class TControl : public QObject, public TComponent {
    VCL_CLASS(TControl, TComponent)

public:
    explicit TControl(TComponent *owner = nullptr);
    // Leaves the parent, and ends the mouse capture if the control holds it, as leaving does.
    ~TControl() override;

    TWinControl *Parent() const { return m_parent; }
    virtual void SetParent(TWinControl *parent);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    // Moving or resizing to the current bounds does nothing.
    void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const;
    bool ContainsPoint(QPoint parentClientPos) const;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    virtual int ClientWidth() const { return m_width; }
    virtual int ClientHeight() const { return m_height; }

    // Windowed controls lie above the controls drawn on their parent's surface.
    virtual bool HasWindow() const { return false; }
    // Whether the parent composes this control's pixels on its own surface: every drawn control,
    // and a windowed one whose window is cheaper drawn than moved. The parent paints the drawn
    // ones first, then the windowed ones, each group in stacking order.
    virtual bool IsPaintedOnParent() const { return !HasWindow(); }
    // Paints the control on its parent's surface; the painter is in parent client coordinates.
    virtual void PaintOnParent(QPainter &) { }
    // Covers every pixel of its bounds when painted on the parent: nothing beneath needs painting.
    virtual bool IsOpaque() const { return false; }
    virtual QPoint ScreenToClient(QPointF globalPos) const;

    // For the parent's scrolling, which moves the pixels itself: the position follows by dx, dy
    // without telling anyone.
    void ShiftBy(int dx, int dy);
    // For the parent: it has just painted every place of the control that waited for it.
    void ParentPainted() { m_unpaintedFrom.reset(); }

    virtual BindResult BindEvent(
        std::string_view event, const TPublishedObject &receiver, std::string_view handler);

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TComponent::Name, &TComponent::SetName>("Name"),
            Property<&TControl::Left, &TControl::SetLeft>("Left"),
            Property<&TControl::Top, &TControl::SetTop>("Top"),
            Property<&TControl::Width, &TControl::SetWidth>("Width"),
            Property<&TControl::Height, &TControl::SetHeight>("Height"),
            Property<&TControl::Visible, &TControl::SetVisible>("Visible"),
            Property<&TControl::Align, &TControl::SetAlign>("Align"));

protected:
    // Bounds have changed from `old`; the new ones are already in place.
    virtual void BoundsChanged(const QRect &old) = 0;
    // Marks the old and the new place on the parent for repainting, for controls it paints.
    void InvalidateOnParent(const QRect &old);
    virtual void VisibleChanged() = 0;

private:
    TWinControl *m_parent = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = true;
    TAlign m_align = alNone;
    // Where the parent last drew the control, while it has moved since.
    std::optional<QRect> m_unpaintedFrom;
};

} // namespace Vcl
