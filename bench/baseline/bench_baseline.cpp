// The same paced drag as bench_dragmove, on the plain Qt version of the window, so that the
// program's figures can be compared with it in the same run.
#include "PacedDrag.h"
#include "StraightforwardWindow.h"

#include <QtTest>

#include <optional>

namespace {

enum class Stroke { Panel, Picture };

class DragInProgress {
public:
    DragInProgress(Stroke stroke, const QString &face)
        : m_window(face.isEmpty() ? std::nullopt : std::optional(face))
        , m_drag(Exposed(m_window))
        , m_swing(Begin(stroke))
    {
        m_drag.press(m_swing.start());
        m_drag.moveTo(m_swing.next());
    }
    ~DragInProgress() { m_drag.release(m_swing.start()); }

    void move() { m_drag.moveTo(m_swing.next()); }

private:
    static QWindow *Exposed(StraightforwardWindow &window)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window was not exposed");
        return window.windowHandle();
    }

    // Grabbed at the same points of the same controls as the program's strokes.
    Bench::Swing Begin(Stroke stroke)
    {
        QLabel *label = stroke == Stroke::Panel ? m_window.panel() : m_window.picture();
        const QPoint grabPoint = stroke == Stroke::Panel ? QPoint(57, 28) : QPoint(120, 70);
        const QPoint grab = label->mapTo(&m_window, grabPoint);
        return Bench::Swing(grab, grab + QPoint(3, 2));
    }

    StraightforwardWindow m_window;
    Bench::PacedDrag m_drag;
    Bench::Swing m_swing;
};

} // namespace

Q_DECLARE_METATYPE(Stroke)

class bench_Baseline : public QObject {
    Q_OBJECT

private slots:
    void acceptedMove_data();
    void acceptedMove();
    void cpuPerMove_data();
    void cpuPerMove();
};

void bench_Baseline::acceptedMove_data()
{
    QTest::addColumn<Stroke>("stroke");
    QTest::addColumn<QString>("face");
    QTest::newRow("panel") << Stroke::Panel << QString();
    QTest::newRow("picture") << Stroke::Picture << QString();
    // The caption in the face the program draws in, so that the face's own cost shows apart.
    QTest::newRow("panel in the Japanese face") << Stroke::Panel << QStringLiteral("IPAPGothic");
}

void bench_Baseline::acceptedMove()
{
    QFETCH(Stroke, stroke);
    QFETCH(QString, face);
    DragInProgress drag(stroke, face);
    QBENCHMARK
    {
        drag.move();
    }
}

void bench_Baseline::cpuPerMove_data()
{
    acceptedMove_data();
}

void bench_Baseline::cpuPerMove()
{
    QFETCH(Stroke, stroke);
    QFETCH(QString, face);
    DragInProgress drag(stroke, face);
    Bench::reportTimePerMove(
        QByteArray("baseline ") + QTest::currentDataTag(), 5000, [&drag] { drag.move(); });
}

QTEST_MAIN(bench_Baseline)
#include "bench_baseline.moc"
