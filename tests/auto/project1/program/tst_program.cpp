// The built program as a process: how it ends on the signals that ask it to, and without a display.
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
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

void tst_Program::withoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::newRow("no such X server") << QString("xcb") << QString(":99999");
    QTest::newRow("no display configured") << QString() << QString();
}

void tst_Program::withoutDisplay()
{
#ifndef Q_OS_LINUX
    QSKIP("the program opens a display through X11 or Wayland only on Linux");
#endif
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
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
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
