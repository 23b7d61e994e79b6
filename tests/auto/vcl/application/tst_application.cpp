// The application object in process: the start-up order, the orderly end, the launcher's show
// command, and the reports of errors from creating forms and from their handlers. Each test owns
// its application object, and with it a QApplication of its own.
#include "Unit1.h"

#include "vcl/Application.h"
#include "vcl/MouseRouter.h"
#include "vcl/Screen.h"

#include <QCloseEvent>
#include <QDir>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>
#include <stdexcept>

using namespace Vcl;

namespace {

// The test forms alive, to see that a half-built one is destroyed.
struct InstanceCount {
    // Copying is deleted, so an object is counted once when it is built and once when it goes. A
    // count above zero after a failed creation means a form was left behind.
    InstanceCount() { ++alive; }
    ~InstanceCount() { --alive; }
    InstanceCount(const InstanceCount &) = delete;
    InstanceCount &operator=(const InstanceCount &) = delete;
    // Shared by both form classes that hold an InstanceCount and not reset by cleanup(), so a form
    // leaked in one row also fails the rows after it.
    static inline int alive = 0;
};

// The kinds differ in what the tests expect to be reported: the exception's own text, nothing, or
// a fixed text.
enum class Thrown { StdError, Abort, Unknown };

// Each case throws, so control does not reach the end of the function. A new enumerator needs a
// case here, or it runs into Q_UNREACHABLE, which is undefined behaviour.
[[noreturn]] void Throw(Thrown kind)
{
    switch (kind) {
    case Thrown::StdError:
        throw std::runtime_error("the handler failed");
    case Thrown::Abort:
        throw EAbort();
    case Thrown::Unknown:
        // An int carries no message, so a report about it cannot quote one and has to use the
        // fixed text of unknownErrorText.
        throw 42;
    }
    Q_UNREACHABLE();
}

// Compared for equality with what the application reports, so it has to match that text to the
// last character.
const QString unknownErrorText = QStringLiteral("An error of an unknown kind occurred.");

} // namespace

// Lets the enum travel in a QVariant, as test data columns need. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Thrown)

// A form with a stored layout: OnCreate and the panel's OnMouseDown run what a test asks.
class TProbeForm : public TForm {
public:
    using TForm::TForm;
    Vcl::TPanel *Panel1 = nullptr;

    void FormCreate(Vcl::TObject *)
    {
        // Calling an empty std::function throws std::bad_function_call. Without this check, the
        // tests that set no function would get an error report they do not expect.
        if (onCreate)
            onCreate(this);
    }
    void Panel1MouseDown(Vcl::TObject *, Vcl::TMouseButton, Vcl::TShiftState, int, int)
    {
        // Nothing is caught here: what the function throws leaves the handler, as
        // handlerThrowsDuringLoop needs.
        if (onPanelDown)
            onPanelDown();
    }

    // The strings are the names by which the members can be found at run time. When a member or
    // handler is renamed, the string and the stored layout have to follow.
    static constexpr auto ClassInfo
        = Vcl::Publish<TProbeForm>("TProbeForm", Vcl::Field<&TProbeForm::Panel1>("Panel1"),
            Vcl::Method<&TProbeForm::FormCreate>("FormCreate"),
            Vcl::Method<&TProbeForm::Panel1MouseDown>("Panel1MouseDown"));

    // Static, because CreateForm makes the instance itself and FormCreate has already run when it
    // returns: a test has to place its function before any form exists.
    static inline std::function<void(TProbeForm *)> onCreate;
    static inline std::function<void()> onPanelDown;
};

// Handed to CreateForm, which fills it before FormCreate runs. It does not own the form and
// dangles once the application object has destroyed it, until cleanup() clears it.
TProbeForm *ProbeForm = nullptr;

// No layout is stored under this class's name.
class TFormWithoutLayout : public TForm {
public:
    using TForm::TForm;
    InstanceCount count;

    static constexpr auto ClassInfo = Vcl::Publish<TFormWithoutLayout>("TFormWithoutLayout");
};

// Its layout sets a property that does not exist.
class TBrokenLayoutForm : public TForm {
public:
    using TForm::TForm;
    InstanceCount count;

    static constexpr auto ClassInfo = Vcl::Publish<TBrokenLayoutForm>("TBrokenLayoutForm");
};

// A data row can carry a value but not a type, so failedCreation() turns these into the matching
// template instance.
enum class FailingForm { WithoutLayout, BrokenLayout };
Q_DECLARE_METATYPE(FailingForm)

enum class Ending { CloseForm, CloseRequest, Terminate, QtQuit, SigTerm, SigHup };
Q_DECLARE_METATYPE(Ending)

// An application object whose error reports are recorded instead of shown, and which counts the
// windows shown.
class AppFixture : public QObject {
public:
    // The application member is already built when this body runs, so qApp is valid here. The
    // reporter and the filter both refer to this fixture, which therefore has to stay where it is
    // while the application lives.
    AppFixture()
    {
        // The |= keeps the flag set once any report came while a control held the mouse, even if
        // later reports came without one.
        application.SetErrorReporter([this](const QString &message) {
            reported.append(message);
            captureHeldAtReport |= GetCaptureControl() != nullptr;
        });
        qApp->installEventFilter(this);
    }

    // Runs the loop with `atStart` queued; false when only the guard could end it.
    bool RunGuarded(std::function<void()> atStart = {})
    {
        // A zero timer fires only when events are processed. If Run returns without entering the
        // loop, `atStart` is not called, and several tests take that as proof that the loop never
        // ran.
        if (atStart)
            QTimer::singleShot(0, qApp, atStart);
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        // The guard ends the loop by Terminate, as a test would, so the flag is what tells a hang
        // from an orderly end.
        QObject::connect(&guard, &QTimer::timeout, [&guardFired] {
            guardFired = true;
            Application->Terminate();
        });
        // Run blocks, so the guard has to be started before it. A loop that nobody ends is given
        // up after 30 seconds.
        guard.start(30000);
        Application->Run();
        // True says only that the guard was not needed, which also holds when the loop was never
        // entered. Tests that need the loop to have run check a flag of their own.
        return !guardFired;
    }

    QStringList reported;
    bool captureHeldAtReport = false;
    int windowsShown = 0;

protected:
    // Installed on qApp, the filter sees the events of other objects too. Child widgets fail
    // isWindow(), and a QWindow fails the cast, so showing one top-level widget counts once and
    // not a second time for its native window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            ++windowsShown;
        // False passes the event on to its receiver; true would swallow it.
        return false;
    }

private:
    // Qt keeps referring to argc and argv for as long as its application object lives, so they are
    // static. The name is a writable array because argv holds pointers to non-const char.
    static inline int argc = 1;
    static inline char programName[] = "tst_application";
    static inline char *argv[] = {programName, nullptr};

public:
    // Declared last, so it is destroyed first: a report or a Show event during its destruction
    // still finds the records above intact.
    TApplication application {argc, argv};
};

class tst_Application : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startUpOrder();
    void destructionOrder_data();
    void destructionOrder();
    void withAQtApplicationMadeElsewhere();
    void endingTheLoop_data();
    void endingTheLoop();
    void terminateBeforeRunShowsNothing();
    void hiddenMainFormStillRuns();
    void closingAnotherWindowKeepsRunning();
    void showCommand_data();
    void showCommand();
    void failedCreation_data();
    void failedCreation();
    void formCreateThrows_data();
    void formCreateThrows();
    void handlerThrowsDuringLoop_data();
    void handlerThrowsDuringLoop();
    void iconFromMainIcon();
    void missingIconLeavesThePlatformDefault();
    void nothingIsScaled_data();
    void nothingIsScaled();

private:
    template <class T> static void CheckFailedCreation(const QString &reportNames);
};

void tst_Application::cleanup()
{
    // These functions capture locals of the finished test by reference. Left in place, they would
    // be called with dangling references by the next test that creates a TProbeForm.
    TProbeForm::onCreate = nullptr;
    TProbeForm::onPanelDown = nullptr;
    // The forms were destroyed with their application object.
    ProbeForm = nullptr;
    // Like ProbeForm, a global that the tests fill through CreateForm and that outlives the form.
    Form1 = nullptr;
}

void tst_Application::startUpOrder()
{
    AppFixture f;
    QVERIFY(!Application->MainFormOnTaskBar());
    QVERIFY(Application->ShowMainForm());
    QStringList calls;
    Application->SetStartupHook([&calls] { calls << "startup hook"; });
    bool refersToWindowInCreate = false;
    bool mainFormEmptyInCreate = false;
    QString captionInCreate;
    TProbeForm::onCreate = [&](TProbeForm *form) {
        calls << "FormCreate";
        // The variable and the argument are compared during the call, because afterwards both
        // would agree even if ProbeForm had been set too late.
        refersToWindowInCreate = ProbeForm == form;
        mainFormEmptyInCreate = Application->MainForm() == nullptr;
        captionInCreate = form->Caption();
    };

    Application->Initialize();
    calls << "Initialize returned";
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(ProbeForm);

    // The marker added after Initialize shows that the hook ran inside that call and was not put
    // off until the first form was created.
    QCOMPARE(calls, (QStringList {"startup hook", "Initialize returned", "FormCreate"}));
    QVERIFY2(refersToWindowInCreate, "ProbeForm refers to the window while FormCreate runs");
    QVERIFY2(mainFormEmptyInCreate, "MainForm is set only after FormCreate");
    QCOMPARE(captionInCreate, QStringLiteral("Probe")); // the layout is in place first
    QCOMPARE(Application->MainForm(), ProbeForm);
    // Qt sets this attribute once the widget has its native window. The window thus exists after
    // CreateForm, although it stays hidden until Run.
    QVERIFY(ProbeForm->Handle()->testAttribute(Qt::WA_WState_Created));
    QVERIFY(!ProbeForm->Handle()->isVisible());
    QCOMPARE(f.windowsShown, 0);
    QVERIFY(f.reported.isEmpty());

    bool shownInLoop = false;
    // Visibility is read from within the loop because Run destroys the forms before it returns.
    QVERIFY(f.RunGuarded([&] {
        shownInLoop = ProbeForm->Handle()->isVisible();
        Application->Terminate();
    }));
    QVERIFY(shownInLoop);
    QCOMPARE(Application->ExitCode(), 0);
}

void tst_Application::destructionOrder_data()
{
    QTest::addColumn<bool>("runFirst");
    QTest::newRow("after Run ends") << true;
    QTest::newRow("without Run") << false;
}

// Both rows expect the same order, so the destruction may not depend on Run having been called.
void tst_Application::destructionOrder()
{
    QFETCH(bool, runFirst);
    const QString previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(PROJECT1_RESOURCES_DIR))); // where hnwse.cur lies
    // A failed check returns from the function at once; the guard restores the directory then as
    // well, so later tests are not affected.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previousDirectory); });
    // Declared outside the inner block because the entries are added while the fixture at the end
    // of that block is being destroyed.
    QStringList destroyed;
    const auto record = [&destroyed](QObject *object, const QString &name) {
        // The name is captured by value, since at this signal the object is already down to its
        // QObject part and can no longer be asked for it.
        QObject::connect(object, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
    };
    {
        AppFixture f;
        Application->CreateForm(Form1);
        QVERIFY(Form1);
        QCOMPARE(Application->MainForm(), Form1);
        // Confirms that the drag cursor is available, so that the next line really leaves a loaded
        // cursor in use at the end.
        QVERIFY(Screen->HasCursor(DragCursor));
        Screen->SetCursor(DragCursor); // a drag still in progress at the end
        record(Form1, QStringLiteral("Form1"));
        record(Form1->ScrollBox1, QStringLiteral("ScrollBox1"));
        record(Form1->Image1, QStringLiteral("Image1"));
        record(Form1->Panel1, QStringLiteral("Panel1"));
        record(Screen, QStringLiteral("Screen"));
        record(qApp, QStringLiteral("QApplication"));
        if (runFirst)
            QVERIFY(f.RunGuarded([] { Form1->Close(); }));
    }
    QCOMPARE(destroyed.size(), 6);
    // Sorting the first four leaves the order among the form and its controls open. What is
    // required is that they go before the last two, which are compared in the order in which they
    // came.
    QStringList formAndControls = destroyed.first(4);
    std::sort(formAndControls.begin(), formAndControls.end());
    QCOMPARE(formAndControls, (QStringList {"Form1", "Image1", "Panel1", "ScrollBox1"}));
    QCOMPARE(destroyed.sliced(4), (QStringList {"Screen", "QApplication"}));
}

// A test suite's Qt application: the application object creates and ends its forms and screen
// object as it does with its own, and leaves the Qt application, which outlives it, running.
void tst_Application::withAQtApplicationMadeElsewhere()
{
    int argc = 1;
    char programName[] = "tst_application";
    char *argv[] = {programName, nullptr};
    QStringList destroyed; // outlives the Qt application, which reports to it
    QApplication core(argc, argv);
    const auto record = [&destroyed](QObject *object, const QString &name) {
        QObject::connect(object, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
    };
    // Held by pointer so that the test can end the application object by reset() while `core` is
    // still alive.
    auto application = std::make_unique<TApplication>(core);
    QCOMPARE(Application, application.get());
    QStringList reported;
    application->SetErrorReporter([&reported](const QString &message) { reported << message; });
    application->CreateForm(Form1);
    QVERIFY(Form1);
    QCOMPARE(application->MainForm(), Form1);
    // A window handle shows that the native window was created here too, with a Qt application the
    // object did not make.
    QVERIFY(Form1->Handle()->windowHandle());
    record(Form1, QStringLiteral("Form1"));
    record(Screen, QStringLiteral("Screen"));
    // `core` is destroyed only when this function returns, so its name must be absent from the
    // comparison below. An entry there would mean that reset() had taken the Qt application with
    // it.
    record(&core, QStringLiteral("QApplication"));
    application.reset();
    QCOMPARE(destroyed, (QStringList {"Form1", "Screen"}));
    QVERIFY(!Application);
    QVERIFY(!Screen);
    QCOMPARE(QCoreApplication::instance(), &core);
    // The Qt application's end, which the application object heeds while it exists, no longer
    // reaches it.
    QTimer::singleShot(0, &core, &QCoreApplication::quit);
    // The quit had to be queued because quit() does nothing before the loop runs. Exec returning 0
    // shows that the Qt application can still run and end normally.
    QCOMPARE(core.exec(), 0);
    QVERIFY(reported.isEmpty());
}

void tst_Application::endingTheLoop_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("Close on the main form") << Ending::CloseForm;
    QTest::newRow("close request from the window system") << Ending::CloseRequest;
    QTest::newRow("Terminate") << Ending::Terminate;
    QTest::newRow("Qt quits, as at the session's end") << Ending::QtQuit;
    QTest::newRow("SIGTERM") << Ending::SigTerm;
    QTest::newRow("SIGHUP") << Ending::SigHup;
}

void tst_Application::endingTheLoop()
{
    QFETCH(Ending, ending);
    AppFixture f;
    Application->CreateForm(ProbeForm);
    // A QPointer becomes null when its object is destroyed, whereas the plain ProbeForm would keep
    // the old address and prove nothing.
    const QPointer<TForm> form = ProbeForm;
    bool shownInLoop = false;
    QVERIFY(f.RunGuarded([&] {
        shownInLoop = ProbeForm->Handle()->isVisible();
        switch (ending) {
        case Ending::CloseForm:
            ProbeForm->Close();
            break;
        // The braces limit the scope of `close`: without them the later case labels would jump
        // past its initialisation, which does not compile.
        case Ending::CloseRequest: {
            QCloseEvent close;
            // Sent to the QWindow and not to the widget, so that the request takes the way of one
            // from the window system. sendEvent delivers before it returns, so the event can live
            // on the stack.
            QCoreApplication::sendEvent(ProbeForm->Handle()->windowHandle(), &close);
            break;
        }
        case Ending::Terminate:
            Application->Terminate();
            break;
        case Ending::QtQuit:
            QCoreApplication::quit();
            break;
        case Ending::SigTerm:
            // By default this signal kills the process, so the row can pass only if the
            // application has its own handling in place by then.
            std::raise(SIGTERM);
            break;
        case Ending::SigHup:
            std::raise(SIGHUP);
            break;
        }
    }));
    QVERIFY(shownInLoop);
    QCOMPARE(Application->ExitCode(), 0);
    // The fixture is still alive here, so it was Run that destroyed the form, not the
    // application's destructor.
    QVERIFY2(!form, "the forms go when the loop ends");
    QVERIFY2(!Screen, "the screen object goes after them");
    QVERIFY(f.reported.isEmpty());
}

void tst_Application::terminateBeforeRunShowsNothing()
{
    AppFixture f;
    // FormCreate runs inside CreateForm, so the request to end comes before Run is entered and has
    // to be remembered until then.
    TProbeForm::onCreate = [](TProbeForm *) { Application->Terminate(); };
    Application->CreateForm(ProbeForm);
    bool loopRan = false;
    QVERIFY(f.RunGuarded([&loopRan] { loopRan = true; }));
    QVERIFY(!loopRan);
    QCOMPARE(f.windowsShown, 0);
    QCOMPARE(Application->ExitCode(), 0);
}

void tst_Application::hiddenMainFormStillRuns()
{
    AppFixture f;
    Application->SetShowMainForm(false);
    Application->CreateForm(ProbeForm);
    bool loopRan = false;
    // The queued function both proves that the loop runs and ends it. With no window to close, the
    // guard would otherwise have to.
    QVERIFY(f.RunGuarded([&loopRan] {
        loopRan = true;
        Application->Terminate();
    }));
    QVERIFY(loopRan);
    QCOMPARE(f.windowsShown, 0);
}

// An error box is such a window: closing it must not end the program.
void tst_Application::closingAnotherWindowKeepsRunning()
{
    AppFixture f;
    Application->CreateForm(ProbeForm);
    bool loopWentOn = false;
    QVERIFY(f.RunGuarded([&loopWentOn] {
        QWidget other;
        other.show();
        other.close();
        QCoreApplication::sendPostedEvents(); // where Qt's quit on the last window would wait
        // This second timer needs another pass of the loop. Had closing the window ended it, Run
        // would return normally and RunGuarded would still give true, so `loopWentOn` is the check
        // that decides.
        QTimer::singleShot(0, qApp, [&loopWentOn] {
            loopWentOn = true;
            Application->Terminate();
        });
    }));
    QVERIFY(loopWentOn);
}

void tst_Application::showCommand_data()
{
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<Qt::WindowState>("state");
    // Only 3 and 7 give a state of their own; 2, 6 and 11 give none although they speak of
    // minimising. The whole number counts: 0x10003 is 65539, whose low 16 bits are 3, and it must
    // not be taken for 3.
    const struct {
        const char *name;
        int command;
        Qt::WindowState state;
    } rows[] = {
        {"0 hide", 0, Qt::WindowNoState},
        {"1 show normal", 1, Qt::WindowNoState},
        {"2 show minimised", 2, Qt::WindowNoState},
        {"3 show maximised", 3, Qt::WindowMaximized},
        {"4 show without activating", 4, Qt::WindowNoState},
        {"5 show", 5, Qt::WindowNoState},
        {"6 minimise", 6, Qt::WindowNoState},
        {"7 show minimised without activating", 7, Qt::WindowMinimized},
        {"8 show as it is", 8, Qt::WindowNoState},
        {"9 restore", 9, Qt::WindowNoState},
        {"10 show default", 10, Qt::WindowNoState},
        {"11 force minimise", 11, Qt::WindowNoState},
        {"12, past the known commands", 12, Qt::WindowNoState},
        {"-1", -1, Qt::WindowNoState},
        {"3 in the low word only", 0x10003, Qt::WindowNoState},
        {"7 in the low word only", 0x70007, Qt::WindowNoState},
        {"INT_MIN", INT_MIN, Qt::WindowNoState},
        {"INT_MAX", INT_MAX, Qt::WindowNoState},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.command << row.state;
}

void tst_Application::showCommand()
{
    QFETCH(int, showCommand);
    QFETCH(Qt::WindowState, state);
    QCOMPARE(WindowStateForShowCommand(showCommand), state);
}

void tst_Application::failedCreation_data()
{
    QTest::addColumn<FailingForm>("form");
    QTest::addColumn<QString>("reportNames");
    QTest::newRow("layout missing") << FailingForm::WithoutLayout << QString("TFormWithoutLayout");
    QTest::newRow("layout unreadable") << FailingForm::BrokenLayout << QString("NoSuchProperty");
}

void tst_Application::failedCreation()
{
    QFETCH(FailingForm, form);
    QFETCH(QString, reportNames);
    switch (form) {
    case FailingForm::WithoutLayout:
        CheckFailedCreation<TFormWithoutLayout>(reportNames);
        break;
    case FailingForm::BrokenLayout:
        CheckFailedCreation<TBrokenLayoutForm>(reportNames);
        break;
    }
}

// A check that fails in here returns from this helper alone, so its caller should have nothing
// left to do after the call.
template <class T> void tst_Application::CheckFailedCreation(const QString &reportNames)
{
    AppFixture f;
    T *form = nullptr;
    Application->CreateForm(form);
    QCOMPARE(form, nullptr);
    // Holds for the broken layout as well, where the object may already exist when the error is
    // found and has to be destroyed again.
    QCOMPARE(InstanceCount::alive, 0);
    QCOMPARE(Application->MainForm(), nullptr);
    // The size is checked before first() is used, which must not be called on an empty list.
    QCOMPARE(f.reported.size(), 1);
    QVERIFY2(f.reported.first().contains(reportNames), qPrintable(f.reported.first()));

    Application->CreateForm(ProbeForm);
    QVERIFY2(!ProbeForm, "after a failed start no further form is created");
    bool loopRan = false;
    QVERIFY(f.RunGuarded([&loopRan] { loopRan = true; }));
    QVERIFY(!loopRan);
    QCOMPARE(f.windowsShown, 0);
    // A failed start is told by the exit code, while an exception from FormCreate leaves it at 0,
    // as formCreateThrows shows.
    QCOMPARE(Application->ExitCode(), 1);
}

void tst_Application::formCreateThrows_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("std::exception") << Thrown::StdError << QStringList {"the handler failed"};
    // An EAbort ends the handler silently: the empty list means that no report may come.
    QTest::newRow("EAbort") << Thrown::Abort << QStringList {};
    QTest::newRow("not a std::exception") << Thrown::Unknown << QStringList {unknownErrorText};
}

void tst_Application::formCreateThrows()
{
    QFETCH(Thrown, thrown);
    QFETCH(QStringList, reported);
    AppFixture f;
    TProbeForm::onCreate = [thrown](TProbeForm *) { Throw(thrown); };
    Application->CreateForm(ProbeForm);
    QCOMPARE(f.reported, reported);
    // Unlike a layout that cannot be loaded, a throwing FormCreate does not undo the creation: the
    // form stays, becomes the main form and is shown by Run.
    QVERIFY(ProbeForm);
    QCOMPARE(Application->MainForm(), ProbeForm);
    QVERIFY(ProbeForm->Handle()->testAttribute(Qt::WA_WState_Created));

    bool shownInLoop = false;
    QVERIFY(f.RunGuarded([&] {
        shownInLoop = ProbeForm->Handle()->isVisible();
        ProbeForm->Close();
    }));
    QVERIFY(shownInLoop);
    QCOMPARE(Application->ExitCode(), 0);
}

void tst_Application::handlerThrowsDuringLoop_data()
{
    // The same reports are expected in the loop as during creation. Both tests fetch these columns
    // by name, so a renamed column has to change in both.
    formCreateThrows_data();
}

void tst_Application::handlerThrowsDuringLoop()
{
    QFETCH(Thrown, thrown);
    QFETCH(QStringList, reported);
    AppFixture f;
    Application->CreateForm(ProbeForm);
    // The controls are gone once Run returns: only what was seen during the loop is kept.
    bool captureHeldInHandler = false;
    TProbeForm::onPanelDown = [&captureHeldInHandler, thrown] {
        // Read before the throw, because the exception is expected to cancel the capture.
        captureHeldInHandler = GetCaptureControl() == ProbeForm->Panel1;
        Throw(thrown);
    };
    // Starts as true so that the check after the loop fails if the function below returns before
    // it has pressed the mouse.
    bool captureHeldAfterPress = true;
    bool loopWentOn = false;
    QVERIFY(f.RunGuarded([&] {
        // Queues the end of the loop however this function is left, also when the QVERIFY below
        // returns early. Otherwise the loop would run until the guard fires.
        const auto later = qScopeGuard([&loopWentOn] {
            QTimer::singleShot(0, qApp, [&loopWentOn] {
                loopWentOn = true;
                Application->Terminate();
            });
        });
        QVERIFY(QTest::qWaitForWindowExposed(ProbeForm->Handle()));
        QWindow *window = ProbeForm->Handle()->windowHandle();
        // A point 20 pixels to the right of and below the panel's upper left corner, so that the
        // press lands on the panel and not on the form.
        const QPoint onPanel(ProbeForm->Panel1->Left() + 20, ProbeForm->Panel1->Top() + 20);
        QTest::mousePress(window, Qt::LeftButton, {}, onPanel);
        // Read between press and release, since a release could end the capture by itself and hide
        // that the exception had not done so.
        captureHeldAfterPress = GetCaptureControl() != nullptr;
        QTest::mouseRelease(window, Qt::LeftButton, {}, onPanel);
    }));
    QVERIFY2(captureHeldInHandler, "the press captured the mouse for the panel");
    QVERIFY2(!captureHeldAfterPress, "the exception cancelled the capture");
    QCOMPARE(f.reported, reported);
    QVERIFY2(!f.captureHeldAtReport, "the capture is cancelled before the report");
    QVERIFY(loopWentOn);
    QCOMPARE(Application->ExitCode(), 0);
}

void tst_Application::iconFromMainIcon()
{
    AppFixture f;
    // Copies of a QIcon share one cache key, so equal keys at the end show that the window has
    // this very icon and not merely a similar one.
    const QIcon icon = Application->Icon();
    QList<QSize> sizes = icon.availableSizes();
    // Sorted by width so that the comparison does not depend on the order in which the icon lists
    // its sizes.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize> {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}}));
    Application->CreateForm(ProbeForm);
    // The form has no icon of its own: its window shows the application's.
    QCOMPARE(ProbeForm->Handle()->windowHandle()->icon().cacheKey(), icon.cacheKey());
}

void tst_Application::missingIconLeavesThePlatformDefault()
{
    // The resource has to be gone before the fixture creates the application. The guard is
    // declared before the fixture too, so it brings the resource back only after the application
    // has ended.
    Q_CLEANUP_RESOURCE(application_icon);
    const auto restore = qScopeGuard([] { Q_INIT_RESOURCE(application_icon); });
    // From here on a warning that mentions "icon" or ".ico", in upper or lower case, fails the
    // test: a missing icon has to pass without a message.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)icon|\\.ico")));
    AppFixture f;
    QVERIFY(Application->Icon().isNull());
    Application->CreateForm(ProbeForm);
    QVERIFY(ProbeForm->Handle()->windowHandle()->icon().isNull());
    QVERIFY(f.reported.isEmpty());
}

void tst_Application::nothingIsScaled_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("QT_SCALE_FACTOR") << QByteArray("QT_SCALE_FACTOR") << QByteArray("2");
    QTest::newRow("QT_SCREEN_SCALE_FACTORS")
        << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray("1.5");
}

void tst_Application::nothingIsScaled()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    // Qt reads the scale variables when its application object is created, so they have to be set
    // before the fixture exists.
    qputenv(variable.constData(), value);
    const auto restore = qScopeGuard([&variable] { qunsetenv(variable.constData()); });
    AppFixture f;
    // If the variable took effect, the first row would give 2.0 here.
    QCOMPARE(qApp->devicePixelRatio(), 1.0);
    Application->CreateForm(ProbeForm);
    QCOMPARE(ProbeForm->ClientWidth(), 334);
    QCOMPARE(ProbeForm->Handle()->windowHandle()->devicePixelRatio(), 1.0);
}

// This main function makes no Qt application of its own. Only one may exist at a time, and each
// test that needs one creates it.
QTEST_APPLESS_MAIN(tst_Application)
#include "tst_application.moc"
