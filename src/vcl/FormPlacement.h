#pragma once

#include "Placement.h"
#include "Types.h"

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Vcl {

// The core's TWindowFrame in Qt's types.
struct WindowFrame {
    QPoint clientPosition;
    QSize clientSize;
    QMargins margins;

    bool operator==(const WindowFrame &) const = default;
};

using PlacementStep = TPlacementStep;

// Where a form's window goes when it is shown for the first time, on Qt: the core's TPlacement,
// told of the window's geometry by the window's own events. Owned by the form; watches the form's
// window itself.
class FormPlacement : public QObject, private IPlacementWindow {
    Q_OBJECT

public:
    explicit FormPlacement(QWidget *window);

    // Called before every showing; only the first places the window.
    void BeforeShow(TPosition position);

    // The core's decisions in Qt's types.
    static QPoint CentredFramePosition(QRect screen, QRect virtualDesktop, QSize frameSize);
    static WindowFrame Centred(
        QRect screen, QRect virtualDesktop, QSize clientSize, QMargins margins);
    static PlacementStep NextStep(const WindowFrame &placed, const WindowFrame &reported);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<TScreens> Screens() override;
    std::optional<TFrameMargins> AnnouncedFrame() override;
    bool HasNativeWindow() override;
    TWindowFrame Reported() override;
    bool IsExposed() override;
    void MoveClient(int left, int top, int width, int height) override;

    void Check() { m_placement.Check(); }

    QWidget *m_window;
    TPlacement m_placement {*this};
};

} // namespace Vcl
