#include "PrivateBus.h"

#include "ChildProcess.h"

#include <QFile>
#include <QStandardPaths>

namespace E2e {

namespace {

// A session bus that lets every client talk to every other and own any name; the desktop's
// service directories where asked for.
constexpr char configuration[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  %2
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

QString PrivateBus::socketPath() const
{
    return m_directory.filePath(QStringLiteral("bus"));
}

std::unique_ptr<PrivateBus> PrivateBus::start(
    const QProcessEnvironment &environment, Services services, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is not installed");
        return nullptr;
    }
    std::unique_ptr<PrivateBus> bus(new PrivateBus);
    bus->m_services = services;
    const QString configPath = bus->m_directory.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    const QByteArray content
        = QString::fromLatin1(configuration)
              .arg(bus->socketPath(),
                  services == Services::Desktop ? QStringLiteral("<standard_session_servicedirs/>")
                                                : QString())
              .toUtf8();
    if (!bus->m_directory.isValid() || !config.open(QIODevice::WriteOnly)
        || config.write(content) != content.size()) {
        *error = QStringLiteral("cannot write the bus configuration");
        return nullptr;
    }
    config.close();
    // The bus prints its address once it accepts connections.
    QProcess &process = bus->m_process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(bus->m_directory.filePath(QStringLiteral("dbus.log")));
    endWithParent(process);
    process.start(program,
        {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    QByteArray address;
    while (!address.contains('\n') && process.waitForReadyRead(10000))
        address += process.readAllStandardOutput();
    if (!address.contains('\n')) {
        *error = QStringLiteral("the D-Bus session bus did not start");
        return nullptr;
    }
    bus->m_address = QString::fromLocal8Bit(address.trimmed());
    return bus;
}

PrivateBus::~PrivateBus()
{
    stopProcess(m_process);
    // The services it started lose their parent and come to the harness; most end on their own
    // once the bus is gone.
    if (m_services == Services::Desktop && !leftProcesses(std::chrono::seconds(1)).isEmpty())
        endLeftProcesses();
}

} // namespace E2e
