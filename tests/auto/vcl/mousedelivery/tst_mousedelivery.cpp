// Real mouse events through Qt's delivery: the capture from a left press to the left release,
// hit-testing by stacking, double clicks and the buttons that reach no handler.
#include "FormFixture.h"

#include "vcl/MouseRouter.h"

using namespace Vcl;

namespace {

struct Delivery {
    QString event;
    QString sender;
    int button = -1;
    TShiftState shift;
    QPoint pos;
    bool captured = false;
};

// Stands in for the form's handlers, recording what the layer delivers.
class Recorder : public QObject {
    Q_OBJECT

public:
    QList<Delivery> log;

    Q_INVOKABLE void Down(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("down"), Sender, Button, Shift, X, Y);
    }
    Q_INVOKABLE void Move(Vcl::TObject *Sender, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("move"), Sender, -1, Shift, X, Y);
    }
    Q_INVOKABLE void Up(
        Vcl::TObject *Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y)
    {
        Record(QStringLiteral("up"), Sender, Button, Shift, X, Y);
    }

private:
    void Record(const QString &event, TObject *sender, int button, TShiftState shift, int x, int y)
    {
        log.append({event, sender->objectName(), button, shift, QPoint(x, y),
            GetCaptureControl() != nullptr});
    }
};

void BindTo(Recorder *recorder, TControl *control)
{
    QCOMPARE(control->OnMouseDown.Bind(recorder, "Down"), BindResult::Bound);
    QCOMPARE(control->OnMouseMove.Bind(recorder, "Move"), BindResult::Bound);
    QCOMPARE(control->OnMouseUp.Bind(recorder, "Up"), BindResult::Bound);
}

} // namespace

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

private:
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<Recorder> m_recorder;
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
    m_fixture.reset();
    m_recorder.reset();
}

void tst_MouseDelivery::leftPressCapturesUntilLeftRelease()
{
    UseRecorder();
    FormFixture &f = *m_fixture;
    TPanel *panel = f.form->Panel1;
    f.Move(FormFixture::At(panel, 5, 6));
    m_recorder->log.clear();
    f.Press(Qt::LeftButton, FormFixture::At(panel, 5, 6));
    f.Move(QPoint(-400, -300)); // far outside the window
    f.Move(QPoint(900, 700));
    f.Release(Qt::LeftButton, QPoint(900, 700));
    f.Move(
        FormFixture::At(f.form->Image1, 120, 100)); // after the release: the picture, not the panel

    const QList<Delivery> &log = m_recorder->log;
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0].event, QStringLiteral("down"));
    QCOMPARE(log[0].pos, QPoint(5, 6));
    QVERIFY(log[0].captured);
    for (int i : {1, 2})
        QCOMPARE(log[i].sender, QStringLiteral("Panel1"));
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
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(25, 51));
    f.Press(Qt::RightButton, grab + QPoint(3, 3));
    QVERIFY(form.DragFlag);
    f.Release(Qt::RightButton, grab + QPoint(3, 3));
    QVERIFY(!form.DragFlag);
    QCOMPARE(Screen->Cursor(), crDefault);
    // The rest of the left-button gesture does nothing.
    f.Move(grab + QPoint(20, 20));
    f.Release(Qt::LeftButton, grab + QPoint(20, 20));
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(25, 51));
}

void tst_MouseDelivery::panelLiesAbovePicture()
{
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    // The panel covers the picture's columns 0..72 in its rows 28..84.
    const QPoint overlap = FormFixture::At(form.Image1, 30, 40);
    QVERIFY(form.Panel1->ContainsPoint(overlap));
    f.Press(Qt::LeftButton, overlap);
    f.Move(overlap + QPoint(0, 30));
    f.Release(Qt::LeftButton, overlap + QPoint(0, 30));
    QCOMPARE(QPoint(form.Panel1->Left(), form.Panel1->Top()), QPoint(22, 78));
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(64, 20));
}

void tst_MouseDelivery::doubleClickSecondPressIsAPress()
{
    UseRecorder();
    FormFixture &f = *m_fixture;
    f.Move(FormFixture::At(f.form->Image1, 100, 30));
    m_recorder->log.clear();
    f.DoubleClick(FormFixture::At(f.form->Image1, 100, 30));
    QStringList events;
    for (const Delivery &d : m_recorder->log)
        events << d.event;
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
    QVERIFY(form.DragFlag);
    f.Move(grab + QPoint(5, 5));
    QCOMPARE(QPoint(form.Image1->Left(), form.Image1->Top()), QPoint(69, 25));
    f.Release(Qt::LeftButton, grab + QPoint(5, 5));
    QVERIFY(!form.DragFlag);
}

enum class Loss { Hidden, Minimised, MoveShowsLeftUp, PressShowsLeftUp };

void tst_MouseDelivery::lostPointerEndsTheCapture_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<QString>("then"); // what reaches the panel after its release, if anything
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
    QCOMPARE(GetCaptureControl(), panel);
    m_recorder->log.clear();
    switch (loss) {
    case Loss::Hidden:
        f.form->Handle()->hide();
        break;
    case Loss::Minimised:
        f.form->Handle()->showMinimized();
        QTRY_VERIFY(f.form->Handle()->isMinimized());
        break;
    case Loss::MoveShowsLeftUp:
        FormFixture::ReleaseElsewhere(Qt::LeftButton);
        f.Move(grab + QPoint(9, 7));
        break;
    case Loss::PressShowsLeftUp:
        FormFixture::ReleaseElsewhere(Qt::LeftButton);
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
    QCOMPARE(log[0].pos, QPoint(9, 9)); // the last position seen
    QVERIFY(!log[0].captured);
    if (then.isEmpty()) {
        QCOMPARE(log.size(), 1);
    } else {
        QVERIFY(log.size() > 1);
        QCOMPARE(log[1].event, then);
        QVERIFY(!log[1].captured);
    }
}

QTEST_MAIN(tst_MouseDelivery)
#include "tst_mousedelivery.moc"
