#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace E2e {

class XDisplay;

// Openbox with a minimal configuration, for the cases that need window frames; stopped with its
// owner.
class WindowManager {
public:
    // Returns once the manager frames new windows.
    static std::unique_ptr<WindowManager> start(
        const QString &displayName, XDisplay &display, QString *error);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    WindowManager() = default;

    QTemporaryDir m_home;
    QProcess m_process;
};

} // namespace E2e
