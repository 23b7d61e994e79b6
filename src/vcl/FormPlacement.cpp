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

} // namespace

FormPlacement::FormPlacement(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_window->installEventFilter(this);
}

QPoint FormPlacement::CentredFramePosition(QRect screen, QRect virtualDesktop, QSize frameSize)
{
    // Division truncates toward zero, also for a frame larger than the screen.
    const int left = screen.x() + (screen.width() - frameSize.width()) / 2;
    const int top = screen.y() + (screen.height() - frameSize.height()) / 2;
    return QPoint(qMax(left, virtualDesktop.left()), qMax(top, virtualDesktop.top()));
}

WindowFrame FormPlacement::Centred(
    QRect screen, QRect virtualDesktop, QSize clientSize, QMargins margins)
{
    const QPoint frame = CentredFramePosition(screen, virtualDesktop, clientSize.grownBy(margins));
    return {frame + QPoint(margins.left(), margins.top()), clientSize, margins};
}

PlacementStep FormPlacement::NextStep(const WindowFrame &placed, const WindowFrame &reported)
{
    // Whoever moved or resized the window (the user, the manager's policy, a pager, another
    // client) has the last word: the window is no longer where the placement put it.
    if (reported.clientSize != placed.clientSize
        || reported.clientPosition != placed.clientPosition)
        return PlacementStep::End;
    return reported.margins == placed.margins ? PlacementStep::Stay : PlacementStep::Centre;
}

void FormPlacement::BeforeShow(TPosition position)
{
    if (m_placed)
        return;
    m_placed = true;
    m_centring = position == poMainFormCenter || position == poScreenCenter;
    if (!m_centring)
        return;
    m_announcedMargins = RequestFrameExtents(m_window, frameExtentsTimeout);
    Centre();
}

QMargins FormPlacement::ReportedMargins() const
{
    // The manager's own answer beats what Qt has read so far of a window still being mapped.
    if (m_announcedMargins)
        return *m_announcedMargins;
    const QWindow *window = m_window->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void FormPlacement::Centre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_target = Centred(
        screen->geometry(), screen->virtualGeometry(), m_window->size(), ReportedMargins());
    // The client area goes inside the frame; Qt keeps it there (static gravity on X11), and the
    // position it asks for is the user's (USPosition), which managers honour.
    m_window->setGeometry(QRect(m_target.clientPosition, m_target.clientSize));
}

void FormPlacement::Check()
{
    // A manager that did not tell its frame before the mapping shows it once the window is in it;
    // the window is then centred again, once, provided it still stands where it was put.
    if (!m_centring || !m_window->windowHandle())
        return;
    const WindowFrame reported {
        m_window->geometry().topLeft(), m_window->size(), ReportedMargins()};
    switch (NextStep(m_target, reported)) {
    case PlacementStep::Stay:
        // A frame known and as placed needs nothing more; no frame yet may still come.
        if (!reported.margins.isNull() && m_window->windowHandle()->isExposed())
            m_centring = false;
        break;
    case PlacementStep::Centre:
        m_centring = false;
        Centre();
        break;
    case PlacementStep::End:
        m_centring = false;
        break;
    }
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_centring)
        return false;
    switch (event->type()) {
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
    return false;
}

} // namespace Vcl
