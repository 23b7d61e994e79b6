/*
 * Runs a private headless weston as a child process and takes pictures of its output. start()
 * prepares the directories and environment, launches weston and hands the object over once the
 * socket exists. Clients then connect through clientEnvironment(), which screenshot() also uses
 * for the screenshooter it runs. Weston's output goes to a log file that log() reads back, also
 * for the error text of a failed start.
 */
#include "WestonCompositor.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace Wayland {

QString WestonCompositor::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("weston"));
}

std::unique_ptr<WestonCompositor> WestonCompositor::start(QString *error)
{
    // The constructor is private, so std::make_unique cannot reach it. Each early return below
    // destroys this object, which stops the process and removes both directories.
    std::unique_ptr<WestonCompositor> weston(new WestonCompositor);
    // Wayland insists that the runtime directory belongs to the user alone.
    if (!weston->m_runtime.isValid() || !weston->m_files.isValid()
        || !QFile::setPermissions(
            weston->runtimeDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot make the runtime directory");
        return nullptr;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), weston->runtimeDirectory());
    weston->m_process.setProcessEnvironment(environment);
    const QString logPath = weston->m_files.filePath(QStringLiteral("weston.log"));
    weston->m_process.setStandardOutputFile(logPath);
    // Both streams share one file; appending keeps the opening for standard error from truncating
    // it.
    weston->m_process.setStandardErrorFile(logPath, QIODevice::Append);
    E2e::endWithParent(weston->m_process);
    // --debug lets any client take screenshots; --no-config keeps a user's weston.ini out.
    weston->m_process.start(program(),
        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
            QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
            QStringLiteral("--socket=") + weston->socketName(), QStringLiteral("--idle-time=0"),
            QStringLiteral("--no-config"), QStringLiteral("--debug")});
    // A Wayland socket appears as a file in the runtime directory, so its existence shows that
    // clients can be started. It is looked for every 20 ms, for about 10 seconds at most.
    const QString socket = QDir(weston->runtimeDirectory()).filePath(weston->socketName());
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(socket) && weston->m_process.state() != QProcess::NotRunning
        && !deadline.hasExpired())
        QThread::msleep(20);
    // The wait can also end without a socket. The log has to be read before the return, which
    // deletes its directory.
    if (!QFile::exists(socket)) {
        *error = QStringLiteral("weston did not open its socket: %1").arg(weston->log());
        return nullptr;
    }
    return weston;
}

WestonCompositor::~WestonCompositor()
{
    // This runs before the members are destroyed, so weston stops while its directories still
    // exist.
    E2e::stopProcess(m_process);
}

QProcessEnvironment WestonCompositor::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY")); // no way back to X11
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
    // A relative socket name is looked up in XDG_RUNTIME_DIR, so the two variables belong
    // together.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName());
    return environment;
}

QImage WestonCompositor::screenshot(QString *error) const
{
    const QString shooter = QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter"));
    if (shooter.isEmpty()) {
        *error = QStringLiteral("weston-screenshooter is not installed");
        return {};
    }
    // A fresh directory for each shot keeps earlier pictures out of the count below.
    QTemporaryDir directory;
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.setWorkingDirectory(directory.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    E2e::endWithParent(process);
    process.start(shooter, {});
    // The wait also fails when the program cannot be started.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        *error = QStringLiteral("weston-screenshooter failed: %1")
                     .arg(QString::fromLocal8Bit(process.readAll()));
        E2e::stopProcess(process);
        return {};
    }
    // It names the file after the time: the only PNG in its directory.
    const QStringList shots = QDir(directory.path()).entryList({QStringLiteral("*.png")});
    if (shots.size() != 1) {
        *error = QStringLiteral("weston-screenshooter left %1 pictures").arg(shots.size());
        return {};
    }
    return QImage(directory.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

QString WestonCompositor::log() const
{
    return E2e::readLog(m_files.filePath(QStringLiteral("weston.log")));
}

} // namespace Wayland
