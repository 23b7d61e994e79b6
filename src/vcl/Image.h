/*
 * Joins a picture with an optional mode in which the control takes on the picture's size, and
 * lists both as stored properties.
 */
#pragma once

#include "GraphicControl.h"
#include "Picture.h"

namespace Vcl {

// A picture drawn opaque, at its own size, from the control's top-left corner.
class TImage : public TGraphicControl {
    VCL_CLASS(TImage, TGraphicControl)

public:
    explicit TImage(TComponent *owner = nullptr);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TPicture *Picture() const { return m_picture; }

    void PaintOnParent(QPainter &painter) override;
    bool IsOpaque() const override;

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TImage::AutoSize, &TImage::SetAutoSize>("AutoSize"),
            SubObject<&TImage::Picture>("Picture"));

private:
    void PictureChanged();

    // Changes nothing while AutoSize is off or the picture is null, so the setter and
    // PictureChanged call it without checking first.
    void AdjustSize();

    TPicture *m_picture;
    bool m_autoSize = false;
};

} // namespace Vcl
