#include "MouseRouter.h"

#include "WinControl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <optional>

namespace Vcl {

// What the router acts on: a mouse event of Qt's, or the left release the layer never saw.
struct TMouseRouter::Input {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPointF globalPos;
    std::optional<QPointF> receiverPos; // in the receiving widget, when Qt gave one
};

namespace {

using MouseInput = TMouseRouter::Input;

MouseInput FromEvent(const QMouseEvent &event)
{
    return {event.type(), event.button(), event.buttons(), event.modifiers(),
        event.globalPosition(), event.position()};
}

MouseInput LeftReleaseAt(QPointF globalPos)
{
    return {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
        QGuiApplication::keyboardModifiers(), globalPos, std::nullopt};
}

std::optional<TMouseButton> ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt; // back, forward and the rest reach no handler
    }
}

TShiftState ToShiftState(const MouseInput &input)
{
    TShiftState shift;
    shift.setFlag(ssShift, input.modifiers.testFlag(Qt::ShiftModifier));
    shift.setFlag(ssAlt, input.modifiers.testFlag(Qt::AltModifier));
    shift.setFlag(ssCtrl, input.modifiers.testFlag(Qt::ControlModifier));
    shift.setFlag(ssLeft, input.buttons.testFlag(Qt::LeftButton));
    shift.setFlag(ssRight, input.buttons.testFlag(Qt::RightButton));
    shift.setFlag(ssMiddle, input.buttons.testFlag(Qt::MiddleButton));
    shift.setFlag(ssDouble, input.type == QEvent::MouseButtonDblClick);
    return shift;
}

bool IsPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

struct Hit {
    TWinControl *container = nullptr; // whose client area lies under the pointer
    TControl *control = nullptr; // the container itself or its topmost child there
};

// What lies under the pointer in the window, whichever widget Qt handed the event to: only the
// visible client areas of the layer's containers hit, not a frame or a scroll bar.
Hit HitAt(QWidget *window, QPointF globalPos)
{
    const QPoint inWindow = window->mapFromGlobal(globalPos).toPoint();
    if (!window->rect().contains(inWindow))
        return {};
    QWidget *under = window->childAt(inWindow);
    auto *widget = dynamic_cast<ControlWidget *>(under ? under : window);
    if (!widget || !widget->HasRole(ControlWidget::Client) || !widget->Control())
        return {};
    TWinControl *container = widget->Control();
    TControl *child = container->ControlAtPos(widget->mapFrom(window, inWindow));
    return {container, child ? child : container};
}

// The pointer in the control's own client coordinates. Through the surface it lies on, the event's
// own position gives it without mapping from the screen, which costs more on every move.
QPoint ToControlClient(const TControl *control, const QWidget *receiver, const MouseInput &input)
{
    if (input.receiverPos) {
        const QPoint pos = input.receiverPos->toPoint();
        if (control->HasWindow()
            && static_cast<const TWinControl *>(control)->ClientWidget() == receiver)
            return pos;
        if (control->Parent() && control->Parent()->ClientWidget() == receiver)
            return QPoint(
                wrappingSub(pos.x(), control->Left()), wrappingSub(pos.y(), control->Top()));
    }
    return control->ScreenToClient(input.globalPos);
}

} // namespace

TMouseRouter &TMouseRouter::Instance()
{
    static TMouseRouter router;
    return router;
}

TControl *TMouseRouter::CaptureControl()
{
    return Instance().m_capture;
}

void TMouseRouter::ControlGone(const TControl *control)
{
    TMouseRouter &router = Instance();
    if (control == router.m_capture)
        router.EndCapture(Qt::LeftButton); // as far as the router knows, the left is still down
}

void TMouseRouter::HandleMouseEvent(QWidget *receiver, QMouseEvent *event)
{
    event->accept();
    Instance().Route(receiver, FromEvent(*event));
}

void TMouseRouter::WatchForeignWidget(QWidget *widget)
{
    widget->installEventFilter(&Instance());
}

// Sets and ends the capture, and delivers the input to the control it concerns.
void TMouseRouter::Route(QWidget *receiver, const MouseInput &input)
{
    if (!m_capture && input.buttons == Qt::NoButton)
        ReleaseGrab(); // the chord that outlived its capture is over
    const bool press = IsPress(input.type);
    const bool leftPress = press && input.button == Qt::LeftButton;
    const bool leftRelease
        = input.type == QEvent::MouseButtonRelease && input.button == Qt::LeftButton;
    // A left button that is up, or pressed anew, shows that its release went elsewhere.
    if (m_capture && !leftRelease && (leftPress || !input.buttons.testFlag(Qt::LeftButton)))
        Route(receiver, LeftReleaseAt(m_lastGlobalPos));

    const std::optional<TMouseButton> pressedOrReleased = ToMouseButton(input.button);
    if (input.type != QEvent::MouseMove && !pressedOrReleased)
        return;
    const TMouseButton button = pressedOrReleased.value_or(mbLeft); // a move has none
    m_lastGlobalPos = input.globalPos;
    Hit hit;
    TControl *target = m_capture;
    if (!target) {
        hit = HitAt(receiver->window(), input.globalPos);
        target = hit.control;
    }
    if (leftRelease)
        EndCapture(input.buttons); // before OnMouseUp
    if (!target)
        return;
    if (leftPress) {
        m_capture = target;
        WatchWindow(receiver->window());
        // With other buttons down, perhaps pressed on a scroll bar or outside the window, Qt sends
        // the moves to where they went down, or nowhere: only a grab of our own brings them.
        if (input.buttons != Qt::LeftButton) {
            m_grabber = hit.container->ClientWidget();
            if (m_grabber->isVisible() && QWidget::mouseGrabber() != m_grabber)
                m_grabber->grabMouse();
        }
    }
    const QPoint pos = ToControlClient(target, receiver, input);
    const TShiftState shift = ToShiftState(input);
    try {
        if (input.type == QEvent::MouseMove)
            target->OnMouseMove.Invoke(target, shift, pos.x(), pos.y());
        else if (press)
            target->OnMouseDown.Invoke(target, button, shift, pos.x(), pos.y());
        else
            target->OnMouseUp.Invoke(target, button, shift, pos.x(), pos.y());
    } catch (...) {
        EndCapture(input.buttons);
        HandleException(target);
    }
}

void TMouseRouter::EndCapture(Qt::MouseButtons stillDown)
{
    WatchWindow(nullptr);
    m_capture = nullptr;
    // X's grab of the buttons still down ends with ours: keep it until they are up, so that the
    // rest of the chord comes to this window and not to whatever lies under the pointer.
    if (stillDown == Qt::NoButton)
        ReleaseGrab();
}

void TMouseRouter::ReleaseGrab()
{
    if (m_grabber && QWidget::mouseGrabber() == m_grabber)
        m_grabber->releaseMouse();
    m_grabber = nullptr;
}

void TMouseRouter::WatchWindow(QWidget *window)
{
    if (window == m_window)
        return;
    for (QObject *watched : {static_cast<QObject *>(m_window.data()),
             m_window ? static_cast<QObject *>(m_window->windowHandle()) : nullptr}) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

// The window went off the screen, for whatever reason: X ends the pointer grab with it, and the
// left release goes to someone else.
bool TMouseRouter::IsWindowLost(QObject *watched, QEvent *event) const
{
    bool lost = false;
    switch (event->type()) {
    case QEvent::Hide:
        lost = watched == m_window;
        break;
    case QEvent::WindowStateChange:
        lost = watched == m_window && m_window->isMinimized();
        break;
    case QEvent::Expose:
        lost = watched == m_window->windowHandle() && !m_window->windowHandle()->isExposed();
        break;
    default:
        return false; // every other event of the window, cheaply
    }
    // A form going away takes its capture with it.
    const auto *form = dynamic_cast<const ControlWidget *>(m_window.data());
    return lost && form && form->Control();
}

bool TMouseRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && (watched == m_window || watched == m_window->windowHandle())) {
        if (m_capture && IsWindowLost(watched, event))
            Route(m_window, LeftReleaseAt(m_lastGlobalPos));
        return false;
    }
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return HandleForeignEvent(widget, event);
    return false;
}

// A foreign widget keeps its own mouse handling, except for what belongs to the controls.
bool TMouseRouter::HandleForeignEvent(QWidget *widget, QEvent *event)
{
    if (m_sending)
        return false;
    const QEvent::Type type = event->type();
    // Qt asks for the menu at the right press, of whoever got the gesture's first press; the
    // class library's controls ask at the right release over themselves, so that a right button
    // held on a bar is a button like any other.
    if (type == QEvent::ContextMenu)
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const auto &mouse = *static_cast<QMouseEvent *>(event);
    const QPointF globalPos = mouse.globalPosition();
    const QPoint pos = widget->mapFromGlobal(globalPos).toPoint();
    if (!m_capture && type == QEvent::MouseButtonRelease && mouse.button() == Qt::RightButton
        && widget->rect().contains(pos)) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos, globalPos.toPoint());
        SendOwnEvent(widget, event);
        SendOwnEvent(widget, &request);
        return true;
    }
    if (!m_capture && !(IsPress(type) && HitAt(widget->window(), globalPos).control))
        return false;
    const bool captured = m_capture;
    Route(widget, FromEvent(mouse));
    if (!captured && m_capture) {
        // The widget is in the middle of its own gesture with the other button (scrolling, an
        // arrow's repeat): it ends here, as the drag takes the mouse.
        const Qt::MouseButton other
            = mouse.buttons().testFlag(Qt::RightButton) ? Qt::RightButton : Qt::MiddleButton;
        QMouseEvent release(
            QEvent::MouseButtonRelease, pos, globalPos, other, Qt::NoButton, mouse.modifiers());
        SendOwnEvent(widget, &release);
    }
    return true;
}

void TMouseRouter::SendOwnEvent(QWidget *widget, QEvent *event)
{
    m_sending = true;
    QCoreApplication::sendEvent(widget, event);
    m_sending = false;
}

} // namespace Vcl
