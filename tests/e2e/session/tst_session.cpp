// The program in the user's session: it reads no command line, and starts and leaves nothing
// behind, whatever the session lacks.
#include "Session.h"
#include "Wait.h"
#include "WindowShot.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace E2e;

namespace {

// What a launch shows and leaves, to compare with a launch without arguments.
struct Seen {
    QString className;
    QString title;
    QRect client;
    QImage atStart;
    // With both scroll bars showing.
    QImage small;
    QString output;
};

QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_Session : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ignoresCommandLine_data();
    void ignoresCommandLine();
    void leavesNothingBehind_data();
    void leavesNothingBehind();

private:
    // Runs the program once, closes it and tells what it saw; null when it did not start.
    std::optional<Seen> run(const ProgramOptions &options);

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
    Seen m_plain;
    QTemporaryDir m_files;
};

void tst_Session::initTestCase()
{
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
    const std::optional<Seen> plain = run({});
    QVERIFY(plain);
    m_plain = *plain;
    QVERIFY2(m_plain.output.isEmpty(), qPrintable(m_plain.output));
}

void tst_Session::cleanup()
{
    m_session.reset();
}

std::optional<Seen> tst_Session::run(const ProgramOptions &options)
{
    QString error;
    m_session = Session::start(*m_desktop, options, &error);
    if (!m_session) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return std::nullopt;
    }
    Program &program = m_session->program();
    XDisplay &display = m_desktop->display();
    Seen seen {display.textProperty(program.window(), "WM_CLASS"),
        display.textProperty(program.window(), "WM_NAME"), program.clientRect(),
        program.grabClient(), {}, {}};
    if (!program.resizeClient(QSize(150, 100)))
        QTest::qFail("the window was not resized", __FILE__, __LINE__);
    seen.small = program.grabClient();
    program.requestClose();
    if (!program.waitForExit(10s) || program.exitCode() != 0)
        QTest::qFail(
            qPrintable(program.exitDescription() + QStringLiteral(": ") + program.output()),
            __FILE__, __LINE__);
    seen.output = program.output();
    // Checks that the program left no process running.
    m_session.reset();
    return seen;
}

void tst_Session::ignoresCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");

    const QString styleSheet = m_files.filePath(QStringLiteral("red.qss"));
    QFile file(styleSheet);
    QVERIFY(
        file.open(QIODevice::WriteOnly) && file.write("* { background: red; color: red; }\n") > 0);
    file.close();
    const auto row
        = [](const char *name, const QStringList &arguments) { QTest::newRow(name) << arguments; };
    // Qt's own options, each of which acted.
    row("-geometry", {"-geometry", "200x100+10+10"});
    row("-qwindowgeometry", {"-qwindowgeometry", "200x100+10+10"});
    row("-title", {"-title", "Hello"});
    row("-qwindowtitle", {"-qwindowtitle", "Hello"});
    row("-name", {"-name", "other"});
    row("-stylesheet FILE", {"-stylesheet", styleSheet});
    row("-stylesheet=FILE", {"-stylesheet=" + styleSheet});
    row("-reverse", {"-reverse"});
    row("-platform offscreen", {"-platform", "offscreen"});
    row("--platform=offscreen", {"--platform=offscreen"});
    row("-widgetcount", {"-widgetcount"});
    row("-display of no server", {"-display", ":99999"});
    row("-style", {"-style", "windows"});
    // Arbitrary and malformed ones.
    row("a file name", {"hnwse.cur"});
    row("an empty argument", {""});
    row("a lone dash and a double dash", {"-", "--"});
    row("-geometry without a value", {"-geometry"});
    row("-platform without a value", {"-platform"});
    row("-geometry of garbage", {"-geometry", "x-+x"});
    row("a long argument", {QString(65536, u'x')});
    row("many arguments", QStringList(1000, QStringLiteral("-reverse")));
    row("text in another script", {QStringLiteral("\u30d5\u30a9\u30fc\u30e0")});
}

// Regression: Qt's options acted although the program reads no command line.
void tst_Session::ignoresCommandLine()
{
    QFETCH(QStringList, arguments);

    const std::optional<Seen> seen = run({.arguments = arguments});
    if (!seen)
        return;
    QCOMPARE(seen->className, m_plain.className);
    QCOMPARE(seen->title, m_plain.title);
    QCOMPARE(seen->client, m_plain.client);
    QVERIFY2(seen->atStart == m_plain.atStart, "it looks otherwise at the start");
    QVERIFY2(seen->small == m_plain.small, "it looks otherwise with its scroll bars");
    QVERIFY2(seen->output.isEmpty(), qPrintable(seen->output));
}

enum class Lack { SessionBus, RuntimeDirectory };

void tst_Session::leavesNothingBehind_data()
{
    QTest::addColumn<Lack>("lack");

    // Regression: libdbus autolaunched a bus (dbus-launch) that outlived the program, and wrote
    // its address under $HOME.
    QTest::newRow("no session bus, where one could be autolaunched") << Lack::SessionBus;
    // Regression: Qt made /tmp/runtime-<user>, left it, and warned.
    QTest::newRow("no runtime directory") << Lack::RuntimeDirectory;
}

void tst_Session::leavesNothingBehind()
{
    QFETCH(Lack, lack);

    if (lack == Lack::SessionBus && QStandardPaths::findExecutable("dbus-launch").isEmpty())
        QSKIP("dbus-launch (dbus-x11) is not installed: nothing could be autolaunched");
    // The harness gives the program no session bus; here its home and temporary directory are
    // its own too, to see what it writes there.
    QTemporaryDir home;
    QTemporaryDir temporary;
    QVERIFY(home.isValid() && temporary.isValid());
    const std::optional<Seen> seen
        = run({.adjustEnvironment = [&](QProcessEnvironment &environment) {
              environment.insert(QStringLiteral("HOME"), home.path());
              environment.insert(QStringLiteral("TMPDIR"), temporary.path());
              if (lack == Lack::RuntimeDirectory)
                  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
          }});
    if (!seen)
        return;
    QCOMPARE(entriesOf(home.path()), QStringList());
    QCOMPARE(entriesOf(temporary.path()), QStringList());
    QVERIFY2(seen->output.isEmpty(), qPrintable(seen->output));
}

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
