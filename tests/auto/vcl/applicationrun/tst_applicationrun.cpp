// The application's course as the core runs it: what a failed start, an early Terminate and a
// missing main form leave out, and the exit code each way ends with. The message loop here is a
// record that ends when Terminate comes from within it.
#include "vcl/ApplicationPlatform.h"
#include "vcl/ApplicationRun.h"

#include <QtTest>

using namespace Vcl;

namespace {

class RecordingPlatform final : public IApplicationPlatform {
public:
    // Terminate, called through `inLoop`, comes back into QuitMessageLoop, which stores the code
    // that is then returned here, as a real loop returns what it was quit with.
    int RunMessageLoop() override
    {
        calls << QStringLiteral("loop runs");
        if (inLoop)
            inLoop();
        return loopResult;
    }
    void QuitMessageLoop(int exitCode) override
    {
        calls << QStringLiteral("loop quits with %1").arg(exitCode);
        loopResult = exitCode;
    }
    void ShowErrorMessage(std::string_view) override { calls << QStringLiteral("error box"); }
    int LauncherShowCommand() override { return 10; }

    QStringList calls;
    std::function<void()> inLoop;
    // Stays -1 if nobody quits the loop. No row expects that code, so a loop left without
    // Terminate cannot pass as a normal end.
    int loopResult = -1;
};

RecordingPlatform *platform = nullptr;

} // namespace

namespace Vcl {
// Supplies the function the core calls for its platform, so the recording takes the place of a
// real one at link time. `platform` has to be set before a call, as null is not checked.
IApplicationPlatform &ApplicationPlatform()
{
    return *platform;
}
} // namespace Vcl

enum class Before { Nothing, FailStart, Terminate };
Q_DECLARE_METATYPE(Before)

class tst_ApplicationRun : public QObject {
    Q_OBJECT

private slots:
    void course_data();
    void course();
};

void tst_ApplicationRun::course_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("hasMainForm");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("shown, then terminated from the loop")
        << Before::Nothing << true << QStringList {"shown", "loop runs", "loop quits with 0"} << 0;
    // Has a main form, yet expects no call at all: the failed start alone keeps Run from showing
    // it and from entering the loop.
    QTest::newRow("a failed start shows nothing")
        << Before::FailStart << true << QStringList() << 1;
    // The quit is recorded although no loop runs yet, and Run must then add neither "shown" nor
    // "loop runs".
    QTest::newRow("terminated before Run shows nothing")
        << Before::Terminate << true << QStringList {"loop quits with 0"} << 0;
    QTest::newRow("no main form: nothing to run") << Before::Nothing << false << QStringList() << 0;
}

void tst_ApplicationRun::course()
{
    QFETCH(Before, before);
    QFETCH(bool, hasMainForm);
    QFETCH(QStringList, calls);
    QFETCH(int, exitCode);

    RecordingPlatform recording;
    platform = &recording;
    TApplicationRun run;
    recording.inLoop = [&run] { run.Terminate(); };
    if (before == Before::FailStart)
        run.FailStart();
    if (before == Before::Terminate)
        run.Terminate();
    // Showing the form is passed in as a function, so its place in the order of calls is recorded
    // along with the loop's.
    run.Run(hasMainForm, [&recording] { recording.calls << QStringLiteral("shown"); });
    QCOMPARE(recording.calls, calls);
    QCOMPARE(run.ExitCode(), exitCode);
    QCOMPARE(run.StartFailed(), before == Before::FailStart);
    // Cleared because `recording` is a local and is destroyed when the row ends.
    platform = nullptr;
}

QTEST_GUILESS_MAIN(tst_ApplicationRun)
#include "tst_applicationrun.moc"
