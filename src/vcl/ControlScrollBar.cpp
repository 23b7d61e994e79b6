/*
 * Stores the scroll bar's settings and passes them to the Apply hooks, except visibility, which is
 * reported through the owner's callback.
 */
#include "ControlScrollBar.h"

#include <algorithm>

namespace Vcl {

void TControlScrollBar::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (OnSettingsChanged)
        OnSettingsChanged();
}

void TControlScrollBar::SetTracking(bool tracking)
{
    m_tracking = tracking;
    ApplyTracking(tracking);
}

void TControlScrollBar::SetIncrement(int increment)
{
    m_increment = std::max(1, increment);
    ApplyIncrement(m_increment);
}

void TControlScrollBar::Configure(bool shown, int range, int extent)
{
    m_range = range;
    m_shown = shown;
    // With range 500 and extent 200 the maximum is 300; hidden, it is 0.
    ApplyRange(shown ? range - extent : 0, std::max(1, extent), shown);
}

} // namespace Vcl
