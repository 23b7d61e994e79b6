#pragma once

#include "ControlScrollBar.h"
#include "Font.h"
#include "WinControl.h"
#include "qt/QtColors.h"
#include "qt/QtProperties.h"

#include <memory>

namespace Vcl {

class FormPlacement;
class TitleBar;

// A top-level window. Its layout is applied when it is created; OnCreate runs after that. Its Qt
// object carries the signal that the window closed.
class TForm : public TWinControl {
    Q_OBJECT
    VCL_CLASS(TForm, TWinControl)

public:
    explicit TForm(TComponent *owner = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont *Font() const { return m_font; }
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool scaled) { m_scaled = scaled; }
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    void SetOldCreateOrder(bool oldCreateOrder) { m_oldCreateOrder = oldCreateOrder; }
    // The form itself never scrolls: its own scroll bars stay hidden.
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int pixelsPerInch) { m_pixelsPerInch = pixelsPerInch; }
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int textHeight) { m_textHeight = textHeight; }
    TControlScrollBar *HorzScrollBar() const { return m_horz.get(); }
    TControlScrollBar *VertScrollBar() const { return m_vert.get(); }

    // Below the title bar the form draws itself where the compositor leaves that to it.
    QWidget *ClientWidget() const override { return m_client; }

    BindResult BindEvent(std::string_view event, const TPublishedObject &receiver,
        std::string_view handler) override;
    TNotifyEvent OnCreate;

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TForm::Caption, &TForm::SetCaption>("Caption"),
            Property<&TForm::ClientWidth, &TForm::SetClientWidth>("ClientWidth"),
            Property<&TForm::ClientHeight, &TForm::SetClientHeight>("ClientHeight"),
            Property<&TForm::Color, &TForm::SetColor>("Color"), SubObject<&TForm::Font>("Font"),
            Property<&TForm::BorderIcons, &TForm::SetBorderIcons>("BorderIcons"),
            Property<&TForm::Position, &TForm::SetPosition>("Position"),
            Property<&TForm::Scaled, &TForm::SetScaled>("Scaled"),
            Property<&TForm::OldCreateOrder, &TForm::SetOldCreateOrder>("OldCreateOrder"),
            Property<&TForm::AutoScroll, &TForm::SetAutoScroll>("AutoScroll"),
            Property<&TForm::PixelsPerInch, &TForm::SetPixelsPerInch>("PixelsPerInch"),
            Property<&TForm::TextHeight, &TForm::SetTextHeight>("TextHeight"),
            SubObject<&TForm::HorzScrollBar>("HorzScrollBar"),
            SubObject<&TForm::VertScrollBar>("VertScrollBar"));

    // Runs OnCreate once the layout is in place.
    void DoCreate();
    // Shows the window; the first showing places it as Position asks.
    void Show();
    void Close();

signals:
    // The user or the program closed the window.
    void Closed();

protected:
    bool IsContainer() const override { return true; }
    bool HandleWindowEvent(ControlWidget *widget, QEvent *event) override;
    void BoundsChanged(const QRect &old) override;

private:
    void ApplyFont();
    void SyncBoundsFromWindow();
    void ResizeClient(QSize size);

    ControlWidget *m_client;
    TitleBar *m_titleBar;
    TFont *m_font;
    std::unique_ptr<TControlScrollBar> m_horz;
    std::unique_ptr<TControlScrollBar> m_vert;
    FormPlacement *m_placement;
    TColor m_color = clBtnFace;
    TBorderIcons m_borderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TPosition m_position = poDesigned;
    bool m_scaled = true;
    bool m_oldCreateOrder = false;
    bool m_autoScroll = false;
    bool m_syncing = false;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
};

} // namespace Vcl
