#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace Vcl {

class TControl;

// Hands Qt's mouse events to the controls, and owns the mouse capture: from a left press on a
// control until the left button goes up, every move and release goes to that control wherever the
// pointer is. Qt's own grab follows other rules (it lasts until the last button is up and sends
// every press to the widget that saw the first one), so what a press or an uncaptured move hits is
// decided from the pointer's actual position, whichever widget Qt gave the event to.
//
// The capture also ends whenever the pointer is lost while it is held: the window hidden,
// minimised or taken off the screen, or an event that shows the left button up. It then ends as if
// the left button had been released where the pointer was last seen, so the pressed control still
// gets its OnMouseUp.
class TMouseRouter : public QObject {
public:
    // The control that holds the capture, if any.
    static TControl *CaptureControl();
    // A control going away or leaving its parent: the capture it holds ends, without an
    // OnMouseUp.
    static void ControlGone(const TControl *control);
    // A mouse event that reached a client widget of the layer's.
    static void HandleMouseEvent(QWidget *receiver, QMouseEvent *event);
    // A widget of Qt's own inside a control (a scroll bar): its presses go to the control under the
    // pointer when that is not the widget, it sees nothing of a capture, and it opens its context
    // menu at the right release over it.
    static void WatchForeignWidget(QWidget *widget);

    struct Input; // what Route acts on: a Qt event, or a release the layer never saw

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMouseRouter() = default;
    static TMouseRouter &Instance();

    bool HandleForeignEvent(QWidget *widget, QEvent *event);
    void SendOwnEvent(QWidget *widget, QEvent *event);
    bool IsWindowLost(QObject *watched, QEvent *event) const;
    void Route(QWidget *receiver, const Input &input);
    void EndCapture(Qt::MouseButtons stillDown);
    void WatchWindow(QWidget *window);
    void ReleaseGrab();

    QPointer<TControl> m_capture;
    // Takes the mouse from Qt while a capture started with other buttons down: Qt's grab would
    // follow the button that went down first.
    QPointer<QWidget> m_grabber;
    // The top-level window of the capture, watched for going away.
    QPointer<QWidget> m_window;
    QPointF m_lastGlobalPos;
    bool m_sending = false; // a foreign widget is handed an event of the router's
};

// The layer's name for the router's capture.
inline TControl *GetCaptureControl()
{
    return TMouseRouter::CaptureControl();
}

} // namespace Vcl
