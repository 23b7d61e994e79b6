#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace Vcl {

// The title bar a top-level window draws itself where the Wayland compositor leaves decorations
// to the client: the caption and the close box, moved and resized through the compositor
// (QWindow::startSystemMove and startSystemResize). Qt's own decoration offers minimise and
// maximise boxes that xdg-shell cannot take away, so the window goes frameless and carries this
// bar above its client widget instead. Where the compositor decorates, or on X11, the bar stays
// hidden and the client widget fills the window.
class TitleBar : public QWidget {
public:
    static constexpr int BarHeight = 30;

    // Lays `client` out below the bar inside `window`, its top-level.
    TitleBar(QWidget *window, QWidget *client);

    bool IsShown() const { return m_active; }
    // The window's size for a client area of this size.
    QSize WindowSizeFor(QSize clientSize) const;
    // Looks again whether the compositor decorates the window: after its platform window is
    // made, and whenever the compositor may have changed its mind.
    void Update();
    // Places the bar and the client widget in the window.
    void LayOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect CloseBox() const;
    Qt::Edges EdgesAt(QPoint windowPos) const;
    void Activate();

    QWidget *m_window;
    QPointer<QWidget> m_client;
    QSize m_clientSize;
    bool m_active = false;
    bool m_closePressed = false;
    bool m_filtering = false;
};

} // namespace Vcl
