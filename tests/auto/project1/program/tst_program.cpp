// The built program as a process: how it ends on the signals that ask it to, and without a display.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>
#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace {

// Whether the process has a handler of its own for the signal, from Linux's /proc.
bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

} // namespace

class tst_Program : public QObject {
    Q_OBJECT

private slots:
    void endsOnSignal_data();
    void endsOnSignal();
    void endsOnEarlySignal_data();
    void endsOnEarlySignal();
    void withoutDisplay_data();
    void withoutDisplay();

private:
    static void Start(QProcess &program, const QProcessEnvironment &environment);
};

void tst_Program::Start(QProcess &program, const QProcessEnvironment &environment)
{
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QStringLiteral(PROJECT1_RESOURCES_DIR));
    program.start(QStringLiteral(PROJECT1_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
}

void tst_Program::endsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_Program::endsOnSignal()
{
#ifndef Q_OS_LINUX
    QSKIP("needs POSIX signals and /proc to see when the program is ready for them");
#else
    QFETCH(int, signal);
    struct sigaction inherited = {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
        QSKIP("the signal is ignored here, and the program keeps it ignored");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    Start(program, environment);
    QTRY_VERIFY_WITH_TIMEOUT(
        CatchesSignal(program.processId(), SIGTERM) && CatchesSignal(program.processId(), SIGHUP),
        20000);
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
#endif
}

void tst_Program::endsOnEarlySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("delay");

    // Before the program's first instruction, while the dynamic loader runs (10 to 30 ms here),
    // only the launcher can keep a signal from killing it: it passes the signal on blocked. From
    // its first instruction the program takes the signal and ends with 0, whenever it came.
    for (const auto &[name, signal] : {std::pair {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
        for (const int delay : {0, 2, 5, 10, 20})
            QTest::addRow("%s %d ms after exec, blocked by the launcher", name, delay)
                << signal << delay;
    }
}

// Regression: a signal before the application object was made killed the program; one the
// launcher blocked never ended it.
void tst_Program::endsOnEarlySignal()
{
#ifndef Q_OS_LINUX
    QSKIP("needs POSIX signals");
#else
    QFETCH(int, signal);
    QFETCH(int, delay);
    struct sigaction inherited = {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
        QSKIP("the signal is ignored here, and the program keeps it ignored");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The runs side by side: each is timed on its own, from its exec.
    constexpr int runs = 20;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int run = 0; run < runs; ++run) {
        auto &program = programs.emplace_back(std::make_unique<QProcess>());
        program->setChildProcessModifier([signal] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, signal);
            ::sigprocmask(SIG_BLOCK, &set, nullptr);
        });
        Start(*program, environment);
        QThread::usleep(ulong(delay) * 1000);
        QCOMPARE(::kill(pid_t(program->processId()), signal), 0);
    }
    for (int run = 0; run < runs; ++run) {
        QProcess &program = *programs[size_t(run)];
        const QString where = QStringLiteral("run %1: ").arg(run + 1);
        QVERIFY2(program.waitForFinished(20000), qPrintable(where + QStringLiteral("still runs")));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
            qPrintable(where + QStringLiteral("killed by the signal")));
        QVERIFY2(program.exitCode() == 0,
            qPrintable(where + QStringLiteral("exit code %1").arg(program.exitCode())));
    }
#endif
}

void tst_Program::withoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("refusingServer");
    QTest::newRow("no such X server") << QString("xcb") << QString(":99999") << false;
    QTest::newRow("no display configured") << QString() << QString() << false;
    // Regression: Xlib wrote the server's reason and an empty line itself, before the program's.
    QTest::newRow("X server refuses: no authorisation") << QString("xcb") << QString() << true;
}

void tst_Program::withoutDisplay()
{
#ifndef Q_OS_LINUX
    QSKIP("the program opens a display through X11 or Wayland only on Linux");
#endif
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, refusingServer);
    QTemporaryDir scratch;
    QProcess server;
    if (refusingServer) {
        // An X server that wants a cookie the program does not have.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        const QString cookies = scratch.filePath(QStringLiteral("cookies"));
        // One Xauthority entry for any display: a family, an address, a display number, the
        // cookie's name and its sixteen bytes, each but the first with a big-endian length.
        const auto counted = [](const QByteArray &bytes) {
            return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xff) + bytes;
        };
        const QByteArray entry = QByteArray("\xff\xff", 2) + counted({}) + counted({})
            + counted("MIT-MAGIC-COOKIE-1") + counted(QByteArray(16, '\x5a'));
        QFile cookieFile(cookies);
        QVERIFY(cookieFile.open(QIODevice::WriteOnly));
        QCOMPARE(cookieFile.write(entry), entry.size());
        cookieFile.close();
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(xvfb,
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"), cookies,
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "Xvfb gave no display number");
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    if (refusingServer)
        environment.insert(QStringLiteral("XAUTHORITY"), scratch.filePath(QStringLiteral("none")));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    Start(program, environment);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    QVERIFY2(
        errors.startsWith(QStringLiteral("Project1: cannot open a display: ")), qPrintable(errors));
    QVERIFY2(!errors.contains(u'\n'), qPrintable(errors));
    if (!display.isEmpty())
        QVERIFY2(errors.contains(display), qPrintable(errors));
    server.terminate();
    server.waitForFinished();
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
