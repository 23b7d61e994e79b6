#include "ControlScrollBar.h"

#include <QScrollBar>

namespace Vcl {

TControlScrollBar::TControlScrollBar(Qt::Orientation orientation, QObject *parent)
    : QObject(parent)
    , m_orientation(orientation)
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

} // namespace Vcl
