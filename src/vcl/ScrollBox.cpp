#include "ScrollBox.h"

#include "MouseRouter.h"
#include "ScrollRanges.h"

#include <QEvent>
#include <QScrollBar>

namespace Vcl {

namespace {

// Most moves of a child leave the layout as it was, and Qt's setters take a long way to find that
// out. A widget not yet given a geometry is always set, so that showing it keeps its size.
void SetGeometryIfChanged(QWidget *widget, const QRect &geometry)
{
    if (widget->geometry() != geometry || !widget->testAttribute(Qt::WA_Resized)
        || !widget->testAttribute(Qt::WA_Moved))
        widget->setGeometry(geometry);
}

} // namespace

TScrollBox::TScrollBox(TComponent *owner)
    : TWinControl(owner, new ControlWidget(this, ControlWidget::Window))
    , m_viewport(new ControlWidget(this, ControlWidget::Client, Handle()))
    , m_horz(std::make_unique<QtControlScrollBar>(MakeBar(Qt::Horizontal)))
    , m_vert(std::make_unique<QtControlScrollBar>(MakeBar(Qt::Vertical)))
{
    auto *frame = static_cast<ControlWidget *>(Handle());
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    for (TControlScrollBar *setting : {m_horz.get(), m_vert.get()})
        setting->OnSettingsChanged = [this] { UpdateScrollBars(); };
    connect(m_horz->Bar(), &QScrollBar::valueChanged, this,
        [this](int x) { ScrollTo(x, m_vert->Position()); });
    connect(m_vert->Bar(), &QScrollBar::valueChanged, this,
        [this](int y) { ScrollTo(m_horz->Position(), y); });
    SetBounds(0, 0, 185, 41);
}

QScrollBar *TScrollBox::MakeBar(Qt::Orientation orientation)
{
    auto *bar = new QScrollBar(orientation, Handle());
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    bar->installEventFilter(this);
    TMouseRouter::WatchForeignWidget(bar);
    return bar;
}

void TScrollBox::SetAutoScroll(bool autoScroll)
{
    m_autoScroll = autoScroll;
    UpdateScrollBars();
}

void TScrollBox::WindowResized()
{
    UpdateScrollBars();
}

void TScrollBox::BoundsChanged(const QRect &old)
{
    TWinControl::BoundsChanged(old);
    UpdateScrollBars(); // at once, also while hidden, when Qt defers the resize event
}

void TScrollBox::ChildBoundsChanged(TControl *)
{
    UpdateScrollBars();
}

void TScrollBox::ChildMoved(TControl *child, const QRect &old)
{
    if (!child->Visible())
        return; // hidden children add nothing to the range
    // The range is the largest far edge: a child that did not hold it and does not pass it now
    // leaves the range, and with it the bars, as they are.
    const qint64 x = m_horz->Position();
    const qint64 y = m_vert->Position();
    const qint64 right = m_horz->Range();
    const qint64 bottom = m_vert->Range();
    if (x + old.x() + old.width() >= right || y + old.y() + old.height() >= bottom
        || x + child->Left() + child->Width() > right
        || y + child->Top() + child->Height() > bottom)
        UpdateScrollBars();
}

bool TScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return true; // the bars take no wheel
    if (event->type() == QEvent::StyleChange) {
        m_barThickness = -1; // a new style may draw thicker or thinner bars
        UpdateScrollBars();
    }
    return TWinControl::eventFilter(watched, event);
}

void TScrollBox::UpdateScrollBars()
{
    if (m_updating || !m_viewport)
        return;
    m_updating = true;
    const QRect area = Handle()->contentsRect();
    if (m_barThickness < 0)
        m_barThickness = m_vert->Bar()->sizeHint().width();
    const int thickness = m_barThickness;
    const std::span<TControl *const> children(Controls().constData(), Controls().size());
    const TExtent content = ContentExtent(children, m_horz->Position(), m_vert->Position());
    const TScrollBarLayout bars = LayOutScrollBars({area.width(), area.height()}, content,
        thickness, m_autoScroll && m_horz->Visible(), m_autoScroll && m_vert->Visible());
    const int clientWidth = bars.ClientWidth;
    const int clientHeight = bars.ClientHeight;
    SetGeometryIfChanged(m_viewport, QRect(area.x(), area.y(), clientWidth, clientHeight));
    SetGeometryIfChanged(
        m_horz->Bar(), QRect(area.x(), area.y() + clientHeight, clientWidth, thickness));
    SetGeometryIfChanged(
        m_vert->Bar(), QRect(area.x() + clientWidth, area.y(), thickness, clientHeight));
    m_horz->Configure(bars.HorzShown, content.Width, clientWidth);
    m_vert->Configure(bars.VertShown, content.Height, clientHeight);
    m_updating = false;
    ScrollTo(m_horz->Bar()->value(), m_vert->Bar()->value());
}

void TScrollBox::ScrollTo(int x, int y)
{
    const int dx = m_horz->Position() - x;
    const int dy = m_vert->Position() - y;
    if (dx == 0 && dy == 0)
        return;
    m_horz->ScrolledTo(x);
    m_vert->ScrolledTo(y);
    ShiftControls(dx, dy);
    // Moves the pixels and the windowed children together.
    m_viewport->scroll(dx, dy);
}

} // namespace Vcl
