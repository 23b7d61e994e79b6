/*
 * Passes a scroll box's settings on to its Qt scroll bar, starting with the tracking and increment
 * already in force when it is constructed.
 */
#include "QtControlScrollBar.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace Vcl {

QtControlScrollBar::QtControlScrollBar(QScrollBar *bar)
    : m_bar(bar)
{
    m_bar->setTracking(Tracking());
    m_bar->setSingleStep(Increment());
}

void QtControlScrollBar::ApplyTracking(bool tracking)
{
    m_bar->setTracking(tracking);
}

void QtControlScrollBar::ApplyIncrement(int increment)
{
    m_bar->setSingleStep(increment);
}

void QtControlScrollBar::ApplyRange(int maximum, int pageStep, bool shown)
{
    // isHidden is the bar's own flag; isVisible would also be false under a hidden parent.
    if (m_bar->minimum() == 0 && m_bar->maximum() == maximum && m_bar->pageStep() == pageStep
        && m_bar->isHidden() != shown)
        return;
    // A smaller range can clamp the value, which would otherwise emit valueChanged.
    const QSignalBlocker blocker(m_bar);
    m_bar->setRange(0, maximum);
    m_bar->setPageStep(pageStep);
    m_bar->setVisible(shown);
}

} // namespace Vcl
