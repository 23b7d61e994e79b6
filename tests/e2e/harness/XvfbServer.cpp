#include "XvfbServer.h"

#include "ChildProcess.h"

#include <QStandardPaths>

namespace E2e {

std::unique_ptr<XvfbServer> XvfbServer::start(const XvfbOptions &options, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return nullptr;
    }
    std::unique_ptr<XvfbServer> server(new XvfbServer);
    // -displayfd 1: Xvfb picks a free display number and writes it to its standard output once
    // it accepts connections, which is both the number and the signal that it is ready.
    server->m_process.setProgram(program);
    server->m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
        QStringLiteral("-screen"), QStringLiteral("0"),
        QStringLiteral("%1x%2x24").arg(options.screenSize.width()).arg(options.screenSize.height()),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
        QStringLiteral("-dpi"), QString::number(options.dotsPerInch)});
    // Xvfb's chatter goes to a file: an unread pipe could fill up and stall the server.
    const QString logPath = server->m_logDirectory.filePath(QStringLiteral("Xvfb.log"));
    server->m_process.setStandardErrorFile(logPath);
    endWithParent(server->m_process);
    server->m_process.start();
    if (!server->m_process.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: %1").arg(server->m_process.errorString());
        return nullptr;
    }
    QByteArray output;
    while (!output.contains('\n') && server->m_process.waitForReadyRead(10000))
        output += server->m_process.readAllStandardOutput();
    bool numeric = false;
    const int number = output.trimmed().toInt(&numeric);
    if (!output.contains('\n') || !numeric) {
        *error = QStringLiteral("Xvfb gave no display number: %1").arg(readLog(logPath));
        return nullptr;
    }
    server->m_displayName = QStringLiteral(":%1").arg(number);
    return server;
}

XvfbServer::~XvfbServer()
{
    stopProcess(m_process);
}

} // namespace E2e
