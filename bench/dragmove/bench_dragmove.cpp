// The cost of one accepted drag move through the real window: the handler, both position
// changes, the scroll-range update and the immediate repaint, as the user's pointer makes them.
#include "FormFixture.h"
#include "PacedDrag.h"

#include "vcl/qt/DisplayOpening.h"

#include <QScrollBar>
#include <QStyle>

#include <optional>

using namespace Vcl;

namespace {

enum class Stroke { Panel, Picture, PanelAcrossRightEdge, PictureAcrossRightEdge, HorzThumb };

// Grabbed at (grabX, grabY) of the control placed at `left` and swung by (dx, dy).
struct ControlStroke {
    TControl *control;
    int left;
    int grabX;
    int grabY;
    int dx;
    int dy;
};

std::optional<ControlStroke> ControlStrokeFor(Stroke stroke, TForm1 &form)
{
    // The box's client area is 330 pixels wide without bars; across the edge every move shows
    // or hides the horizontal bar.
    switch (stroke) {
    case Stroke::Panel:
        return ControlStroke {form.Panel1, 22, 57, 28, 3, 2};
    case Stroke::Picture:
        return ControlStroke {form.Image1, 64, 120, 70, 3, 2}; // clear of the panel
    case Stroke::PanelAcrossRightEdge:
        return ControlStroke {form.Panel1, 213, 57, 28, 4, 0};
    case Stroke::PictureAcrossRightEdge:
        return ControlStroke {form.Image1, 175, 120, 70, 4, 0};
    case Stroke::HorzThumb:
        break;
    }
    return std::nullopt;
}

// The form with a drag under way: the button is down and every swing move is accepted.
class DragInProgress {
public:
    explicit DragInProgress(Stroke stroke)
        : m_drag(m_fixture.Window())
        , m_swing(Begin(stroke))
    {
        m_drag.press(m_swing.start());
        m_drag.moveTo(m_swing.next()); // warm-up: first paint of the moved control
    }
    ~DragInProgress() { m_drag.release(m_swing.start()); }

    void move() { m_drag.moveTo(m_swing.next()); }
    TForm1 &form() { return *m_fixture.form; }

private:
    QPoint ToWindow(const QScrollBar *bar, QPoint barPos) const
    {
        return bar->mapTo(m_fixture.form->Handle(), barPos);
    }

    Bench::Swing Begin(Stroke stroke)
    {
        TForm1 &form = *m_fixture.form;
        if (const std::optional<ControlStroke> c = ControlStrokeFor(stroke, form)) {
            c->control->SetLeft(c->left);
            const QPoint grab = m_fixture.ToWindow(FormFixture::At(c->control, c->grabX, c->grabY));
            return Bench::Swing(grab, grab + QPoint(c->dx, c->dy));
        }
        // The panel far enough right for a scroll range of 443 against 330 visible pixels.
        form.Panel1->SetLeft(328);
        const QScrollBar *bar = form.ScrollBox1->HorzScrollBar()->Bar();
        const QPoint grab = ToWindow(bar, FormFixture::ThumbRect(bar).center());
        return Bench::Swing(grab, grab + QPoint(6, 0));
    }

    FormFixture m_fixture;
    Bench::PacedDrag m_drag;
    Bench::Swing m_swing;
};

} // namespace

Q_DECLARE_METATYPE(Stroke)

class bench_DragMove : public QObject {
    Q_OBJECT

private slots:
    void acceptedMove_data();
    void acceptedMove();
    void cpuPerMove_data();
    void cpuPerMove();
    void residentMemoryOverManyMoves();
};

void bench_DragMove::acceptedMove_data()
{
    QTest::addColumn<Stroke>("stroke");
    QTest::newRow("panel") << Stroke::Panel;
    QTest::newRow("picture") << Stroke::Picture;
    QTest::newRow("panel across the right edge") << Stroke::PanelAcrossRightEdge;
    QTest::newRow("picture across the right edge") << Stroke::PictureAcrossRightEdge;
    QTest::newRow("horizontal thumb") << Stroke::HorzThumb;
}

void bench_DragMove::acceptedMove()
{
    QFETCH(Stroke, stroke);
    DragInProgress drag(stroke);
    QBENCHMARK
    {
        drag.move();
    }
    if (stroke != Stroke::HorzThumb)
        QVERIFY2(drag.form().DragFlag, "a move was refused: the figure would not be a drag");
}

void bench_DragMove::cpuPerMove_data()
{
    acceptedMove_data();
}

void bench_DragMove::cpuPerMove()
{
    QFETCH(Stroke, stroke);
    DragInProgress drag(stroke);
    Bench::reportTimePerMove(
        QByteArray("project1 ") + QTest::currentDataTag(), 5000, [&drag] { drag.move(); });
    if (stroke != Stroke::HorzThumb)
        QVERIFY(drag.form().DragFlag);
}

void bench_DragMove::residentMemoryOverManyMoves()
{
    constexpr int moves = 100000;
    DragInProgress drag(Stroke::Panel);
    for (int i = 0; i < 1000; ++i)
        drag.move();
    const qint64 before = Bench::residentKilobytes();
    for (int i = 0; i < moves; ++i)
        drag.move();
    const qint64 after = Bench::residentKilobytes();
    Bench::reportFigure("project1 rss before 100000 moves", before, "kB");
    Bench::reportFigure("project1 rss after 100000 moves", after, "kB");
    Bench::reportFigure("project1 rss growth over 100000 moves", after - before, "kB");
    QVERIFY(drag.form().DragFlag);
}

// Qt starts with the program's own settings, as OpenDisplay makes them.
int main(int argc, char *argv[])
{
    Vcl::PrepareDisplay();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN
    QTEST_DISABLE_KEYPAD_NAVIGATION
    bench_DragMove test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "bench_dragmove.moc"
