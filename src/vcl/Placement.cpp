#include "Placement.h"

#include <algorithm>

namespace Vcl {

TFramePosition CentredFramePosition(
    TScreenRect screen, TScreenRect virtualDesktop, int frameWidth, int frameHeight)
{
    // Division truncates toward zero, also for a frame larger than the screen.
    const int left = screen.Left + (screen.Width - frameWidth) / 2;
    const int top = screen.Top + (screen.Height - frameHeight) / 2;
    return {std::max(left, virtualDesktop.Left), std::max(top, virtualDesktop.Top)};
}

TWindowFrame CentredWindow(TScreenRect screen, TScreenRect virtualDesktop, int clientWidth,
    int clientHeight, TFrameMargins margins)
{
    const TFramePosition frame = CentredFramePosition(screen, virtualDesktop,
        clientWidth + margins.Left + margins.Right, clientHeight + margins.Top + margins.Bottom);
    return {frame.Left + margins.Left, frame.Top + margins.Top, clientWidth, clientHeight, margins};
}

TPlacementStep NextPlacementStep(const TWindowFrame &placed, const TWindowFrame &reported)
{
    // Whoever moved or resized the window (the user, the manager's policy, a pager, another
    // client) has the last word: the window is no longer where the placement put it.
    if (reported.ClientWidth != placed.ClientWidth || reported.ClientHeight != placed.ClientHeight
        || reported.ClientLeft != placed.ClientLeft || reported.ClientTop != placed.ClientTop)
        return TPlacementStep::End;
    return reported.Margins == placed.Margins ? TPlacementStep::Stay : TPlacementStep::Centre;
}

void TPlacement::BeforeShow(bool centre)
{
    if (m_placed)
        return;
    m_placed = true;
    m_centring = centre;
    if (!m_centring)
        return;
    m_announcedMargins = m_window.AnnouncedFrame();
    Centre();
}

TFrameMargins TPlacement::ReportedMargins()
{
    // The manager's own answer beats what the window system has read so far of a window still
    // being mapped.
    if (m_announcedMargins)
        return *m_announcedMargins;
    return m_window.Reported().Margins;
}

void TPlacement::Centre()
{
    const std::optional<IPlacementWindow::TScreens> screens = m_window.Screens();
    if (!screens)
        return;
    const TWindowFrame now = m_window.Reported();
    m_target = CentredWindow(screens->Primary, screens->VirtualDesktop, now.ClientWidth,
        now.ClientHeight, ReportedMargins());
    m_window.MoveClient(
        m_target.ClientLeft, m_target.ClientTop, m_target.ClientWidth, m_target.ClientHeight);
}

void TPlacement::Check()
{
    // A manager that did not tell its frame before the mapping shows it once the window is in it;
    // the window is then centred again, once, provided it still stands where it was put.
    if (!m_centring || !m_window.HasNativeWindow())
        return;
    TWindowFrame reported = m_window.Reported();
    reported.Margins = ReportedMargins();
    switch (NextPlacementStep(m_target, reported)) {
    case TPlacementStep::Stay:
        // A frame known and as placed needs nothing more; no frame yet may still come.
        if (!reported.Margins.IsEmpty() && m_window.IsExposed())
            m_centring = false;
        break;
    case TPlacementStep::Centre:
        m_centring = false;
        Centre();
        break;
    case TPlacementStep::End:
        m_centring = false;
        break;
    }
}

} // namespace Vcl
