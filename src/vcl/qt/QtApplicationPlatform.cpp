/*
 * Hands the core's loop, quit and error calls to Qt's static application functions, so a
 * QApplication must exist before they are used; the one platform object holds no state.
 */
#include "vcl/ApplicationPlatform.h"

#include <QApplication>
#include <QMessageBox>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// The application's platform on Qt: Qt's event loop and message box.
namespace Vcl {
namespace {

class QtApplicationPlatform final : public IApplicationPlatform {
public:
    int RunMessageLoop() override { return QCoreApplication::exec(); }
    void QuitMessageLoop(int exitCode) override { QCoreApplication::exit(exitCode); }
    void ShowErrorMessage(std::string_view message) override
    {
        // Without an active window the parent is null and the box stands alone.
        QMessageBox::critical(QApplication::activeWindow(),
            QGuiApplication::applicationDisplayName(),
            QString::fromUtf8(message.data(), qsizetype(message.size())));
    }
    int LauncherShowCommand() override
    {
#ifdef Q_OS_WIN
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        GetStartupInfoW(&startup);
        // Windows gives wShowWindow a meaning only when this flag is set; otherwise, and on other
        // systems, the default below is returned.
        if (startup.dwFlags & STARTF_USESHOWWINDOW)
            return startup.wShowWindow;
#endif
        constexpr int showDefault = 10;
        return showDefault;
    }
};

} // namespace

IApplicationPlatform &ApplicationPlatform()
{
    static QtApplicationPlatform platform;
    return platform;
}

} // namespace Vcl
