/*
 * Sets up a throwaway desktop session for a test: a temporary directory, a D-Bus daemon listening
 * inside it, and the test's own connection to that daemon. The daemon goes through the same
 * launcher callers use later for their helpers, so it comes first in the process list and its log
 * is read like theirs. Bus address, environment and socket path all derive from the runtime
 * directory, which must therefore be set before the daemon is launched.
 */
#include "PrivateSession.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace Wayland {

using namespace std::chrono_literals;

// Works through directories, configuration, daemon and connection, and fills *error wherever it
// gives up, so error must not be null. An early return destroys the half-built session, which also
// stops a daemon already launched.
std::unique_ptr<PrivateSession> PrivateSession::start(QString *error)
{
    std::unique_ptr<PrivateSession> session(new PrivateSession);
    session->m_runtimeDirectory = QDir(session->m_base.path()).filePath(QStringLiteral("runtime"));
    // mkdir leaves the mode subject to the umask, hence the chmod: a runtime directory has to be
    // open to its owner alone.
    if (!session->m_base.isValid() || !QDir().mkdir(session->m_runtimeDirectory)
        || chmod(QFile::encodeName(session->m_runtimeDirectory).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make the session's directories");
        return nullptr;
    }
    // No service directories: nothing is started on demand that could outlive the bus.
    const QString socket = QDir(session->m_runtimeDirectory).filePath(QStringLiteral("bus"));
    const QString configPath = QDir(session->m_base.path()).filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(
               "<busconfig><type>session</type><listen>unix:path=" + QFile::encodeName(socket)
               + "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow "
                 "receive_sender=\"*\"/>"
                 "<allow own=\"*\"/></policy></busconfig>\n")
            < 0) {
        *error = QStringLiteral("cannot write the session bus's configuration");
        return nullptr;
    }
    // Closing flushes the buffered text; the daemon launched next reads the file by its path.
    config.close();
    QProcess &bus = session->run(QStringLiteral("dbus"), QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--nopidfile")},
        session->environment());
    // A daemon that exits ends the wait early instead of using up the 10 seconds, so success of
    // the wait still needs the second look at its state.
    if (!E2e::waitUntil(
            [&] { return QFile::exists(socket) || bus.state() == QProcess::NotRunning; }, 10s)
        || bus.state() == QProcess::NotRunning) {
        *error = QStringLiteral("the session bus did not start: %1")
                     .arg(session->log(QStringLiteral("dbus")));
        return nullptr;
    }
    // Qt drops a private connection without closing it, which libdbus takes for a fatal fault
    // once the bus has gone.
    qputenv("DBUS_FATAL_WARNINGS", "0");
    static int connections = 0;
    // Qt returns the existing connection for a name already in use. Counting up,
    // "project1-test-1", then "project1-test-2", keeps several sessions in one process on their
    // own buses.
    session->m_connectionName = QStringLiteral("project1-test-%1").arg(++connections);
    const QDBusConnection connection
        = QDBusConnection::connectToBus(session->busAddress(), session->m_connectionName);
    if (!connection.isConnected()) {
        *error = QStringLiteral("cannot connect to the session bus: %1")
                     .arg(connection.lastError().message());
        return nullptr;
    }
    return session;
}

// The name is still empty if start() failed before the connection. The temporary directory is a
// member, so it is removed after this body, once its users have been stopped.
PrivateSession::~PrivateSession()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // The compositor before its helpers, the bus last.
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process)
        E2e::stopProcess(**process);
}

QString PrivateSession::busAddress() const
{
    return QStringLiteral("unix:path=") + QDir(m_runtimeDirectory).filePath(QStringLiteral("bus"));
}

QProcessEnvironment PrivateSession::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), m_runtimeDirectory);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDirectory);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress());
    // Settings in memory: nothing written to a dconf database, nothing read from the machine's.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return environment;
}

QDBusConnection PrivateSession::bus() const
{
    return QDBusConnection(m_connectionName);
}

// Does not wait for the program to come up. The returned reference survives later calls, because
// the list holds pointers and its growth moves no QProcess.
QProcess &PrivateSession::run(const QString &name, const QString &program,
    const QStringList &arguments, const QProcessEnvironment &environment, Output output)
{
    auto process = std::make_unique<QProcess>();
    const QString logPath = QDir(m_base.path()).filePath(name + QStringLiteral(".log"));
    process->setProcessEnvironment(environment);
    if (output == Output::Log)
        process->setStandardOutputFile(logPath);
    process->setStandardErrorFile(logPath, QIODevice::Append);
    E2e::endWithParent(*process);
    process->start(program, arguments);
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

// A query that fails makes value() false, so it counts as "not registered yet" and the polling
// goes on.
bool PrivateSession::waitForService(const QString &service, std::chrono::milliseconds timeout) const
{
    const QDBusConnection connection = bus();
    return E2e::waitUntil(
        [&] { return connection.interface()->isServiceRegistered(service).value(); }, timeout,
        20ms);
}

QString PrivateSession::log(const QString &name) const
{
    return E2e::readLog(QDir(m_base.path()).filePath(name + QStringLiteral(".log")));
}

} // namespace Wayland
