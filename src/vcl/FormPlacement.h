#pragma once

#include "Types.h"

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace Vcl {

// A top-level window's client area and the frame around it, as placed or as reported.
struct WindowFrame {
    QPoint clientPosition;
    QSize clientSize;
    QMargins margins;

    bool operator==(const WindowFrame &) const = default;
};

// What a report of the window's geometry calls for while the window is being placed.
enum class PlacementStep { Stay, Centre, End };

// Where a form's window goes when it is shown for the first time. It is centred once, before it
// is shown, and moved again only to correct that placement when the frame was not known in time;
// a move or resize by anyone else ends the placement. Owned by the form; watches the form's
// window itself.
class FormPlacement : public QObject {
    Q_OBJECT

public:
    explicit FormPlacement(QWidget *window);

    // Called before every showing; only the first places the window.
    void BeforeShow(TPosition position);

    // Where the outer frame goes: centred on the screen, each half truncated toward zero, never
    // above or left of the virtual desktop.
    static QPoint CentredFramePosition(QRect screen, QRect virtualDesktop, QSize frameSize);
    // The client area that puts a frame of these margins at the centred position.
    static WindowFrame Centred(
        QRect screen, QRect virtualDesktop, QSize clientSize, QMargins margins);
    // A move or a resize, by the user, the window manager or another client, ends the placement;
    // a frame other than the one the window was centred in, around the window where it was put,
    // calls for centring again.
    static PlacementStep NextStep(const WindowFrame &placed, const WindowFrame &reported);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Centre();
    void Check();
    QMargins ReportedMargins() const;

    QWidget *m_window;
    bool m_placed = false;
    bool m_centring = false;
    // The frame the window manager told before the window was mapped, if it did.
    std::optional<QMargins> m_announcedMargins;
    WindowFrame m_target;
};

} // namespace Vcl
