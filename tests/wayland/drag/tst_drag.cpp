// The drag cases of the X11 suite, played on sway with a virtual pointer: the same rows, the
// same expectations, the window's pixels from the compositor and the cursor from the wire.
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
    explicit tst_Drag(SwayCompositor &sway)
        : m_sway(sway)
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
    SwayCompositor &m_sway;
    std::unique_ptr<WaylandSession> m_session;
};

void tst_Drag::init()
{
    QString error;
    m_session = WaylandSession::start(m_sway, {}, &error);
    QVERIFY2(m_session, qPrintable(error));
}

void tst_Drag::cleanup()
{
    m_session.reset();
}

void tst_Drag::gestures()
{
    QFETCH(DragCase, dragCase);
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
