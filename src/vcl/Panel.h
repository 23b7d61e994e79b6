#pragma once

#include "WinControl.h"
#include "qt/QtColors.h"
#include "qt/QtProperties.h"

#include <QPixmap>

namespace Vcl {

// A windowed control filled with its colour, with a raised one-pixel bevel and a centred caption.
class TPanel : public TWinControl {
    VCL_CLASS(TPanel, TWinControl)

public:
    explicit TPanel(TComponent *owner = nullptr);
    ~TPanel() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool parentBackground);

    // Inside a parent the panel is composed on the parent's surface, above the drawn controls:
    // moving a Qt widget costs far more than drawing the cached rendering again.
    bool IsPaintedOnParent() const override { return Parent() != nullptr; }
    void PaintOnParent(QPainter &painter) override;
    bool IsOpaque() const override { return true; }

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TPanel::Caption, &TPanel::SetCaption>("Caption"),
            Property<&TPanel::Color, &TPanel::SetColor>("Color"),
            Property<&TPanel::ParentBackground, &TPanel::SetParentBackground>("ParentBackground"));

protected:
    bool HandleWindowEvent(ControlWidget *widget, QEvent *event) override;
    void PaintClient(QPainter &painter, const QRegion &region) override;
    void BoundsChanged(const QRect &old) override;

private:
    void InvalidateRendering();
    void Render();

    QString m_caption;
    TColor m_color = clBtnFace;
    bool m_parentBackground = true;
    // The bevel and caption change rarely; moving the panel only copies this.
    QPixmap m_rendering;
};

} // namespace Vcl
