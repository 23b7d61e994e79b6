#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace E2e {

struct XvfbOptions {
    int dotsPerInch = 96;
};

// A private Xvfb on a display number of its own choosing, 1024 x 768 at 24 bits, stopped with
// its owner.
class XvfbServer {
public:
    static std::unique_ptr<XvfbServer> start(const XvfbOptions &options, QString *error);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // ":N"
    QString displayName() const { return m_displayName; }

private:
    XvfbServer() = default;

    QTemporaryDir m_logDirectory;
    QProcess m_process;
    QString m_displayName;
};

} // namespace E2e
