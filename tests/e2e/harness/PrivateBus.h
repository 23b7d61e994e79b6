#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace E2e {

// A D-Bus session bus of the harness's own, listening in a directory of its own.
class PrivateBus {
public:
    enum class Services {
        // None is started: the bus carries what its clients offer.
        None,
        // The desktop's services are started on demand, as on a desktop's bus (the accessibility
        // bus, dconf, xfconfd); whichever are left when the bus stops are ended with it.
        Desktop,
    };
    static std::unique_ptr<PrivateBus> start(
        const QProcessEnvironment &environment, Services services, QString *error);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // For DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    // The bus's socket, unix:path=<socketPath>, alone in its directory but for the bus's own
    // files: it serves as a runtime directory (XDG_RUNTIME_DIR) whose bus is this one.
    QString socketPath() const;
    QString directory() const { return m_directory.path(); }

private:
    PrivateBus() = default;

    QTemporaryDir m_directory;
    Services m_services = Services::None;
    QProcess m_process;
    QString m_address;
};

} // namespace E2e
