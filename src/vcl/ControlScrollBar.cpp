#include "ControlScrollBar.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace Vcl {

TControlScrollBar::TControlScrollBar(QObject *parent)
    : QObject(parent)
{
}

void TControlScrollBar::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit SettingsChanged();
}

void TControlScrollBar::SetTracking(bool tracking)
{
    m_tracking = tracking;
    if (m_bar)
        m_bar->setTracking(tracking);
}

void TControlScrollBar::SetIncrement(int increment)
{
    m_increment = qMax(1, increment);
    if (m_bar)
        m_bar->setSingleStep(m_increment);
}

void TControlScrollBar::Attach(QScrollBar *bar)
{
    m_bar = bar;
    m_bar->setTracking(m_tracking);
    m_bar->setSingleStep(m_increment);
}

void TControlScrollBar::Configure(bool shown, int range, int extent)
{
    m_range = range;
    m_shown = shown;
    const int maximum = shown ? range - extent : 0;
    const int pageStep = qMax(1, extent);
    if (m_bar->minimum() == 0 && m_bar->maximum() == maximum && m_bar->pageStep() == pageStep
        && m_bar->isHidden() != shown)
        return;
    const QSignalBlocker blocker(m_bar);
    m_bar->setRange(0, maximum);
    m_bar->setPageStep(pageStep);
    m_bar->setVisible(shown);
}

} // namespace Vcl
