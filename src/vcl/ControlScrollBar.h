#pragma once

#include "Properties.h"

#include <QObject>

class QScrollBar;

namespace Vcl {

// One direction of a scrolling control: whether a bar may be shown, whether the view follows
// a dragged thumb, and the range and position in pixels. Its Qt object carries the signal that the
// settings changed.
class TControlScrollBar : public QObject, public TObject {
    Q_OBJECT
    VCL_CLASS(TControlScrollBar, TObject)

public:
    explicit TControlScrollBar(QObject *parent);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Tracking() const { return m_tracking; }
    void SetTracking(bool tracking);
    int Increment() const { return m_increment; }
    void SetIncrement(int increment);

    static constexpr auto StoredProperties = Vcl::StoredProperties(
        Property<&TControlScrollBar::Visible, &TControlScrollBar::SetVisible>("Visible"),
        Property<&TControlScrollBar::Tracking, &TControlScrollBar::SetTracking>("Tracking"),
        Property<&TControlScrollBar::Increment, &TControlScrollBar::SetIncrement>("Increment"));

    // The largest far edge of the content, and the scroll position.
    int Range() const { return m_range; }
    int Position() const { return m_position; }
    // Whether the bar is on screen now.
    bool IsScrollBarVisible() const { return m_shown; }

    // The widget this setting drives, if any (the form's own settings have none).
    void Attach(QScrollBar *bar);
    QScrollBar *Bar() const { return m_bar; }
    // Called by the scrolling control when its layout changes: shows the bar or hides it, with
    // positions from 0 to range - extent; hidden, the view goes back to position 0.
    void Configure(bool shown, int range, int extent);
    // Called by the scrolling control once the view is at `position`.
    void ScrolledTo(int position) { m_position = position; }

signals:
    void SettingsChanged();

private:
    QScrollBar *m_bar = nullptr;
    bool m_visible = true;
    bool m_tracking = false;
    int m_increment = 8;
    int m_range = 0;
    int m_position = 0;
    bool m_shown = false;
};

} // namespace Vcl
