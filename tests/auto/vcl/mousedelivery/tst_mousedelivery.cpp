// Real mouse events through Qt's delivery: the capture from a left press to the left release,
// hit-testing by stacking, double clicks and the buttons that reach no handler.
#include "FormFixture.h"
#include "LayerNames.h"

#include "vcl/MouseRouter.h"

using namespace Vcl;

namespace {

// One call of a handler, flattened into values that can be compared after the gesture is over.
struct Delivery {
    QString event;
    QString sender;
    // Stays -1 for a move, which has no button of its own.
    int button = -1;
    TShiftState shift;
    QPoint pos;
    // Whether some control held the capture while the handler was running, not when the log is
    // read.
    bool captured = false;
};

// Stands in for the form's handlers, recording what the layer delivers.
class Recorder {
public:
    QList<Delivery> log;

    void Down(Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("down"), Sender, Button, Shift, X, Y);
    }
    void Move(Vcl::TObject *Sender, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("move"), Sender, -1, Shift, X, Y);
    }
    void Up(Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("up"), Sender, Button, Shift, X, Y);
    }

    // Bind finds the handlers by these names, so they must agree with the strings in BindTo.
    static constexpr auto ClassInfo
        = Vcl::Publish<Recorder>("Recorder", Vcl::Method<&Recorder::Down>("Down"),
            Vcl::Method<&Recorder::Move>("Move"), Vcl::Method<&Recorder::Up>("Up"));

private:
    // The capture is sampled inside the call, which lets a test tell a capture that ended before
    // the handler from one that ended after it.
    void Record(const QString &event, TObject *sender, int button, TShiftState shift, int x, int y)
    {
        log.append(
            {event, nameOf(sender), button, shift, QPoint(x, y), GetCaptureControl() != nullptr});
    }
};

// A failed QCOMPARE returns from this helper but not from its caller: the test is marked as failed
// and goes on.
void BindTo(Recorder *recorder, TControl *control)
{
    QCOMPARE(control->OnMouseDown.Bind(Published(*recorder), "Down"), BindResult::Bound);
    QCOMPARE(control->OnMouseMove.Bind(Published(*recorder), "Move"), BindResult::Bound);
    QCOMPARE(control->OnMouseUp.Bind(Published(*recorder), "Up"), BindResult::Bound);
}

} // namespace

// Each test function, and each data row, gets a new form from init. Tests that call UseRecorder
// look at the deliveries themselves; the others leave the form's own handlers bound and judge by
// DragFlag and by where the controls end up.
class tst_MouseDelivery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leftPressCapturesUntilLeftRelease();
    void rightPressTakesNoCapture();
    void rightReleaseDuringLeftDragEndsDrag();
    void panelLiesAbovePicture();
    void doubleClickSecondPressIsAPress();
    void extraButtonsReachNoHandler_data();
    void extraButtonsReachNoHandler();
    void lostPointerEndsTheCapture_data();
    void lostPointerEndsTheCapture();
    void chordStartedOnTheEdgeOrABar_data();
    void chordStartedOnTheEdgeOrABar();

private:
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<Recorder> m_recorder;
    // Needs the form that init creates. Just the picture and the panel are bound, so events
    // elsewhere leave no trace in the log.
    void UseRecorder()
    {
        m_recorder = std::make_unique<Recorder>();
        BindTo(m_recorder.get(), m_fixture->form->Image1);
        BindTo(m_recorder.get(), m_fixture->form->Panel1);
    }
};

void tst_MouseDelivery::init()
{
    m_fixture = std::make_unique<FormFixture>();
}

void tst_MouseDelivery::cleanup()
{
    // The form goes first, because its controls' events are bound to the recorder.
    m_fixture.reset();
    m_recorder.reset();
}

void tst_MouseDelivery::leftPressCapturesUntilLeftRelease()
{
    UseRecorder();
    FormFixture &f = *m_fixture;
    TPanel *panel = f.form->Panel1;
    // Brings the pointer to the panel beforehand and drops what that logged, so that the log
    // starts with the press.
    f.Move(FormFixture::At(panel, 5, 6));
    m_recorder->log.clear();
    f.Press(Qt::LeftButton, FormFixture::At(panel, 5, 6));
    f.Move(QPoint(-400, -300)); // far outside the window
    f.Move(QPoint(900, 700));
    f.Release(Qt::LeftButton, QPoint(900, 700));
    f.Move(
        FormFixture::At(f.form->Image1, 120, 100)); // after the release: the picture, not the panel

    const QList<Delivery> &log = m_recorder->log;
    // Down, two moves and up, followed by the one move after the release.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0].event, QStringLiteral("down"));
    QCOMPARE(log[0].pos, QPoint(5, 6));
    QVERIFY(log[0].captured);
    for (int i : {1, 2})
        QCOMPARE(log[i].sender, QStringLiteral("Panel1"));
    // Positions are relative to the sender and are not clipped to it. With the panel at (22, 48)
    // this move arrives as (-422, -348) and the next as (878, 652).
    QCOMPARE(log[1].pos, QPoint(-400 - panel->Left(), -300 - panel->Top()));
    QCOMPARE(log[2].pos, QPoint(900 - panel->Left(), 700 - panel->Top()));
    QCOMPARE(log[3].event, QStringLiteral("up"));
    QCOMPARE(log[3].sender, QStringLiteral("Panel1"));
    QVERIFY2(!log[3].captured, "the left release ends the capture before OnMouseUp");
    QCOMPARE(log[4].sender, QStringLiteral("Image1"));
}

void tst_MouseDelivery::rightPressTakesNoCapture()
{
    UseRecorder();
    FormFixture &f = *m_fixture;
    f.Move(FormFixture::At(f.form->Panel1, 5, 5));
    m_recorder->log.clear();
    f.Press(Qt::RightButton, FormFixture::At(f.form->Panel1, 5, 5));
    // Without a capture each event goes to whatever lies under the pointer, so the move and the
    // release below belong to the picture although the press was the panel's.
    QVERIFY(!GetCaptureControl());
    const QPoint overPicture = FormFixture::At(f.form->Image1, 140, 120);
    f.Move(overPicture);
    f.Release(Qt::RightButton, overPicture);
    const QList<Delivery> &log = m_recorder->log;
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].button, int(mbRight));
    QCOMPARE(log[1].sender, QStringLiteral("Image1"));
    QCOMPARE(log[2].sender, QStringLiteral("Image1"));
    QCOMPARE(log[2].button, int(mbRight));
}

void tst_MouseDelivery::rightReleaseDuringLeftDragEndsDrag()
{
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    const QPoint grab = FormFixture::At(form.Panel1, 10, 10);
    f.Press(Qt::LeftButton, grab);
    f.Move(grab + QPoint(3, 3));
    // The panel starts at (22, 48) and follows the pointer by (3, 3).
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(25, 51));
    f.Press(Qt::RightButton, grab + QPoint(3, 3));
    // Pressing the right button leaves the drag running; it is the release that ends it, with the
    // left button still down.
    QVERIFY(form.DragFlag);
    f.Release(Qt::RightButton, grab + QPoint(3, 3));
    QVERIFY(!form.DragFlag);
    QCOMPARE(Screen->Cursor(), crDefault);
    // The rest of the left-button gesture does nothing.
    f.Move(grab + QPoint(20, 20));
    // The left release arrives with no drag left to finish, and the panel must stay where the
    // right release left it.
    f.Release(Qt::LeftButton, grab + QPoint(20, 20));
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(25, 51));
}

void tst_MouseDelivery::panelLiesAbovePicture()
{
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    // The panel covers the picture's columns 0..72 in its rows 28..84.
    const QPoint overlap = FormFixture::At(form.Image1, 30, 40);
    // Makes sure that the point is in dispute: the picture's (30, 40) is (94, 60) in their common
    // parent, which the panel covers as well.
    QVERIFY(form.Panel1->ContainsPoint(overlap));
    f.Press(Qt::LeftButton, overlap);
    f.Move(overlap + QPoint(0, 30));
    f.Release(Qt::LeftButton, overlap + QPoint(0, 30));
    // The panel alone moved, from row 48 to 78; had the press gone to the picture, the next check
    // would fail.
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(22, 78));
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(64, 20));
}

void tst_MouseDelivery::doubleClickSecondPressIsAPress()
{
    UseRecorder();
    FormFixture &f = *m_fixture;
    // Column 100 of the picture lies to the right of the panel, which ends at column 72, so the
    // picture receives the clicks. The move is made early to keep it out of the log.
    f.Move(FormFixture::At(f.form->Image1, 100, 30));
    m_recorder->log.clear();
    f.DoubleClick(FormFixture::At(f.form->Image1, 100, 30));
    QStringList events;
    for (const Delivery &d : m_recorder->log)
        events << d.event;
    // Qt reports the second press of a double click as an event type of its own. It has to arrive
    // as an ordinary down, marked with ssDouble, or the second up would have no press before it.
    QCOMPARE(events, QStringList({"down", "up", "down", "up"}));
    QVERIFY(!m_recorder->log[0].shift.testFlag(ssDouble));
    QVERIFY(m_recorder->log[2].shift.testFlag(ssDouble));
    QCOMPARE(m_recorder->log[2].button, int(mbLeft));
}

void tst_MouseDelivery::extraButtonsReachNoHandler_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("back") << Qt::BackButton;
    QTest::newRow("forward") << Qt::ForwardButton;
}

void tst_MouseDelivery::extraButtonsReachNoHandler()
{
    QFETCH(Qt::MouseButton, button);
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    const QPoint grab = FormFixture::At(form.Image1, 100, 30);
    f.Press(Qt::LeftButton, grab);
    f.Press(button, grab);
    f.Release(button, grab);
    // A right release in mid-drag would have cleared the flag, so a flag still set shows that this
    // button's release did not count as one.
    QVERIFY(form.DragFlag);
    f.Move(grab + QPoint(5, 5));
    // The drag goes on from the same grab point: (64, 20) plus (5, 5).
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(69, 25));
    f.Release(Qt::LeftButton, grab + QPoint(5, 5));
    QVERIFY(!form.DragFlag);
}

// The ways in which the left release goes missing: the window disappears, or a later event reports
// the left button as no longer held.
enum class Loss { Hidden, Minimised, MoveShowsLeftUp, PressShowsLeftUp };

void tst_MouseDelivery::lostPointerEndsTheCapture_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<QString>("then"); // what reaches the panel after its release, if anything
    // An empty string means that the release must be the sole delivery.
    QTest::newRow("window hidden") << Loss::Hidden << QString();
    QTest::newRow("window minimised") << Loss::Minimised << QString();
    QTest::newRow("a move shows the left button up") << Loss::MoveShowsLeftUp << "move";
    QTest::newRow("a right press shows the left button up") << Loss::PressShowsLeftUp << "down";
}

// The left release never arrives: the capture ends as if it had, where the pointer was last seen.
void tst_MouseDelivery::lostPointerEndsTheCapture()
{
    QFETCH(Loss, loss);
    QFETCH(QString, then);
    UseRecorder();
    FormFixture &f = *m_fixture;
    TPanel *panel = f.form->Panel1;
    const QPoint grab = FormFixture::At(panel, 5, 6);
    f.Move(grab);
    f.Press(Qt::LeftButton, grab);
    f.Move(grab + QPoint(4, 3));
    // Confirms that there is a capture to lose; otherwise the checks after the switch could pass
    // for the wrong reason.
    QCOMPARE(GetCaptureControl(), panel);
    m_recorder->log.clear();
    switch (loss) {
    case Loss::Hidden:
        f.form->Handle()->hide();
        break;
    case Loss::Minimised:
        f.form->Handle()->showMinimized();
        // The window system may carry out the minimising later, so the test waits for the state to
        // change.
        QTRY_VERIFY(f.form->Handle()->isMinimized());
        break;
    case Loss::MoveShowsLeftUp:
        f.ReleaseElsewhere(Qt::LeftButton);
        // The pointer is now at the panel's (14, 13), yet the release must report the position
        // before this move.
        f.Move(grab + QPoint(9, 7));
        break;
    case Loss::PressShowsLeftUp:
        f.ReleaseElsewhere(Qt::LeftButton);
        // Pressed where the pointer already is. The capture has to end before this press is
        // delivered, so the panel sees the left button's up and then the right button's down.
        f.Press(Qt::RightButton, grab + QPoint(4, 3));
        f.Release(Qt::RightButton, grab + QPoint(4, 3));
        break;
    }
    QVERIFY(!GetCaptureControl());
    const QList<Delivery> &log = m_recorder->log;
    QVERIFY(!log.isEmpty());
    QCOMPARE(log[0].event, QStringLiteral("up"));
    QCOMPARE(log[0].sender, QStringLiteral("Panel1"));
    QCOMPARE(log[0].button, int(mbLeft));
    // The press at (5, 6) plus the move by (4, 3).
    QCOMPARE(log[0].pos, QPoint(9, 9)); // the last position seen
    QVERIFY(!log[0].captured);
    if (then.isEmpty()) {
        QCOMPARE(log.size(), 1);
    } else {
        // The log may hold more than two deliveries, such as the right button's own release, so
        // the size is not compared exactly.
        QVERIFY(log.size() > 1);
        QCOMPARE(log[1].event, then);
        QVERIFY(!log[1].captured);
    }
}

// Where another button goes down first: a side of the box's sunken edge, or a part of a bar.
struct Place {
    Qt::Orientation bar = Qt::Horizontal; // for a bar's part
    QStyle::SubControl part = QStyle::SC_None; // none: the edge
    Qt::Edge edge = Qt::LeftEdge;
};

Q_DECLARE_METATYPE(Place)

void tst_MouseDelivery::chordStartedOnTheEdgeOrABar_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Place>("place");
    QList<std::pair<QByteArray, Place>> places;
    for (const auto &[name, edge] : {std::pair {"left", Qt::LeftEdge}, {"top", Qt::TopEdge},
             {"right", Qt::RightEdge}, {"bottom", Qt::BottomEdge}})
        places.append({QByteArray(name) + " edge", Place {Qt::Horizontal, QStyle::SC_None, edge}});
    for (const auto &[barName, bar] :
        {std::pair {"horizontal", Qt::Horizontal}, {"vertical", Qt::Vertical}}) {
        for (const auto &[partName, part] : {std::pair {"first arrow", QStyle::SC_ScrollBarSubLine},
                 {"thumb", QStyle::SC_ScrollBarSlider}, {"trough", QStyle::SC_ScrollBarAddPage},
                 {"last arrow", QStyle::SC_ScrollBarAddLine}})
            places.append({QByteArray(barName) + " bar's " + partName, Place {bar, part}});
    }
    // 4 edges and 2 bars with 4 parts each make 12 places, and two buttons make 24 rows.
    for (const auto &[name, place] : std::as_const(places)) {
        QTest::addRow("middle held on the %s", name.constData()) << Qt::MiddleButton << place;
        QTest::addRow("right held on the %s", name.constData()) << Qt::RightButton << place;
    }
}

// Qt gives the widget that saw the first press every later press and move; the left press on a
// control starts the drag all the same, and the bar stops its own gesture.
void tst_MouseDelivery::chordStartedOnTheEdgeOrABar()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Place, place);
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    // Small enough that the contents overflow both ways, which the check below confirms: the rows
    // need both bars.
    form.Handle()->resize(200, 130);
    TScrollBox *box = form.ScrollBox1;
    QVERIFY(
        box->HorzScrollBar()->IsScrollBarVisible() && box->VertScrollBar()->IsScrollBarVisible());
    QWidget *window = form.Handle();
    QPoint start;
    if (place.part == QStyle::SC_None) {
        const QRect frame = box->Handle()->rect();
        const QPoint middle = frame.center();
        // One pixel in from the outermost line on each side. QRect::right() and bottom() are the
        // last column and row inside the rectangle, so subtracting 1 mirrors the 1 used at the
        // left and top.
        const QPoint onEdge[] = {{1, middle.y()}, {middle.x(), 1}, {frame.right() - 1, middle.y()},
            {middle.x(), frame.bottom() - 1}};
        // The index follows the order of the points above: left, top, right, bottom.
        const int side = place.edge == Qt::LeftEdge ? 0
            : place.edge == Qt::TopEdge             ? 1
            : place.edge == Qt::RightEdge           ? 2
                                                    : 3;
        start = box->Handle()->mapTo(window, onEdge[side]);
    } else {
        const QScrollBar *bar
            = (place.bar == Qt::Horizontal ? box->HorzScrollBar() : box->VertScrollBar())->Bar();
        const QRect part = FormFixture::PartRect(bar, place.part);
        // A part with no area has no centre to press on.
        QVERIFY(!part.isEmpty());
        start = bar->mapTo(window, part.center());
    }
    QTest::mouseMove(f.Window(), start);
    // From here until its release at the end, this button stays down, so the left button is the
    // second of the chord.
    QTest::mousePress(f.Window(), button, {}, start);
    // Across the bar first, then along it if need be: a thumb or trough held with the middle
    // button scrolls the view on moves along the bar.
    const auto controlAt = [&](QPoint windowPos) {
        return box->ControlAtPos(box->ClientWidget()->mapFrom(window, windowPos));
    };
    const QPoint onPanel = f.ToWindow(FormFixture::At(form.Panel1, 60, 12));
    // Leaves the bar at a right angle: from a horizontal bar the column is kept and the row
    // changes to the panel's, from a vertical one the other way round. From the edge the pointer
    // goes straight to the panel.
    QPoint pointer = place.part == QStyle::SC_None ? onPanel
        : place.bar == Qt::Horizontal              ? QPoint(start.x(), onPanel.y())
                                                   : QPoint(onPanel.x(), start.y());
    QTest::mouseMove(f.Window(), pointer);
    TControl *under = controlAt(pointer);
    if (!under) {
        // Worked out again, since the moves so far may have scrolled the view and onPanel may be
        // out of date.
        pointer = f.ToWindow(FormFixture::At(form.Panel1, 60, 12));
        QTest::mouseMove(f.Window(), pointer);
        under = controlAt(pointer);
    }
    QVERIFY2(under == form.Panel1 || under == form.Image1, "no control under the pointer");
    // The starting values are taken after the approach, which is allowed to scroll; from the left
    // press on, the view has to stay still.
    const QPoint at(under->Left(), under->Top());
    const int horz = box->HorzScrollBar()->Position();
    const int vert = box->VertScrollBar()->Position();

    QTest::mousePress(f.Window(), Qt::LeftButton, {}, pointer);
    // The press must reach the control under the pointer and not the widget that saw the first
    // press.
    QCOMPARE(GetCaptureControl(), under);
    QVERIFY(form.DragFlag);
    QTest::mouseMove(f.Window(), pointer + QPoint(5, 3));
    // The control follows the pointer exactly while both bars keep their positions, so the held
    // bar no longer reacts to moves.
    QCOMPARE(QPoint(under->Left(), under->Top()), at + QPoint(5, 3));
    QCOMPARE(box->HorzScrollBar()->Position(), horz);
    QCOMPARE(box->VertScrollBar()->Position(), vert);
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, pointer + QPoint(5, 3));
    QVERIFY(!form.DragFlag);
    QVERIFY(!GetCaptureControl());
    // The first button comes up last, with no drag running, and must not move the control again.
    QTest::mouseRelease(f.Window(), button, {}, pointer + QPoint(5, 3));
    QCOMPARE(QPoint(under->Left(), under->Top()), at + QPoint(5, 3));
}

QTEST_MAIN(tst_MouseDelivery)
#include "tst_mousedelivery.moc"
