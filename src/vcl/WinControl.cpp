/*
 * Ties a control to a Qt widget and manages its list of children: parenting, alignment, painting
 * and events. Events from the widget arrive in HandleWindowEvent, which paints, realigns or passes
 * mouse input to the router. Children without a visible window of their own are drawn by
 * PaintClient in list order, so a change to one of them invalidates an area of the parent.
 * Insertion and removal go through the child's SetParent, which calls back to update the list.
 */
#include "WinControl.h"

#include "Alignment.h"
#include "ControlGeometry.h"
#include "MouseRouter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <span>

namespace Vcl {

namespace {

// Fills `rect` with the background except where opaque drawn controls will paint over it anyway,
// by splitting it into the bands around each such control in turn.
void FillAround(QPainter &painter, const QRect &rect, const QColor &background,
    std::span<TControl *const> controls, int depth)
{
    // At the limit the remaining rectangle is filled whole, which costs some overdraw but leaves
    // the picture the same, as the controls are painted afterwards.
    constexpr int maxHoles = 4; // each hole splits in four: keep the work small
    if (rect.isEmpty())
        return;
    for (std::size_t i = 0; depth < maxHoles && i < controls.size(); ++i) {
        const TControl *control = controls[i];
        if (!control->IsPaintedOnParent() || !control->Visible() || !control->IsOpaque())
            continue;
        const QRect hole = control->BoundsRect() & rect;
        if (hole.isEmpty())
            continue;
        // Controls before this one were skipped for the whole rectangle, so they need no second
        // look in its parts.
        const auto rest = controls.subspan(i + 1);
        // For a 100x100 rectangle at the origin and a 40x10 hole at (20, 30), the bands are 100x30
        // above, 100x60 from y = 40, 20x10 to the left and 40x10 from x = 60. QRect's right() and
        // bottom() are the last pixel inside, hence the + 1.
        const int left = rect.left();
        const int width = rect.width();
        FillAround(painter, QRect(left, rect.top(), width, hole.top() - rect.top()), background,
            rest, depth + 1);
        FillAround(painter, QRect(left, hole.bottom() + 1, width, rect.bottom() - hole.bottom()),
            background, rest, depth + 1);
        FillAround(painter, QRect(left, hole.top(), hole.left() - left, hole.height()), background,
            rest, depth + 1);
        FillAround(painter,
            QRect(hole.right() + 1, hole.top(), rect.right() - hole.right(), hole.height()),
            background, rest, depth + 1);
        return;
    }
    painter.fillRect(rect, background);
}

bool IsMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

} // namespace

TWinControl::TWinControl(TComponent *owner)
    : TWinControl(owner, nullptr)
{
}

// By default one widget is both frame and client area. A class such as TScrollBox passes a frame
// with the Window role only and supplies a separate client widget.
TWinControl::TWinControl(TComponent *owner, ControlWidget *window)
    : TControl(owner)
    , m_window(
          window ? window : new ControlWidget(this, ControlWidget::Window | ControlWidget::Client))
{
}

// The list is emptied before the children are released, so the RemoveControl calls this causes
// find nothing and start no alignment or notification.
TWinControl::~TWinControl()
{
    // The children outlive their parent, left without one, windowed ones with their window.
    for (TControl *control : std::exchange(m_controls, {}))
        control->SetParent(nullptr);
    TControl::SetParent(nullptr); // while the window is still whole
    if (m_window) {
        m_window->Detach();
        delete m_window.data();
    }
}

int TWinControl::ClientWidth() const
{
    return ClientWidget()->width();
}
int TWinControl::ClientHeight() const
{
    return ClientWidget()->height();
}

void TWinControl::SetParent(TWinControl *parent)
{
    // Must run before the parent changes, while Parent() still names the control that shows the
    // old pixels.
    if (IsPaintedOnParent() && Parent())
        Parent()->InvalidateClientRect(BoundsRect());
    TControl::SetParent(parent);
    if (!m_window)
        return;
    // QWidget::setParent hides the widget, so its visibility has to be set again below.
    m_window->setParent(parent ? parent->ClientWidget() : nullptr);
    if (parent) {
        // Mouse events over a window that is not a container go to the widget beneath it, the
        // parent's client area.
        m_window->setAttribute(Qt::WA_TransparentForMouseEvents, !IsContainer());
        m_window->setGeometry(BoundsRect());
        // A window its parent paints only carries the font, the palette and the geometry.
        m_window->setVisible(Visible() && !IsPaintedOnParent());
        // The newest child goes on top, in line with its place at the end of the parent's list.
        m_window->raise();
        if (IsPaintedOnParent())
            parent->InvalidateClientRect(BoundsRect());
    }
}

void TWinControl::Update()
{
    // A control painted by its parent has no window to flush, so the request climbs to one that
    // does.
    if (IsPaintedOnParent() && Parent()) {
        Parent()->Update();
        return;
    }
    if (!m_window || !m_window->isVisible())
        return;
    // Synchronises the window's backing store: paints every pending region now and flushes it.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
}

TControl *TWinControl::ControlAtPos(QPoint pos) const
{
    return ChildAt(
        std::span<TControl *const>(m_controls.constData(), m_controls.size()), pos.x(), pos.y());
}

void TWinControl::InvalidateClientRect(const QRect &rect)
{
    // Only schedules a repaint; Update() forces it at once.
    if (QWidget *client = ClientWidget())
        client->update(rect);
}

bool TWinControl::HandleWindowEvent(ControlWidget *widget, QEvent *event)
{
    // The role tests matter when frame and client are separate widgets: the frame reports resizes,
    // while the client takes painting, mouse and wheel. A resize returns false even though it was
    // acted on.
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint && widget->HasRole(ControlWidget::Client)) {
        QPainter painter(widget);
        PaintClient(painter, static_cast<QPaintEvent *>(event)->region());
        return true;
    }
    if (type == QEvent::Resize && widget->HasRole(ControlWidget::Window)) {
        WindowResized();
        return false;
    }
    if (!widget->HasRole(ControlWidget::Client))
        return false;
    if (IsMouseEvent(type)) {
        TMouseRouter::HandleMouseEvent(widget, static_cast<QMouseEvent *>(event));
        return true;
    }
    if (type == QEvent::Wheel) {
        // An accepted wheel event is not passed on by Qt to the parent widgets.
        event->accept(); // nothing here scrolls with the wheel
        return true;
    }
    return false;
}

void TWinControl::PaintClient(QPainter &painter, const QRegion &region)
{
    const QColor background = ClientWidget()->palette().color(QPalette::Window);
    const std::span<TControl *const> controls(m_controls.constData(), m_controls.size());
    for (const QRect &rect : region)
        FillAround(painter, rect, background, controls, 0);
    const QRect bounds = region.boundingRect();
    for (TControl *control : controls)
        control->ParentPainted(); // the region Qt asks for holds every pending change
    // Windowless controls are painted first and windowed ones second, so the latter lie on top
    // whatever their order in the list, as real child windows would.
    for (bool windowed : {false, true}) {
        for (TControl *control : controls) {
            if (control->HasWindow() == windowed && control->IsPaintedOnParent()
                && control->Visible() && control->BoundsRect().intersects(bounds))
                control->PaintOnParent(painter);
        }
    }
}

void TWinControl::WindowResized()
{
    AlignControls();
}

void TWinControl::ChildBoundsChanged(TControl *) { }

void TWinControl::ChildMoved(TControl *child, const QRect &)
{
    // An override can use the old bounds to skip needless work, as TScrollBox does; by default
    // each move counts as a change of bounds.
    ChildBoundsChanged(child);
}

void TWinControl::AlignControls(const TControl *changed)
{
    // Aligning moves children, and those moves can ask for alignment again; such nested requests
    // are dropped. Requests made while alignment is disabled are made up for by EnableAlign.
    if (m_aligning || m_alignDisabled > 0)
        return;
    m_aligning = true;
    AlignChildren(std::span<TControl *const>(m_controls.constData(), m_controls.size()), changed,
        ClientWidth(), ClientHeight());
    m_aligning = false;
}

void TWinControl::EnableAlign()
{
    // Disabling nests: from a count of 2 the first call only lowers it to 1 and the second aligns.
    // A call at 0 does nothing.
    if (m_alignDisabled > 0 && --m_alignDisabled == 0)
        AlignControls();
}

void TWinControl::ShiftControls(int dx, int dy)
{
    // When TScrollBox scrolls down from 0 to 30, dy is -30, and it then moves the viewport's
    // pixels by the same amount.
    for (TControl *control : std::as_const(m_controls))
        control->ShiftBy(dx, dy);
}

void TWinControl::BoundsChanged(const QRect &old)
{
    if (IsPaintedOnParent())
        InvalidateOnParent(old);
    // Applies to a window painted by its parent too, since it still carries the geometry.
    if (m_window)
        m_window->setGeometry(BoundsRect());
}

void TWinControl::VisibleChanged()
{
    if (!m_window || !Parent())
        return;
    // A window painted by its parent stays hidden, so showing or hiding the control only repaints
    // its area there.
    if (IsPaintedOnParent())
        Parent()->InvalidateClientRect(BoundsRect());
    else
        m_window->setVisible(Visible());
}

void TWinControl::InsertControl(TControl *control)
{
    // A call from outside only starts the change of parent; the nested call, made once Parent() is
    // this control, does the insertion.
    if (control->Parent() != this) {
        control->SetParent(this); // which comes back here
        return;
    }
    if (m_controls.contains(control))
        return;
    // The child joins the list before the notification because TScrollBox measures its content
    // from that list.
    m_controls.append(control);
    ChildBoundsChanged(control);
    if (control->Align() != alNone)
        AlignControls(control);
}

void TWinControl::RemoveControl(TControl *control)
{
    if (control->Parent() == this) {
        control->SetParent(nullptr); // which comes back here
        return;
    }
    if (!m_controls.removeOne(control))
        return;
    // The control may be in the middle of its destruction: only what TControl holds is read.
    if (control->Align() != alNone)
        AlignControls();
    // Null stands for the departed control, so overrides must not dereference the argument
    // unchecked.
    ChildBoundsChanged(nullptr);
}

QPoint TWinControl::ScreenToClient(QPointF globalPos) const
{
    // Maps in fractions and rounds only the result, to the nearest pixel.
    return ClientWidget()->mapFromGlobal(globalPos).toPoint();
}

} // namespace Vcl
