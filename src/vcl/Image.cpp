/*
 * Draws a picture at its own size, cut off at the control's edges; a change in the picture runs
 * through PictureChanged, which fits the bounds first and then asks for a repaint.
 */
#include "Image.h"

#include <QPainter>

namespace Vcl {

TImage::TImage(TComponent *owner)
    : TGraphicControl(owner)
    , m_picture(new TPicture(this))
{
    SetBounds(0, 0, 105, 105);
    connect(m_picture, &TPicture::Changed, this, &TImage::PictureChanged);
}

void TImage::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustSize();
}

void TImage::AdjustSize()
{
    // Without a graphic the bounds stay as they are, rather than shrinking to nothing.
    if (m_autoSize && !m_picture->Graphic().isNull())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
}

bool TImage::IsOpaque() const
{
    const QPixmap &graphic = m_picture->Graphic();
    // A 50 x 50 graphic in the initial 105 x 105 control leaves part uncovered, so the answer is
    // false.
    return !graphic.isNull() && !graphic.hasAlpha() && graphic.width() >= Width()
        && graphic.height() >= Height();
}

void TImage::PaintOnParent(QPainter &painter)
{
    const QPixmap &graphic = m_picture->Graphic();
    if (graphic.isNull())
        return;
    const QSize shown = graphic.size().boundedTo(QSize(Width(), Height()));
    painter.drawPixmap(QPoint(Left(), Top()), graphic, QRect(QPoint(), shown));
}

void TImage::PictureChanged()
{
    AdjustSize();
    Invalidate();
}

} // namespace Vcl
