#include "TitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace Vcl {

namespace {

// How far in from the window's edges a press resizes it.
constexpr int ResizeMargin = 4;
// The close box: its middle lies this far from the bar's top right corner.
constexpr QPoint CloseBoxCentreFromTopRight(-18, 15);
constexpr int CloseBoxSize = 20;

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TitleBar::TitleBar(QWidget *window, QWidget *client)
    : QWidget(window)
    , m_window(window)
    , m_client(client)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    m_window->installEventFilter(this);
}

QSize TitleBar::WindowSizeFor(QSize clientSize) const
{
    return m_active ? QSize(clientSize.width(), clientSize.height() + BarHeight) : clientSize;
}

void TitleBar::Update()
{
    QWindow *handle = m_window->windowHandle();
    if (m_active || !OnWayland() || !handle)
        return;
    if (!m_filtering) {
        handle->installEventFilter(this);
        m_filtering = true;
    }
    // Qt draws a decoration of its own exactly when the compositor leaves it to the client, and
    // then gives the window frame margins.
    if (handle->frameMargins().isNull()) {
        if (m_client)
            m_clientSize = m_client->size();
        return;
    }
    Activate();
}

void TitleBar::Activate()
{
    QWindow *handle = m_window->windowHandle();
    // The client area keeps the size it had before Qt's decoration took its share of it.
    const QSize clientSize = m_clientSize.isValid() && !m_clientSize.isEmpty()
        ? m_clientSize
        : (m_client ? m_client->size() : m_window->size());
    m_active = true;
    // On the platform window, not the widget: that would hide and remake the window.
    handle->setFlags(handle->flags() | Qt::FramelessWindowHint);
    show();
    raise();
    m_window->resize(WindowSizeFor(clientSize));
    LayOut();
}

void TitleBar::LayOut()
{
    const int top = m_active ? BarHeight : 0;
    if (m_active)
        setGeometry(0, 0, m_window->width(), BarHeight);
    if (m_client)
        m_client->setGeometry(0, top, m_window->width(), qMax(0, m_window->height() - top));
}

QRect TitleBar::CloseBox() const
{
    const QPoint centre = QPoint(width(), 0) + CloseBoxCentreFromTopRight;
    return QRect(
        centre - QPoint(CloseBoxSize / 2, CloseBoxSize / 2), QSize(CloseBoxSize, CloseBoxSize));
}

Qt::Edges TitleBar::EdgesAt(QPoint windowPos) const
{
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, windowPos.x() < ResizeMargin);
    edges.setFlag(Qt::RightEdge, windowPos.x() >= m_window->width() - ResizeMargin);
    edges.setFlag(Qt::TopEdge, windowPos.y() < ResizeMargin);
    edges.setFlag(Qt::BottomEdge, windowPos.y() >= m_window->height() - ResizeMargin);
    return edges;
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize)
            LayOut();
        else if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            Update();
        return false;
    }
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Resize:
        // The compositor may switch to client-side decorations after the first frame.
        Update();
        break;
    case QEvent::MouseButtonPress:
        if (m_active) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const Qt::Edges edges = EdgesAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && edges
                && m_window->windowHandle()->startSystemResize(edges))
                return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const bool active = m_window->isActiveWindow();
    painter.fillRect(rect(),
        colours.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Window)
            .darker(115));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    painter.setPen(colours.color(QPalette::WindowText));
    const QRect captionArea = rect().adjusted(CloseBoxSize, 0, -2 * CloseBoxSize, 0);
    painter.drawText(captionArea, Qt::AlignCenter,
        fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, captionArea.width()));
    // The close box: a cross, on a darker square while pressed.
    const QRect box = CloseBox();
    if (m_closePressed)
        painter.fillRect(box, colours.color(QPalette::Mid));
    QPen cross(colours.color(QPalette::WindowText), 2);
    painter.setPen(cross);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect glyph = box.adjusted(5, 5, -5, -5);
    painter.drawLine(glyph.topLeft(), glyph.bottomRight() + QPoint(1, 1));
    painter.drawLine(glyph.topRight() + QPoint(1, 0), glyph.bottomLeft() + QPoint(0, 1));
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (CloseBox().contains(event->position().toPoint())) {
        m_closePressed = true;
        update();
        return;
    }
    m_window->windowHandle()->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_closePressed)
        return;
    m_closePressed = false;
    update();
    if (CloseBox().contains(event->position().toPoint()))
        m_window->close();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Desktops maximise a window whose title bar is double-clicked, when it may be maximised.
    if (event->button() != Qt::LeftButton || CloseBox().contains(event->position().toPoint())
        || !m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        return;
    m_window->setWindowState(m_window->windowState() ^ Qt::WindowMaximized);
}

} // namespace Vcl
