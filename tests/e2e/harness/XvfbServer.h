#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace E2e {

struct XvfbOptions {
    int dotsPerInch = 96;
    QSize screenSize {1024, 768};
};

// A private Xvfb on a display number of its own choosing, at 24 bits, stopped with its owner.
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
