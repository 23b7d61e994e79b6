// Random press/move/release sequences fed as real Qt events to the real window, compared step by
// step with an independent model of the drag behaviour and of the mouse capture.
#include "FormFixture.h"

#include <QRandomGenerator>

using namespace Vcl;

namespace {

enum class Target { None, Box, Image, Panel };

struct Model {
    QRect image;
    QRect panel; // lies above the picture
    bool dragging = false;
    QPoint grab;
    TCursor cursor = crDefault;
    int repaints = 0;
    Target capture = Target::None;

    QRect *Rect(Target target)
    {
        return target == Target::Image ? &image : target == Target::Panel ? &panel : nullptr;
    }

    Target HitAt(QPoint pos, QSize client) const
    {
        if (!QRect(QPoint(), client).contains(pos))
            return Target::None;
        if (panel.contains(pos))
            return Target::Panel;
        if (image.contains(pos))
            return Target::Image;
        return Target::Box;
    }
    Target TargetAt(QPoint pos, QSize client) const
    {
        return capture != Target::None ? capture : HitAt(pos, client);
    }

    void Press(Qt::MouseButton button, QPoint pos, QSize client)
    {
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return;
        const Target target = TargetAt(pos, client);
        if (button == Qt::LeftButton)
            capture = target;
        QRect *rect = Rect(target);
        if (!rect || button != Qt::LeftButton)
            return;
        grab = pos - rect->topLeft();
        dragging = true;
        cursor = DragCursor;
    }
    void Release(Qt::MouseButton button, QPoint pos, QSize client)
    {
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return;
        const Target target = TargetAt(pos, client);
        if (button == Qt::LeftButton)
            capture = Target::None;
        if (Rect(target) && dragging) {
            dragging = false;
            cursor = crDefault;
        }
    }
    // The left release went elsewhere (hidden, the window took it from no one): the capture ends
    // as if it had come, at the next event that shows the left button up or at once.
    void LoseCapture()
    {
        if (capture != Target::None)
            Release(Qt::LeftButton, QPoint(), QSize());
    }
    void Move(QPoint pos, QSize client)
    {
        QRect *rect = Rect(TargetAt(pos, client));
        if (!rect || !dragging)
            return;
        if (pos.x() > 0 && pos.x() < client.width() && pos.y() > 0 && pos.y() < client.height()) {
            rect->moveTopLeft(pos - grab);
            ++repaints;
        } else {
            dragging = false;
            cursor = crDefault;
        }
    }
};

QRect BoundsOf(const TControl *control)
{
    return control->BoundsRect();
}

} // namespace

class tst_DragModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomSequencesFollowTheModel_data();
    void randomSequencesFollowTheModel();
};

void tst_DragModel::initTestCase()
{
    // Moves far outside the window are the point of many steps; QTest warns about each one.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.contains(QLatin1String("occurs outside target window")))
                previous(type, context, message);
        });
}

void tst_DragModel::randomSequencesFollowTheModel_data()
{
    QTest::addColumn<quint32>("sequence");
    for (quint32 sequence : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("sequence %u", sequence) << sequence;
}

void tst_DragModel::randomSequencesFollowTheModel()
{
    QFETCH(quint32, sequence);
    constexpr int steps = 3000;
    QRandomGenerator random(sequence);
    FormFixture f;
    TForm1 &form = *f.form;
    Model model;
    model.image = BoundsOf(form.Image1);
    model.panel = BoundsOf(form.Panel1);
    Qt::MouseButtons held;
    QStringList history; // the last events, for the failure message
    const Qt::MouseButton buttons[]
        = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton};

    const auto pick = [&](int extent) {
        switch (random.bounded(6)) {
        case 0:
            return int(random.bounded(4)) - 1; // -1, 0, 1, 2: the first column
        case 1:
            return extent - 2 + int(random.bounded(4)); // around the last one
        case 2:
            return int(random.bounded(-800, 1200)); // far outside, even the window
        default:
            return int(random.bounded(-40, extent + 40));
        }
    };

    // Like a real pointer (and QTest), a press or release elsewhere comes after a move there.
    QPoint pointer(100, 100);
    // Every event shows the buttons held: without the left one, a capture has lost its release.
    const auto showsButtons = [&] {
        if (!held.testFlag(Qt::LeftButton))
            model.LoseCapture();
    };
    const auto moveTo = [&](QPoint pos) {
        if (pos == pointer)
            return; // the pointer did not move: no event
        pointer = pos;
        const QSize client(form.ScrollBox1->ClientWidth(), form.ScrollBox1->ClientHeight());
        showsButtons();
        f.Move(pos);
        model.Move(pos, client);
    };
    for (int step = 0; step < steps; ++step) {
        const QSize client(form.ScrollBox1->ClientWidth(), form.ScrollBox1->ClientHeight());
        // While dragging mostly moves; otherwise let go of held buttons and press again soon.
        const int roll = random.bounded(100);
        const bool release = held != Qt::MouseButtons() && roll < (model.dragging ? 5 : 40);
        const bool press = !release && roll >= 100 - (model.dragging ? 5 : 30);
        QString what;
        if (random.bounded(200) == 0) {
            // The window goes away mid-gesture and comes back, the buttons as they were.
            QWidget *window = form.Handle();
            window->hide();
            model.LoseCapture();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            what = QStringLiteral("window hidden and shown");
        } else if (release && held.testFlag(Qt::LeftButton) && random.bounded(8) == 0) {
            f.ReleaseElsewhere(Qt::LeftButton);
            held.setFlag(Qt::LeftButton, false);
            what = QStringLiteral("left released elsewhere");
        } else if (release) {
            // Release one of the held buttons, anywhere.
            QList<Qt::MouseButton> candidates;
            for (Qt::MouseButton b : buttons)
                if (held.testFlag(b))
                    candidates << b;
            const Qt::MouseButton button = candidates[random.bounded(int(candidates.size()))];
            const QPoint pos(pick(client.width()), pick(client.height()));
            moveTo(pos);
            const QSize now(form.ScrollBox1->ClientWidth(), form.ScrollBox1->ClientHeight());
            showsButtons();
            f.Release(button, pos);
            model.Release(button, pos, now);
            held.setFlag(button, false);
            what = QStringLiteral("release %1 at %2,%3").arg(int(button)).arg(pos.x()).arg(pos.y());
        } else if (press) {
            // Press a button not yet held, inside the visible area, often on a control.
            QList<Qt::MouseButton> candidates;
            for (Qt::MouseButton b : buttons)
                if (!held.testFlag(b))
                    candidates << b;
            if (candidates.isEmpty())
                continue;
            // The left button half the time it is free: drags are what is under test.
            const Qt::MouseButton button = candidates.first() == Qt::LeftButton && random.bounded(2)
                ? Qt::LeftButton
                : candidates[random.bounded(int(candidates.size()))];
            const QRect on = random.bounded(2) ? model.panel : model.image;
            QPoint pos
                = on.topLeft() + QPoint(random.bounded(on.width()), random.bounded(on.height()));
            if (!QRect(QPoint(), client).contains(pos))
                pos = QPoint(random.bounded(client.width()), random.bounded(client.height()));
            moveTo(pos);
            const QSize now(form.ScrollBox1->ClientWidth(), form.ScrollBox1->ClientHeight());
            if (!QRect(QPoint(), now).contains(pos))
                continue; // a bar took the place: a press there would go to the bar
            if (held == Qt::MouseButtons() && button == Qt::LeftButton && random.bounded(5) == 0) {
                showsButtons();
                f.DoubleClick(pos);
                for (int i = 0; i < 2; ++i) {
                    model.Press(button, pos, now);
                    model.Release(button, pos, now);
                }
                what = QStringLiteral("double click at %1,%2").arg(pos.x()).arg(pos.y());
            } else {
                showsButtons();
                f.Press(button, pos);
                model.Press(button, pos, now);
                held.setFlag(button, true);
                what = QStringLiteral("press %1 at %2,%3")
                           .arg(int(button))
                           .arg(pos.x())
                           .arg(pos.y());
            }
        } else {
            // Mostly the small steps of a hand on a mouse, sometimes a jump anywhere; from outside
            // the pointer comes back in.
            const QRect area(QPoint(), client);
            QPoint pos = pointer + QPoint(random.bounded(-8, 9), random.bounded(-8, 9));
            if (random.bounded(4) == 0)
                pos = QPoint(pick(client.width()), pick(client.height()));
            else if (!area.contains(pointer))
                pos = QPoint(random.bounded(client.width()), random.bounded(client.height()));
            moveTo(pos);
            what = QStringLiteral("move to %1,%2").arg(pos.x()).arg(pos.y());
        }

        history.append(QStringLiteral("%1: %2").arg(step).arg(what));
        if (history.size() > 8)
            history.removeFirst();
        const QByteArray context = history.join(QStringLiteral("; ")).toUtf8();
        QVERIFY2(form.DragFlag == model.dragging, context);
        if (model.dragging)
            QVERIFY2(QPoint(form.Xp, form.Yp) == model.grab, context);
        QVERIFY2(BoundsOf(form.Image1) == model.image, context);
        QVERIFY2(BoundsOf(form.Panel1) == model.panel, context);
        QVERIFY2(Screen->Cursor() == model.cursor, context);
        QVERIFY2(
            (QGuiApplication::overrideCursor() != nullptr) == (model.cursor != crDefault), context);
        QVERIFY2(f.immediateRepaints == model.repaints, context);
    }
    for (Qt::MouseButton b : buttons)
        if (held.testFlag(b))
            f.Release(b, QPoint(10, 10));
    // The sequence really dragged, and often ended drags at the edges.
    QVERIFY(model.repaints > 50);
}

QTEST_MAIN(tst_DragModel)
#include "tst_dragmodel.moc"
