// Accepted drag moves take nothing from the heap in the program's own code: the handler, both
// position changes, the scroll-range update and the immediate repaint, fed by real mouse input
// through the window. Qt's widget machinery underneath allocates per move; that is shown, not
// asserted.
#include "AllocationCounter.h"
#include "FormFixture.h"
#include "LayerNames.h"

using namespace Vcl;

namespace {

// Stands in for the form as the receiver of the controls' move events and counts what the form's
// own move handler allocates, from its call to its return.
class CountingMoveHandler {
public:
    explicit CountingMoveHandler(TForm1 &form)
        : m_form(form)
    {
        for (TControl *control : std::initializer_list<TControl *> {form.Image1, form.Panel1}) {
            if (control->OnMouseMove.Bind(Published(*this), "Image1MouseMove") != BindResult::Bound)
                qFatal("the move handler stand-in did not bind");
        }
    }

    void Image1MouseMove(TObject *Sender, TShiftState Shift, int X, int Y)
    {
        ++m_calls;
        m_counter.resume();
        m_form.Image1MouseMove(Sender, Shift, X, Y);
        m_counter.pause();
    }

    void reset()
    {
        m_calls = 0;
        m_baseline = m_counter.counts();
    }
    int calls() const { return m_calls; }
    AllocationCounter::Counts counts() const
    {
        const AllocationCounter::Counts now = m_counter.counts();
        return {now.heapBlocks - m_baseline.heapBlocks,
            now.byThisExecutable - m_baseline.byThisExecutable};
    }

    static constexpr auto ClassInfo = Vcl::Publish<CountingMoveHandler>("CountingMoveHandler",
        Vcl::Method<&CountingMoveHandler::Image1MouseMove>("Image1MouseMove"));

private:
    TForm1 &m_form;
    AllocationCounter m_counter;
    AllocationCounter::Counts m_baseline;
    int m_calls = 0;
};

} // namespace

class tst_Allocation : public QObject {
    Q_OBJECT

private slots:
    void acceptedMovesAllocateNothing_data();
    void acceptedMovesAllocateNothing();
};

void tst_Allocation::acceptedMovesAllocateNothing_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QPoint>("grab");
    QTest::newRow("panel") << QStringLiteral("Panel1") << QPoint(57, 28);
    QTest::newRow("picture, clear of the panel") << QStringLiteral("Image1") << QPoint(120, 70);
}

void tst_Allocation::acceptedMovesAllocateNothing()
{
    QFETCH(QString, controlName);
    QFETCH(QPoint, grab);
    FormFixture f;
    auto *control = findComponent<TControl>(*f.form, controlName);
    QVERIFY(control);
    CountingMoveHandler handler(*f.form);
    const QPoint start = FormFixture::At(control, grab.x(), grab.y());
    f.Press(Qt::LeftButton, start);
    f.Move(start + QPoint(3, 2)); // warm-up
    QCOMPARE(control->Left() + grab.x(), start.x() + 3);

    constexpr int moves = 20;
    handler.reset();
    const int repaintsBefore = f.immediateRepaints;
    for (int i = 0; i < moves; ++i)
        f.Move(start + (i % 2 ? QPoint(3, 2) : QPoint(-2, 1)));
    const AllocationCounter::Counts counts = handler.counts();

    // Every move was accepted, moved the control and repainted at once.
    QCOMPARE(handler.calls(), moves);
    QCOMPARE(f.immediateRepaints - repaintsBefore, moves);
    QCOMPARE(QPoint(control->Left(), control->Top()) + grab, start + QPoint(3, 2));
    f.Release(Qt::LeftButton, start + QPoint(3, 2));
    // Qt's own widget moves and painting take blocks of their own, which the layer cannot avoid.
    qInfo("heap blocks per move, Qt's included: %.1f", double(counts.heapBlocks) / moves);
    QCOMPARE(counts.byThisExecutable, std::size_t(0));
}

QTEST_MAIN(tst_Allocation)
#include "tst_allocation.moc"
