/*
 * Keeps a form's bounds and its Qt window in step, in both directions. Bounds set by the program
 * reach the window through BoundsChanged; moves and resizes of the window come back through
 * HandleWindowEvent and SyncBoundsFromWindow, and m_syncing keeps that second path from starting
 * the first again. Client sizes are turned into window sizes by the title bar. Colour and font
 * share the window's palette, each changing only its own role.
 */
#include "Form.h"

#include "FormPlacement.h"
#include "qt/TitleBar.h"

#include <QCloseEvent>

namespace Vcl {

namespace {

// Qt keeps a window's edges in int: a position this far inside the range leaves room for the
// largest window and its frame.
int WithinWindowRange(int position)
{
    // A Left of 2000000000, for example, is moved in to 1073741824.
    constexpr int limit = 1 << 30;
    return qBound(-limit, position, limit);
}

} // namespace

// Members are initialised in the order they are declared, so m_client must stay declared before
// m_titleBar, which is given it.
TForm::TForm(TComponent *owner)
    : TWinControl(owner, new ControlWidget(this, ControlWidget::Window))
    , m_client(new ControlWidget(this, ControlWidget::Client, Handle()))
    , m_titleBar(new TitleBar(Handle(), m_client))
    , m_font(new TFont(this))
    , m_horz(std::make_unique<TControlScrollBar>())
    , m_vert(std::make_unique<TControlScrollBar>())
    , m_placement(new FormPlacement(Handle()))
{
    connect(m_font, &TFont::Changed, this, &TForm::ApplyFont);
    // Qt leaves this window out when it decides whether the last window has closed, so closing a
    // form does not by itself end the program.
    Handle()->setAttribute(Qt::WA_QuitOnClose, false);
    SetBorderIcons(m_borderIcons);
    SetColor(m_color);
    ApplyFont();
}

QString TForm::Caption() const
{
    return Handle()->windowTitle();
}
void TForm::SetCaption(const QString &caption)
{
    Handle()->setWindowTitle(caption);
}

// The height is kept as the client widget has it now, so width and height can be set one after the
// other in either order. A negative width counts as 0.
void TForm::SetClientWidth(int width)
{
    ResizeClient(QSize(qMax(0, width), m_client->height()));
}

void TForm::SetClientHeight(int height)
{
    ResizeClient(QSize(m_client->width(), qMax(0, height)));
}

void TForm::ResizeClient(QSize size)
{
    Handle()->resize(m_titleBar->WindowSizeFor(size));
    // At once: a hidden window gets its resize event only when shown.
    m_titleBar->LayOut();
    SyncBoundsFromWindow();
}

void TForm::SetColor(TColor color)
{
    m_color = color;
    QPalette palette = Handle()->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    Handle()->setPalette(palette);
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Without biSystemMenu the minimize and maximize buttons go too, whatever else the set holds.
    if (icons.testFlag(biSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        flags.setFlag(Qt::WindowMinimizeButtonHint, icons.testFlag(biMinimize));
        flags.setFlag(Qt::WindowMaximizeButtonHint, icons.testFlag(biMaximize));
    }
    // Qt hides a visible window when its flags change; it then has to be shown again.
    Handle()->setWindowFlags(flags);
}

void TForm::ApplyFont()
{
    Handle()->setFont(m_font->ToQFont());
    // Starts from the current palette, so the background that SetColor put there survives.
    QPalette palette = Handle()->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(m_font->Color()));
    Handle()->setPalette(palette);
}

BindResult TForm::BindEvent(
    std::string_view event, const TPublishedObject &receiver, std::string_view handler)
{
    if (event == "OnCreate")
        return OnCreate.Bind(receiver, handler);
    return TWinControl::BindEvent(event, receiver, handler);
}

void TForm::DoCreate()
{
    OnCreate(this);
}

void TForm::Show()
{
    m_placement->BeforeShow(m_position);
    Handle()->show();
}

void TForm::Close()
{
    Handle()->close();
}

bool TForm::HandleWindowEvent(ControlWidget *widget, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        emit Closed();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        SyncBoundsFromWindow();
        break;
    default:
        break;
    }
    return TWinControl::HandleWindowEvent(widget, event);
}

void TForm::BoundsChanged(const QRect &)
{
    // The new bounds were read from the window itself, so there is nothing to pass on to it.
    if (m_syncing)
        return;
    // Left and Top place the outer frame; Width and Height include it.
    const QSize frameExtra = Handle()->frameGeometry().size() - Handle()->size();
    // move() takes the frame's corner but resize() the size without the frame: for bounds of 300 x
    // 200 and a frame that adds 8 x 30, the window is resized to 292 x 170.
    Handle()->move(WithinWindowRange(Left()), WithinWindowRange(Top()));
    Handle()->resize(
        qMax(0, Width() - frameExtra.width()), qMax(0, Height() - frameExtra.height()));
    m_titleBar->LayOut();
}

void TForm::SyncBoundsFromWindow()
{
    m_syncing = true;
    const QRect frame = Handle()->frameGeometry();
    SetBounds(frame.x(), frame.y(), frame.width(), frame.height());
    m_syncing = false;
}

} // namespace Vcl
