#pragma once

#include "Properties.h"

#include <functional>

namespace Vcl {

// One direction of a scrolling control: whether a bar may be shown, whether the view follows
// a dragged thumb, and the range and position in pixels. A platform's bar derives from it and
// applies what it is told; the form's own settings drive no bar.
class TControlScrollBar : public TObject {
    VCL_CLASS(TControlScrollBar, TObject)

public:
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Tracking() const { return m_tracking; }
    void SetTracking(bool tracking);
    int Increment() const { return m_increment; }
    void SetIncrement(int increment);

    // The largest far edge of the content, and the scroll position.
    int Range() const { return m_range; }
    int Position() const { return m_position; }
    // Whether the bar is on screen now.
    bool IsScrollBarVisible() const { return m_shown; }

    // Called by the scrolling control when its layout changes: shows the bar or hides it, with
    // positions from 0 to range - extent; hidden, the view goes back to position 0.
    void Configure(bool shown, int range, int extent);
    // Called by the scrolling control once the view is at `position`.
    void ScrolledTo(int position) { m_position = position; }

    // The scrolling control's, told when Visible changes.
    std::function<void()> OnSettingsChanged;

    static constexpr auto StoredProperties = Vcl::StoredProperties(
        Property<&TControlScrollBar::Visible, &TControlScrollBar::SetVisible>("Visible"),
        Property<&TControlScrollBar::Tracking, &TControlScrollBar::SetTracking>("Tracking"),
        Property<&TControlScrollBar::Increment, &TControlScrollBar::SetIncrement>("Increment"));

protected:
    // What a platform's bar shows: whether the view follows the thumb, the step of an arrow, and
    // the positions 0 to maximum with a page of pageStep, or no bar.
    virtual void ApplyTracking(bool) { }
    virtual void ApplyIncrement(int) { }
    virtual void ApplyRange(int /*maximum*/, int /*pageStep*/, bool /*shown*/) { }

private:
    bool m_visible = true;
    bool m_tracking = false;
    int m_increment = 8;
    int m_range = 0;
    int m_position = 0;
    bool m_shown = false;
};

} // namespace Vcl
