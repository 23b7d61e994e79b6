/*
 * Sets up the widget for its roles and offers each event to the control first; QFrame handles only
 * what the control leaves, or everything once the control is detached.
 */
#include "ControlWidget.h"

#include "vcl/WinControl.h"

namespace Vcl {

ControlWidget::ControlWidget(TWinControl *control, int roles, QWidget *parent)
    : QFrame(parent)
    , m_control(control)
    , m_roles(roles)
{
    setFocusPolicy(Qt::NoFocus);
    if (HasRole(Client)) {
        setMouseTracking(true);
        // The control paints its whole client area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
}

bool ControlWidget::event(QEvent *event)
{
    if (m_control && m_control->HandleWindowEvent(this, event))
        return true;
    return QFrame::event(event);
}

} // namespace Vcl
