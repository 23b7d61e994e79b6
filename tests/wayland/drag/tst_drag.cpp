// The drag cases of the X11 suite, played on a Wayland compositor with a pointer of the test's own:
// the same rows, the same expectations, the window's pixels from the compositor and the cursor from
// the wire.
#include "DragCases.h"
#include "ScrollCases.h"
#include "WaylandMain.h"
#include "WaylandSession.h"

#include <QTest>

using namespace E2e;
using namespace Wayland;

class tst_Drag : public QObject {
    Q_OBJECT

public:
    explicit tst_Drag(Compositor &compositor)
        : m_compositor(compositor)
    {
    }

private slots:
    void init();
    void cleanup();

    void gestures_data() { addDragCaseRows(gestureCases()); }
    void gestures();
    void edgesOfTheVisibleArea_data() { addDragCaseRows(edgeCases()); }
    void edgesOfTheVisibleArea() { gestures(); }
    void chords_data() { addDragCaseRows(chordCases()); }
    void chords() { gestures(); }
    void chordStartedOnTheBoxEdgeOrABar_data() { addChordFromTheBoxEdgeOrABarRows(); }
    void chordStartedOnTheBoxEdgeOrABar();

private:
    Compositor &m_compositor;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Drag::init()
{
    QString error;
    m_session = WaylandSession::start(m_compositor, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Drag::cleanup()
{
    m_session.reset();
}

void tst_Drag::gestures()
{
    QFETCH(DragCase, dragCase);
    // mutter and kwin send no window an enter while a button that went down outside every
    // window is held: the program cannot hear of that drag.
    if (m_compositor.name() != QLatin1String("sway")
        && dragCase.name.contains("pressed outside the window"))
        QSKIP("the compositor gives the window no pointer while a button pressed outside is held");
    const QByteArray failure = playDragCase(*m_session, dragCase);
    if (!failure.isEmpty())
        m_session->program().keepWire(QString::fromLatin1(dragCase.name));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void tst_Drag::chordStartedOnTheBoxEdgeOrABar()
{
    QFETCH(int, button);
    QFETCH(QPoint, place);
    QFETCH(Qt::Orientation, along);
    const QByteArray failure = chordFromTheBoxEdgeOrABar(*m_session, Button(button), place, along);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

int main(int argc, char *argv[])
{
    return runSuite<tst_Drag>(argc, argv);
}

#include "tst_drag.moc"
