#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Wayland {

// What a desktop's compositor runs in: a home and a runtime directory (0700) of its own and a
// session bus no one else uses, through which the test reaches the compositor's D-Bus APIs. The
// bus and every helper started here stop with their owner.
class PrivateSession {
public:
    static std::unique_ptr<PrivateSession> start(QString *error);
    ~PrivateSession();
    PrivateSession(const PrivateSession &) = delete;
    PrivateSession &operator=(const PrivateSession &) = delete;

    QString baseDirectory() const { return m_base.path(); }
    QString runtimeDirectory() const { return m_runtimeDirectory; }
    QString busAddress() const;
    // PATH, HOME, XDG_RUNTIME_DIR and the bus, nothing else from the test's environment.
    QProcessEnvironment environment() const;
    QDBusConnection bus() const;
    // Starts a helper in the session, its output in <name>.log, or its standard output left to
    // be read; it runs until the session ends.
    enum class Output { Log, Read };
    QProcess &run(const QString &name, const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment, Output output = Output::Log);
    bool waitForService(const QString &service, std::chrono::milliseconds timeout) const;
    QString log(const QString &name) const;

private:
    PrivateSession() = default;

    QTemporaryDir m_base;
    QString m_runtimeDirectory;
    QString m_connectionName;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace Wayland
