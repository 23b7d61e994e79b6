// Binding by name through what a class publishes: which method an event gets when names and
// parameter lists meet, that the bound method runs on the instance it was bound to with the
// arguments in order, and which controls a field accepts.
#include "vcl/Image.h"
#include "vcl/Panel.h"

#include <QtTest>

using namespace Vcl;

namespace {

// Receiver publishes its fields and methods in ClassInfo, and Published() pairs that table with an
// instance. Bind() searches it for a handler by name and parameter list and reports the outcome as
// a BindResult; firing the event then runs the method. Each handler appends a Call with its own
// label, its this pointer and its arguments, so a test can tell which overload ran, and where.
// Fields go through the same table: FindField() gives an entry whose Store() accepts or refuses a
// control.
struct Call {
    QString method;
    const void *instance = nullptr;
    TObject *sender = nullptr;
    QList<int> arguments;
};

class Receiver {
public:
    QList<Call> calls;
    // The receiver does not own what its fields point to. They start null, so a refused control
    // can be recognised by the field still being null.
    TGraphicControl *Graphic = nullptr;
    TImage *Picture = nullptr;

    void Notify(TObject *sender) { calls.append({QStringLiteral("Notify"), this, sender, {}}); }
    void Down(TObject *sender, TMouseButton button, TShiftState shift, int x, int y)
    {
        // The arguments are listed in the order of the parameters, so a mix-up on the way, such as
        // x and y exchanged, would show in the comparison.
        calls.append({QStringLiteral("Down"), this, sender, {button, int(shift), x, y}});
    }
    // The same name twice: the event takes the one whose parameters it passes.
    void Twice(TObject *sender) { calls.append({QStringLiteral("Twice()"), this, sender, {}}); }
    void Twice(TObject *sender, TShiftState shift, int x, int y)
    {
        calls.append({QStringLiteral("Twice(move)"), this, sender, {int(shift), x, y}});
    }
    // A mouse handler whose parameters are in another order.
    void Swapped(TObject *sender, TShiftState shift, TMouseButton button, int x, int y)
    {
        // Lists the button first, as Down does, although the parameters come the other way round.
        calls.append({QStringLiteral("Swapped"), this, sender, {button, int(shift), x, y}});
    }

    using Notification = void (Receiver::*)(TObject *);
    using Move = void (Receiver::*)(TObject *, TShiftState, int, int);
    // The casts to Notification and Move pick one overload each, since &Receiver::Twice alone
    // would be ambiguous. Both entries keep the name "Twice", so a search by name must not stop at
    // the first one if its parameters do not fit.
    static constexpr auto ClassInfo = Vcl::Publish<Receiver>("Receiver",
        Vcl::Field<&Receiver::Graphic>("Graphic"), Vcl::Field<&Receiver::Picture>("Picture"),
        Vcl::Method<&Receiver::Notify>("Notify"), Vcl::Method<&Receiver::Down>("Down"),
        Vcl::Method<Notification(&Receiver::Twice)>("Twice"),
        Vcl::Method<Move(&Receiver::Twice)>("Twice"), Vcl::Method<&Receiver::Swapped>("Swapped"));
};

// Something laid out before the receiver in an object that holds one.
struct Padding {
    // The virtual destructor and the integer take up room, so the Receiver inside a Holder
    // normally starts at another address than the Holder itself.
    virtual ~Padding() = default;
    int padding = 0;
};
// Padding comes first in the list of bases, which is what shifts the Receiver part.
struct Holder : Padding, Receiver { };

} // namespace

class tst_Published : public QObject {
    Q_OBJECT

private slots:
    void eventsBindByNameAndParameters_data();
    void eventsBindByNameAndParameters();
    void boundMethodRunsOnItsInstance();
    void fieldsTakeControlsOfTheirClass_data();
    void fieldsTakeControlsOfTheirClass();
};

void tst_Published::eventsBindByNameAndParameters_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<BindResult>("result");
    QTest::addColumn<QString>("called");
    QTest::newRow("notification") << "notify"
                                  << "Notify" << BindResult::Bound << "Notify";
    QTest::newRow("press") << "down"
                           << "Down" << BindResult::Bound << "Down";
    QTest::newRow("unknown name") << "down"
                                  << "Up" << BindResult::NoSuchHandler << "";
    QTest::newRow("names are compared with case") << "down"
                                                  << "down" << BindResult::NoSuchHandler << "";
    QTest::newRow("notification handler for a press")
        << "down"
        << "Notify" << BindResult::WrongParameters << "";
    // Swapped takes the same types as a press passes, but shift before button. The order counts,
    // so the binding is refused.
    QTest::newRow("parameters in another order") << "down"
                                                 << "Swapped" << BindResult::WrongParameters << "";
    QTest::newRow("same name, the first listed fits") << "notify"
                                                      << "Twice" << BindResult::Bound << "Twice()";
    // The first "Twice" takes only a sender and has to be passed over for the second, which takes
    // the shift state and the position.
    QTest::newRow("same name, the second listed fits")
        << "move"
        << "Twice" << BindResult::Bound << "Twice(move)";
    // Neither overload takes a button. The name does exist, so the result is WrongParameters, not
    // NoSuchHandler.
    QTest::newRow("same name, neither fits") << "down"
                                             << "Twice" << BindResult::WrongParameters << "";
}

void tst_Published::eventsBindByNameAndParameters()
{
    QFETCH(QString, event);
    QFETCH(QString, handler);
    QFETCH(BindResult, result);
    QFETCH(QString, called);
    Receiver receiver;
    TNotifyEvent notify;
    TMouseEvent down;
    TMouseMoveEvent move;
    const QByteArray name = handler.toUtf8();
    // The view points into the byte array, so name has to stay alive until the binding is done.
    const std::string_view handlerName(name.constData(), std::size_t(name.size()));
    // A starting value no row expects; each branch below replaces it.
    BindResult bound = BindResult::NoSuchEvent;
    if (event == u"notify")
        bound = notify.Bind(Published(receiver), handlerName);
    else if (event == u"down")
        bound = down.Bind(Published(receiver), handlerName);
    else
        bound = move.Bind(Published(receiver), handlerName);
    QCOMPARE(bound, result);
    QCOMPARE(bool(notify) || bool(down) || bool(move), result == BindResult::Bound);
    // An event left unbound calls nothing.
    notify(nullptr);
    // All three events are fired in every row, though at most one is bound. The single recorded
    // call therefore also proves that the two others stayed silent.
    down(nullptr, mbLeft, {}, 0, 0);
    move(nullptr, {}, 0, 0);
    QCOMPARE(receiver.calls.size(), called.isEmpty() ? 0 : 1);
    if (!called.isEmpty())
        QCOMPARE(receiver.calls.first().method, called);
}

void tst_Published::boundMethodRunsOnItsInstance()
{
    // Never bound to anything: its list must stay empty, which shows that the call went to the
    // instance and not just to the class.
    Receiver first;
    Holder holder;
    Receiver &second = holder;
    TPanel sender;
    TMouseEvent down;
    // Naming Receiver explicitly turns the holder into a reference to its Receiver part, with the
    // address adjusted. Left to deduction, the type would be Holder.
    QCOMPARE(down.Bind(Published<Receiver>(holder), "Down"), BindResult::Bound);
    // A negative coordinate and one beyond 16 bits would both come out changed if the arguments
    // were narrowed or made unsigned.
    down(&sender, mbRight, TShiftState(ssShift | ssRight), -3, 70000);
    QVERIFY(first.calls.isEmpty());
    QCOMPARE(second.calls.size(), 1);
    const Call &call = second.calls.first();
    QCOMPARE(call.instance, static_cast<const void *>(&second));
    QCOMPARE(call.sender, &sender);
    QCOMPARE(call.arguments, (QList<int> {mbRight, ssShift | ssRight, -3, 70000}));
}

void tst_Published::fieldsTakeControlsOfTheirClass_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("stored");
    QTest::newRow("picture in a field of its class") << "Picture" << true << true;
    // A field accepts classes derived from its own: TImage is a TGraphicControl. TPanel is
    // neither, so the two rows below are refused.
    QTest::newRow("picture in a field of its base class") << "Graphic" << true << true;
    QTest::newRow("panel in a field for pictures") << "Picture" << false << false;
    QTest::newRow("panel in a field for drawn controls") << "Graphic" << false << false;
}

void tst_Published::fieldsTakeControlsOfTheirClass()
{
    QFETCH(QString, field);
    QFETCH(bool, picture);
    QFETCH(bool, stored);
    Receiver receiver;
    TImage image;
    TPanel panel;
    // The cast gives both branches a common type, since pointers to TImage and TPanel do not
    // convert to each other.
    TControl *control = picture ? static_cast<TControl *>(&image) : &panel;
    const TPublishedObject published = Published(receiver);
    QVERIFY(!published.Class().FindField("Image1"));
    const QByteArray name = field.toUtf8();
    const TPublishedField *entry
        = published.Class().FindField(std::string_view(name.constData(), std::size_t(name.size())));
    QVERIFY(entry);
    // Store() takes any control and reports whether it fits the field, so a caller must look at
    // the result.
    QCOMPARE(entry->Store(published.Instance(), control), stored);
    TControl *const held
        = field == u"Picture" ? static_cast<TControl *>(receiver.Picture) : receiver.Graphic;
    // A refused control leaves the field null, so nothing of the wrong class is ever reachable
    // through it.
    QCOMPARE(held, stored ? control : nullptr);
}

QTEST_MAIN(tst_Published)
#include "tst_published.moc"
