/*
 * Carries out a form's first placement on Qt by acting as the IPlacementWindow of the core's
 * TPlacement. BeforeShow tells the core whether to centre; while it is centring, the event filter
 * on the window calls Check, at once or queued. The private overrides answer the core's questions
 * about screens, frame and geometry, and MoveClient carries out its moves. The conversion helpers
 * at the top keep Qt's types out of the core.
 */
#include "FormPlacement.h"

#include "qt/FrameExtents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Vcl {

namespace {

using namespace std::chrono_literals;

// Managers answer within milliseconds; one that has not answered by then is not coming.
constexpr auto frameExtentsTimeout = 200ms;

TScreenRect FromQt(QRect rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

TFrameMargins FromQt(QMargins margins)
{
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

QMargins ToQt(TFrameMargins margins)
{
    return {margins.Left, margins.Top, margins.Right, margins.Bottom};
}

TWindowFrame FromQt(const WindowFrame &frame)
{
    return {frame.clientPosition.x(), frame.clientPosition.y(), frame.clientSize.width(),
        frame.clientSize.height(), FromQt(frame.margins)};
}

} // namespace

// The window is also the QObject parent, so Qt deletes this object together with the window it
// watches.
FormPlacement::FormPlacement(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_window->installEventFilter(this);
}

QPoint FormPlacement::CentredFramePosition(QRect screen, QRect virtualDesktop, QSize frameSize)
{
    // The qualified name reaches the core's function; unqualified, it would find this member
    // instead.
    const TFramePosition position = Vcl::CentredFramePosition(
        FromQt(screen), FromQt(virtualDesktop), frameSize.width(), frameSize.height());
    return {position.Left, position.Top};
}

WindowFrame FormPlacement::Centred(
    QRect screen, QRect virtualDesktop, QSize clientSize, QMargins margins)
{
    const TWindowFrame frame = CentredWindow(FromQt(screen), FromQt(virtualDesktop),
        clientSize.width(), clientSize.height(), FromQt(margins));
    return {QPoint(frame.ClientLeft, frame.ClientTop), QSize(frame.ClientWidth, frame.ClientHeight),
        ToQt(frame.Margins)};
}

PlacementStep FormPlacement::NextStep(const WindowFrame &placed, const WindowFrame &reported)
{
    return NextPlacementStep(FromQt(placed), FromQt(reported));
}

void FormPlacement::BeforeShow(TPosition position)
{
    // Centring on the main form is treated as centring on the screen; any other position asks for
    // no centring.
    m_placement.BeforeShow(position == poMainFormCenter || position == poScreenCenter);
}

std::optional<IPlacementWindow::TScreens> FormPlacement::Screens()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // The virtual geometry spans all screens of the desktop and can start at negative coordinates,
    // as when a second screen lies to the left.
    return TScreens {FromQt(screen->geometry()), FromQt(screen->virtualGeometry())};
}

std::optional<TFrameMargins> FormPlacement::AnnouncedFrame()
{
    const std::optional<QMargins> margins = RequestFrameExtents(m_window, frameExtentsTimeout);
    // No answer stays distinct from margins of 0, which are an answer.
    return margins ? std::optional(FromQt(*margins)) : std::nullopt;
}

bool FormPlacement::HasNativeWindow()
{
    // Qt has no window handle for a widget until its native window has been created.
    return m_window->windowHandle() != nullptr;
}

// geometry() leaves out the frame, so the position is that of the client area, as MoveClient
// expects it. Without a native window the margins are the defaults of TFrameMargins.
TWindowFrame FormPlacement::Reported()
{
    const QRect geometry = m_window->geometry();
    const QWindow *window = m_window->windowHandle();
    return {geometry.x(), geometry.y(), geometry.width(), geometry.height(),
        window ? FromQt(window->frameMargins()) : TFrameMargins()};
}

bool FormPlacement::IsExposed()
{
    return m_window->windowHandle() && m_window->windowHandle()->isExposed();
}

void FormPlacement::MoveClient(int left, int top, int width, int height)
{
    // The client area goes inside the frame; Qt keeps it there (static gravity on X11), and the
    // position it asks for is the user's (USPosition), which managers honour.
    m_window->setGeometry(QRect(left, top, width, height));
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_placement.Centring())
        return false;
    switch (event->type()) {
    // Qt sends these once the widget's geometry has changed, so Check can read the new values at
    // once.
    case QEvent::Move:
    case QEvent::Resize:
        Check();
        break;
    case QEvent::Paint:
    case QEvent::WindowActivate:
        // The frame may become known without the window moving; look again once the event is
        // done, never while painting.
        QMetaObject::invokeMethod(this, &FormPlacement::Check, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // The filter only watches: false lets the window handle the event as usual.
    return false;
}

} // namespace Vcl
