#include "Control.h"

#include "ControlGeometry.h"
#include "MouseRouter.h"
#include "WinControl.h"

#include <QWidget>

namespace Vcl {

namespace {

// The owner's Qt object, so that Qt's tree shows the ownership too; the owner destroys its
// components before its Qt object goes.
QObject *OwnerObject(TComponent *owner)
{
    return ObjectCast<TControl>(owner);
}

} // namespace

TControl::TControl(TComponent *owner)
    : QObject(OwnerObject(owner))
    , TComponent(owner)
{
}

TControl::~TControl()
{
    TMouseRouter::ControlGone(this);
    TControl::SetParent(nullptr);
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == m_parent)
        return;
    TMouseRouter::ControlGone(this); // the capture is the old window's
    // The parent's side sees the new parent already in place, and does only its own part.
    if (TWinControl *old = std::exchange(m_parent, parent))
        old->RemoveControl(this);
    if (m_parent)
        m_parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    const QRect old = BoundsRect();
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    BoundsChanged(old);
    if (m_parent) {
        m_parent->ChildMoved(this, old);
        if (m_align != alNone)
            m_parent->AlignControls(this); // an aligned control keeps to its place
    }
}

void TControl::InvalidateOnParent(const QRect &old)
{
    if (!m_parent)
        return;
    // From where the parent last drew the control to where it is now, as one rectangle when they
    // overlap: the parent then paints both in one pass with a plain rectangular clip, which
    // Qt draws and flushes far more cheaply than a region of several rectangles.
    if (!m_unpaintedFrom)
        m_unpaintedFrom = old;
    const QRect from = *m_unpaintedFrom;
    const QRect now = BoundsRect();
    if (now.intersects(from)) {
        m_parent->InvalidateClientRect(now | from);
        return;
    }
    m_parent->InvalidateClientRect(from);
    m_parent->InvalidateClientRect(now);
}

QRect TControl::BoundsRect() const
{
    // Saturate instead of letting QRect overflow for controls near the edge of the int range.
    const qint64 right = qMin<qint64>(qint64(m_left) + m_width, INT32_MAX);
    const qint64 bottom = qMin<qint64>(qint64(m_top) + m_height, INT32_MAX);
    return QRect(QPoint(m_left, m_top), QPoint(int(right - 1), int(bottom - 1)));
}

bool TControl::ContainsPoint(QPoint pos) const
{
    return BoundsContain(m_left, m_top, m_width, m_height, pos.x(), pos.y());
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    VisibleChanged();
    if (m_parent) {
        m_parent->ChildBoundsChanged(this);
        if (m_align != alNone)
            m_parent->AlignControls(this); // hidden, it takes no room
    }
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->AlignControls(this);
}

void TControl::ShiftBy(int dx, int dy)
{
    m_left = wrappingAdd(m_left, dx);
    m_top = wrappingAdd(m_top, dy);
    if (m_unpaintedFrom) // the scroll moves the pixels of the old place too
        m_unpaintedFrom->translate(dx, dy);
}

QPoint TControl::ScreenToClient(QPointF globalPos) const
{
    if (!m_parent)
        return globalPos.toPoint();
    const QPoint local = m_parent->ClientWidget()->mapFromGlobal(globalPos).toPoint();
    return QPoint(wrappingSub(local.x(), m_left), wrappingSub(local.y(), m_top));
}

BindResult TControl::BindEvent(
    std::string_view event, const TPublishedObject &receiver, std::string_view handler)
{
    if (event == "OnMouseDown")
        return OnMouseDown.Bind(receiver, handler);
    if (event == "OnMouseMove")
        return OnMouseMove.Bind(receiver, handler);
    if (event == "OnMouseUp")
        return OnMouseUp.Bind(receiver, handler);
    return BindResult::NoSuchEvent;
}

} // namespace Vcl
