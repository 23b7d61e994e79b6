// Controls destroyed while the window runs: a deleted control leaves its parent, so that the
// mouse, the scroll range and the painting never reach it again; a parent deleted first leaves
// its children whole, to be placed again or deleted later.
#include "FormFixture.h"
#include "LayerNames.h"

#include "vcl/MouseRouter.h"
#include "vcl/qt/QtColors.h"

#include <QScreen>

using namespace Vcl;

namespace {

// Stands in for the form's handlers: records who gets each press, and deletes the control it
// is told to at its first move, from within the handler.
class Recorder {
public:
    QStringList downs;
    QStringList moves;
    TControl *deleteAtMove = nullptr;

    void Down(Vcl::TObject *Sender, Vcl::TMouseButton, Vcl::TShiftState, int, int)
    {
        downs << nameOf(Sender);
    }
    void Move(Vcl::TObject *Sender, Vcl::TShiftState, int, int)
    {
        moves << nameOf(Sender);
        if (Sender == deleteAtMove)
            std::exchange(deleteAtMove, nullptr)->deleteLater();
    }

    static constexpr auto ClassInfo = Vcl::Publish<Recorder>(
        "Recorder", Vcl::Method<&Recorder::Down>("Down"), Vcl::Method<&Recorder::Move>("Move"));
};

void BindTo(Recorder *recorder, TControl *control)
{
    QCOMPARE(control->OnMouseDown.Bind(Published(*recorder), "Down"), BindResult::Bound);
    QCOMPARE(control->OnMouseMove.Bind(Published(*recorder), "Move"), BindResult::Bound);
}

TControl *ControlNamed(const TForm1 &form, const QString &name)
{
    return findComponent<TControl>(form, name);
}

// What reached the screen at a point of the window.
QColor ScreenPixel(const TForm1 &form, QPoint windowPos)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(form.Handle()->winId())
        .toImage()
        .pixelColor(windowPos);
}

const QColor panelGreen(170, 214, 160);

} // namespace

class tst_ControlLifetime : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pressWhereADeletedControlWas_data();
    void pressWhereADeletedControlWas();
    void deletedWhileItHoldsTheCapture_data();
    void deletedWhileItHoldsTheCapture();
    void scrollRangeForgetsADeletedControl_data();
    void scrollRangeForgetsADeletedControl();
    void parentDeletedBeforeItsChildren();

private:
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<Recorder> m_recorder;
};

void tst_ControlLifetime::init()
{
    m_fixture = std::make_unique<FormFixture>();
    m_recorder = std::make_unique<Recorder>();
    TForm1 &form = *m_fixture->form;
    for (TControl *control :
        {static_cast<TControl *>(&form), static_cast<TControl *>(form.ScrollBox1),
            static_cast<TControl *>(form.Image1), static_cast<TControl *>(form.Panel1)})
        BindTo(m_recorder.get(), control);
}

void tst_ControlLifetime::cleanup()
{
    m_fixture.reset();
    m_recorder.reset();
}

void tst_ControlLifetime::pressWhereADeletedControlWas_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QPoint>("pressAt"); // in the box's client area
    QTest::addColumn<QString>("beneath");
    // The picture lies at (64, 20) to (216, 158), the panel above it at (22, 48) to (136, 104).
    QTest::newRow("picture, over the box") << "Image1" << QPoint(180, 130) << "ScrollBox1";
    QTest::newRow("panel, over the box") << "Panel1" << QPoint(30, 60) << "ScrollBox1";
    QTest::newRow("panel, over the picture") << "Panel1" << QPoint(100, 70) << "Image1";
}

void tst_ControlLifetime::pressWhereADeletedControlWas()
{
    QFETCH(QString, deleted);
    QFETCH(QPoint, pressAt);
    QFETCH(QString, beneath);
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    TControl *doomed = ControlNamed(form, deleted);
    QVERIFY(doomed && doomed->ContainsPoint(pressAt));
    // Pressed and moved over first, so that the router and the painting have seen it.
    f.Press(Qt::LeftButton, pressAt);
    f.Move(pressAt + QPoint(1, 1));
    f.Move(pressAt);
    f.Release(Qt::LeftButton, pressAt);
    QCOMPARE(m_recorder->downs, QStringList {deleted});
    m_recorder->downs.clear();

    delete doomed;
    f.Move(pressAt + QPoint(1, 0));
    f.Press(Qt::LeftButton, pressAt);
    f.Release(Qt::LeftButton, pressAt);
    QCOMPARE(m_recorder->downs, QStringList {beneath});
    QVERIFY(!form.ScrollBox1->Controls().contains(doomed));

    // The place shows what lies beneath.
    QColor expected = ColorToQColor(clBtnFace);
    if (beneath == u"Image1")
        expected = form.Image1->Picture()->Graphic().toImage().pixelColor(
            pressAt - QPoint(form.Image1->Left(), form.Image1->Top()));
    QTRY_COMPARE(ScreenPixel(form, f.ToWindow(pressAt)), expected);
}

void tst_ControlLifetime::deletedWhileItHoldsTheCapture_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<bool>("fromItsHandler"); // else between the press and the first move
    QTest::newRow("picture, after the press") << "Image1" << false;
    QTest::newRow("panel, after the press") << "Panel1" << false;
    QTest::newRow("picture, from its move handler") << "Image1" << true;
    QTest::newRow("panel, from its move handler") << "Panel1" << true;
}

// The capture ends with the control, without an OnMouseUp for it; the next left press starts a
// capture of its own as usual.
void tst_ControlLifetime::deletedWhileItHoldsTheCapture()
{
    QFETCH(QString, deleted);
    QFETCH(bool, fromItsHandler);
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    TControl *doomed = ControlNamed(form, deleted);
    TControl *other = doomed == form.Image1 ? static_cast<TControl *>(form.Panel1)
                                            : static_cast<TControl *>(form.Image1);
    // Points on one control only: the picture's right part, the panel's left part.
    const QPoint onDoomed = doomed == form.Image1 ? QPoint(180, 130) : QPoint(30, 60);
    const QPoint onOther = doomed == form.Image1 ? QPoint(30, 60) : QPoint(180, 130);
    const QPointer<TControl> watch(doomed);
    f.Move(onDoomed);
    f.Press(Qt::LeftButton, onDoomed);
    QCOMPARE(GetCaptureControl(), doomed);
    if (fromItsHandler) {
        m_recorder->deleteAtMove = doomed;
        f.Move(onDoomed + QPoint(2, 2));
        QTRY_VERIFY(!watch);
    } else {
        delete doomed;
    }
    QVERIFY(!GetCaptureControl());
    f.Move(onDoomed + QPoint(4, 4));
    f.Move(onOther);
    f.Release(Qt::LeftButton, onOther);
    QVERIFY(!QWidget::mouseGrabber());

    m_recorder->downs.clear();
    f.Press(Qt::LeftButton, onOther);
    QCOMPARE(GetCaptureControl(), other);
    QCOMPARE(m_recorder->downs, QStringList {nameOf(other)});
    f.Release(Qt::LeftButton, onOther);
    QVERIFY(!GetCaptureControl());
}

void tst_ControlLifetime::scrollRangeForgetsADeletedControl_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<int>("rangeAfter"); // the other control's right edge
    QTest::newRow("picture") << "Image1" << 137;
    QTest::newRow("panel") << "Panel1" << 217;
}

void tst_ControlLifetime::scrollRangeForgetsADeletedControl()
{
    QFETCH(QString, deleted);
    QFETCH(int, rangeAfter);
    TForm1 &form = *m_fixture->form;
    TScrollBox *box = form.ScrollBox1;
    TControl *doomed = ControlNamed(form, deleted);
    doomed->SetLeft(box->ClientWidth() + 20);
    QVERIFY(box->HorzScrollBar()->IsScrollBarVisible());
    delete doomed;
    QCOMPARE(box->HorzScrollBar()->Range(), rangeAfter);
    QVERIFY(!box->HorzScrollBar()->IsScrollBarVisible());
    QVERIFY(!box->HorzScrollBar()->Bar()->isVisible());
}

// The children outlive their parent: they are left without one, the panel with its window, and
// can be placed in another parent, where they paint and take the mouse, or deleted later; the
// capture a child held ends as it leaves its window.
void tst_ControlLifetime::parentDeletedBeforeItsChildren()
{
    FormFixture &f = *m_fixture;
    TForm1 &form = *f.form;
    const QPoint panelAt = f.ToWindow(QPoint(30, 60)); // in the window, on the panel only
    f.Press(Qt::LeftButton, QPoint(30, 60));
    QCOMPARE(GetCaptureControl(), form.Panel1);
    delete std::exchange(form.ScrollBox1, nullptr);
    QVERIFY2(!GetCaptureControl(), "the panel left its window");
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, panelAt);
    m_recorder->downs.clear();
    QVERIFY(form.Controls().isEmpty());
    QCOMPARE(form.Image1->Parent(), nullptr);
    QCOMPARE(form.Panel1->Parent(), nullptr);
    QVERIFY(form.Panel1->Handle());

    QTest::mouseMove(f.Window(), panelAt);
    QTest::mousePress(f.Window(), Qt::LeftButton, {}, panelAt);
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, panelAt);
    QCOMPARE(m_recorder->downs, QStringList {QStringLiteral("Form1")});
    QTRY_COMPARE(ScreenPixel(form, panelAt), ColorToQColor(clBtnFace));

    // The form's client area is its window's: Left and Top count from the window here.
    form.Image1->SetParent(&form);
    form.Panel1->SetParent(&form);
    form.Panel1->SetBounds(panelAt.x() - 5, panelAt.y() - 5, 115, 57);
    m_recorder->downs.clear();
    QTest::mousePress(f.Window(), Qt::LeftButton, {}, panelAt);
    QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, panelAt);
    QCOMPARE(m_recorder->downs, QStringList {QStringLiteral("Panel1")});
    QTRY_COMPARE(ScreenPixel(form, panelAt), panelGreen);

    delete std::exchange(form.Panel1, nullptr);
    delete std::exchange(form.Image1, nullptr);
    QVERIFY(form.Controls().isEmpty());
}

QTEST_MAIN(tst_ControlLifetime)
#include "tst_controllifetime.moc"
