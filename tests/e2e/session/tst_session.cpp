// The program in the user's session: it reads no command line, and starts and leaves nothing
// behind, whatever the session lacks.
#include "PrivateBus.h"
#include "Session.h"
#include "Wait.h"
#include "WindowShot.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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

// The accessibility services of a desktop's session bus, as far as a client first meets them: the
// accessibility bus (org.a11y.Bus, here the session bus itself), its status, and the registry
// that applications embed themselves in.
class AccessibilityServices : public QDBusVirtualObject {
public:
    explicit AccessibilityServices(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusMessage reply;
        const QString member = message.member();
        if (member == QLatin1String("GetAddress")) {
            reply = message.createReply(QVariant(address));
        } else if (member == QLatin1String("Get")
            && message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            // org.a11y.Status: IsEnabled, ScreenReaderEnabled.
            reply = message.createReply(QVariant::fromValue(QDBusVariant(true)));
        } else if (member == QLatin1String("Embed")) {
            QMutexLocker lock(&m_mutex);
            m_embeddedBy = message.service();
            QDBusArgument socket;
            socket.beginStructure();
            socket << m_connection.baseService()
                   << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
            socket.endStructure();
            reply = message.createReply(QVariant::fromValue(socket));
        } else {
            return false;
        }
        connection.send(reply);
        return true;
    }

    // The unique name of the application that embedded itself, empty until one did.
    QString embeddedBy() const
    {
        QMutexLocker lock(&m_mutex);
        return m_embeddedBy;
    }

    QString address;

private:
    QDBusConnection m_connection;
    mutable QMutex m_mutex;
    QString m_embeddedBy;
};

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
    void accessibleOverSessionBus_data();
    void accessibleOverSessionBus();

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

enum class BusNamed { InAddress, InRuntimeDirectory };

void tst_Session::accessibleOverSessionBus_data()
{
    QTest::addColumn<BusNamed>("named");

    QTest::newRow("bus named in DBUS_SESSION_BUS_ADDRESS") << BusNamed::InAddress;
    QTest::newRow("bus at $XDG_RUNTIME_DIR/bus") << BusNamed::InRuntimeDirectory;
}

// Where the session has a bus, assistive technologies still reach the window through it.
void tst_Session::accessibleOverSessionBus()
{
    QFETCH(BusNamed, named);

    QString error;
    const std::unique_ptr<PrivateBus> bus = PrivateBus::start(
        QProcessEnvironment::systemEnvironment(), PrivateBus::Services::None, &error);
    QVERIFY2(bus, qPrintable(error));
    const QString connectionName = QStringLiteral("accessibility");
    QDBusConnection connection = QDBusConnection::connectToBus(bus->address(), connectionName);
    const auto disconnect
        = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
    QVERIFY2(connection.isConnected(), qPrintable(connection.lastError().message()));
    // Answered on a thread of their own: the program waits for the answers while the harness
    // waits for its window.
    QThread servicesThread;
    AccessibilityServices services(connection);
    services.address = bus->address();
    services.moveToThread(&servicesThread);
    servicesThread.start();
    const auto stopThread = qScopeGuard([&] {
        servicesThread.quit();
        servicesThread.wait();
    });
    QVERIFY(connection.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &services));
    QVERIFY(connection.registerVirtualObject(
        QStringLiteral("/org/a11y/atspi/accessible/root"), &services));
    QVERIFY(connection.registerService(QStringLiteral("org.a11y.Bus")));
    QVERIFY(connection.registerService(QStringLiteral("org.a11y.atspi.Registry")));

    m_session = Session::start(*m_desktop,
        {.adjustEnvironment =
                [&](QProcessEnvironment &environment) {
                    if (named == BusNamed::InAddress)
                        environment.insert(
                            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
                    else
                        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), bus->directory());
                }},
        &error);
    QVERIFY2(m_session, qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!services.embeddedBy().isEmpty(), 10000);
    // The application's accessible root answers, with the window among its children.
    QDBusMessage ask = QDBusMessage::createMethodCall(services.embeddedBy(),
        QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("ChildCount");
    const QDBusMessage answer = connection.call(ask, QDBus::Block, 10000);
    QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
    QVERIFY2(answer.arguments().value(0).value<QDBusVariant>().variant().toInt() >= 1,
        "the application's accessible root has no child");
    m_session.reset();
}

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
