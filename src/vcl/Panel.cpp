/*
 * Renders the panel once into a cached pixmap and copies that to the parent's surface or to the
 * panel's own widget. Setters and changes of font, palette or style drop the cache and ask for a
 * repaint; the next paint finds it null and calls Render. Moving the panel therefore costs only a
 * copy.
 */
#include "Panel.h"

#include <QEvent>
#include <QPainter>

namespace Vcl {

TPanel::TPanel(TComponent *owner)
    : TWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
}

TPanel::~TPanel()
{
    // The parent's surface may still show the panel, so its area is marked for repainting while
    // the bounds are still known.
    if (Parent())
        Parent()->InvalidateClientRect(BoundsRect());
}

void TPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    InvalidateRendering();
}

void TPanel::SetColor(TColor color)
{
    m_color = color;
    InvalidateRendering();
}

void TPanel::SetParentBackground(bool parentBackground)
{
    m_parentBackground = parentBackground;
    InvalidateRendering();
}

bool TPanel::HandleWindowEvent(ControlWidget *widget, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        InvalidateRendering();
        break;
    default:
        break;
    }
    return TWinControl::HandleWindowEvent(widget, event);
}

void TPanel::BoundsChanged(const QRect &old)
{
    // Nothing rendered depends on the position, so a move keeps the pixmap; only a new size drops
    // it.
    if (old.size() != QSize(Width(), Height()))
        m_rendering = QPixmap();
    TWinControl::BoundsChanged(old);
}

void TPanel::PaintOnParent(QPainter &painter)
{
    if (m_rendering.isNull())
        Render();
    if (!m_rendering.isNull())
        painter.drawPixmap(QPoint(Left(), Top()), m_rendering);
}

void TPanel::PaintClient(QPainter &painter, const QRegion &region)
{
    if (m_rendering.isNull())
        Render();
    const QRect rect = region.boundingRect(); // the painter clips to the region itself
    // Pixmap and client area share their origin, so one rectangle serves as both target and
    // source.
    if (!m_rendering.isNull())
        painter.drawPixmap(rect, m_rendering, rect);
}

void TPanel::InvalidateRendering()
{
    m_rendering = QPixmap();
    if (Parent())
        Parent()->InvalidateClientRect(BoundsRect());
    else if (Handle())
        Handle()->update();
}

void TPanel::Render()
{
    const QWidget *widget = Handle();
    const QPalette &palette = widget->palette();
    const QSize size(Width(), Height());
    // Without an area the cache stays null, which is why both paint methods test it again after
    // calling Render.
    if (size.isEmpty())
        return;
    m_rendering = QPixmap(size);
    QPainter painter(&m_rendering);
    const bool ownFill = !m_parentBackground || !Parent();
    const QColor fill = ownFill ? ColorToQColor(m_color)
                                : Parent()->ClientWidget()->palette().color(QPalette::Window);
    painter.fillRect(m_rendering.rect(), fill);
    // At the default 185 by 41, right is 184 and bottom is 40, so all four lines fall inside the
    // pixmap.
    const QRect edge = m_rendering.rect(); // QRect's right and bottom are the last pixels
    painter.setPen(ColorToQColor(clBtnHighlight));
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    // Drawn second, the shadow takes the top-right and bottom-left corner pixels it shares with
    // the highlight.
    painter.setPen(ColorToQColor(clBtnShadow));
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
    painter.setPen(palette.color(QPalette::WindowText));
    painter.setFont(widget->font());
    painter.drawText(
        m_rendering.rect().adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

} // namespace Vcl
