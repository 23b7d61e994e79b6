#include "Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace Vcl {

namespace {

// Qt keeps a window's edges in int: a position this far inside the range leaves room for the
// largest window and its frame.
int WithinWindowRange(int position)
{
    constexpr int limit = 1 << 30;
    return qBound(-limit, position, limit);
}

} // namespace

TForm::TForm(QObject *owner)
    : TWinControl(owner)
    , m_font(new TFont(this))
    , m_horz(new TControlScrollBar(Qt::Horizontal, this))
    , m_vert(new TControlScrollBar(Qt::Vertical, this))
{
    connect(m_font, &TFont::Changed, this, &TForm::ApplyFont);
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

void TForm::SetClientWidth(int width)
{
    Handle()->resize(qMax(0, width), Handle()->height());
    SyncBoundsFromWindow();
}

void TForm::SetClientHeight(int height)
{
    Handle()->resize(Handle()->width(), qMax(0, height));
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
    if (icons.testFlag(biSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        flags.setFlag(Qt::WindowMinimizeButtonHint, icons.testFlag(biMinimize));
        flags.setFlag(Qt::WindowMaximizeButtonHint, icons.testFlag(biMaximize));
    }
    Handle()->setWindowFlags(flags);
}

void TForm::ApplyFont()
{
    Handle()->setFont(m_font->ToQFont());
    QPalette palette = Handle()->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(m_font->Color()));
    Handle()->setPalette(palette);
}

BindResult TForm::BindEvent(QByteArrayView event, QObject *receiver, QByteArrayView handler)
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
    if (!m_placed)
        PlaceAtFirstShowing();
    Handle()->show();
}

void TForm::Close()
{
    Handle()->close();
}

QPoint TForm::CentredFramePosition(QRect screen, QRect virtualDesktop, QSize frameSize)
{
    // Division truncates toward zero, also for a frame larger than the screen.
    const int left = screen.x() + (screen.width() - frameSize.width()) / 2;
    const int top = screen.y() + (screen.height() - frameSize.height()) / 2;
    return QPoint(qMax(left, virtualDesktop.left()), qMax(top, virtualDesktop.top()));
}

void TForm::PlaceAtFirstShowing()
{
    m_placed = true;
    m_centring = m_position == poMainFormCenter || m_position == poScreenCenter;
    if (!m_centring)
        return;
    Centre();
    // Mapping is over well within this; from then on the window stays where the user puts it.
    QTimer::singleShot(CentringGrace, this, [this] { m_centring = false; });
}

void TForm::Centre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QWindow *window = Handle()->windowHandle();
    m_centredMargins = window ? window->frameMargins() : QMargins();
    const QSize frame = Handle()->size().grownBy(m_centredMargins);
    const QPoint position
        = CentredFramePosition(screen->geometry(), screen->virtualGeometry(), frame);
    // The client area goes inside the frame; Qt keeps it there (static gravity on X11).
    m_centredClient
        = QPoint(position.x() + m_centredMargins.left(), position.y() + m_centredMargins.top());
    m_centredSize = Handle()->size();
    Handle()->setGeometry(QRect(m_centredClient, m_centredSize));
    SyncBoundsFromWindow();
}

void TForm::CentreOnceFrameKnown()
{
    // A window manager may report the frame late and in steps, and may place a new window by its
    // own policy when it maps it: while the window is being mapped, put it back where it belongs.
    const QWindow *window = Handle()->windowHandle();
    if (!m_centring || !window)
        return;
    // A resize is the user's (or the window manager's) word on the window: placement is over, and
    // frame margins reported while a resize is under way are not to be trusted.
    if (Handle()->size() != m_centredSize) {
        m_centring = false;
        return;
    }
    if (window->frameMargins() != m_centredMargins
        || Handle()->geometry().topLeft() != m_centredClient)
        Centre();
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
        CentreOnceFrameKnown();
        break;
    case QEvent::Paint:
    case QEvent::WindowActivate:
        // The frame may become known without the window moving; look again once the event
        // is done, never while painting.
        if (m_centring)
            QMetaObject::invokeMethod(this, &TForm::CentreOnceFrameKnown, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return TWinControl::HandleWindowEvent(widget, event);
}

void TForm::BoundsChanged(const QRect &)
{
    if (m_syncing)
        return;
    // Left and Top place the outer frame; Width and Height include it.
    const QSize frameExtra = Handle()->frameGeometry().size() - Handle()->size();
    Handle()->move(WithinWindowRange(Left()), WithinWindowRange(Top()));
    Handle()->resize(
        qMax(0, Width() - frameExtra.width()), qMax(0, Height() - frameExtra.height()));
}

void TForm::SyncBoundsFromWindow()
{
    m_syncing = true;
    const QRect frame = Handle()->frameGeometry();
    SetBounds(frame.x(), frame.y(), frame.width(), frame.height());
    m_syncing = false;
}

} // namespace Vcl
