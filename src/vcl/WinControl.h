#pragma once

#include "Control.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QPainter;
class QRegion;

namespace Vcl {

class TWinControl;

// The Qt widget behind a windowed control: its whole window, its client area, or both.
// It hands every event to its control first.
class ControlWidget : public QFrame {
public:
    enum Role { Window = 0x1, Client = 0x2 };
    ControlWidget(TWinControl *control, int roles, QWidget *parent = nullptr);

    TWinControl *Control() const { return m_control; }
    bool HasRole(Role role) const { return (m_roles & role) != 0; }
    // The control is going away: no more events reach it.
    void Detach() { m_control = nullptr; }

protected:
    bool event(QEvent *event) override;

private:
    TWinControl *m_control;
    int m_roles;
};

// A control with a window of its own. It lies above every control drawn on its parent's surface;
// a container's client widget hands its mouse events to the mouse router.
class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool DoubleBuffered READ DoubleBuffered WRITE SetDoubleBuffered)
    Q_PROPERTY(bool ParentDoubleBuffered READ ParentDoubleBuffered WRITE SetParentDoubleBuffered)

public:
    explicit TWinControl(QObject *owner = nullptr);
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

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order) { m_tabOrder = order; }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered);
    bool ParentDoubleBuffered() const { return m_parentDoubleBuffered; }
    void SetParentDoubleBuffered(bool parentDoubleBuffered)
    {
        m_parentDoubleBuffered = parentDoubleBuffered;
    }

    // Marks part of the client area for repainting.
    void InvalidateClientRect(const QRect &rect);

protected:
    TWinControl(QObject *owner, ControlWidget *window);

    // Containers receive the mouse for their children; other windowed controls leave it to their
    // parent.
    virtual bool IsContainer() const { return false; }
    // Returns true when the event is fully handled.
    virtual bool HandleWindowEvent(ControlWidget *widget, QEvent *event);
    // Background and the drawn children of the client area within `region`.
    virtual void PaintClient(QPainter &painter, const QRegion &region);
    virtual void WindowResized();
    virtual void ChildBoundsChanged(TControl *child);
    // A child's bounds changed from `old`.
    virtual void ChildMoved(TControl *child, const QRect &old);
    void AlignControls();
    // Moves every child by dx, dy without telling anyone: scrolling moves their pixels itself.
    void ShiftControls(int dx, int dy);

    void BoundsChanged(const QRect &old) override;
    void VisibleChanged() override;

private:
    friend class TControl;
    friend class ControlWidget;
    void InsertControl(TControl *control);
    void RemoveControl(TControl *control);

    QPointer<ControlWidget> m_window;
    QList<TControl *> m_controls;
    int m_tabOrder = -1;
    bool m_tabStop = false;
    bool m_doubleBuffered = false;
    bool m_parentDoubleBuffered = true;
};

} // namespace Vcl
