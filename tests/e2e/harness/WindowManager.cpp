#include "WindowManager.h"

#include "ChildProcess.h"
#include "Wait.h"
#include "XDisplay.h"

#include <QFile>
#include <QStandardPaths>

namespace E2e {

namespace {

// One desktop, no screen margins, no animation.
constexpr char config[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
)";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

std::unique_ptr<WindowManager> WindowManager::start(
    const QString &displayName, XDisplay &display, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        *error = QStringLiteral("openbox is not installed");
        return nullptr;
    }
    std::unique_ptr<WindowManager> manager(new WindowManager);
    const QString configPath = manager->m_home.filePath(QStringLiteral("rc.xml"));
    if (!manager->m_home.isValid() || !writeFile(configPath, config)) {
        *error = QStringLiteral("cannot write the openbox configuration");
        return nullptr;
    }
    // Its own home, so that it reads and writes nothing of the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("HOME"), manager->m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), manager->m_home.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), manager->m_home.path());
    manager->m_process.setProcessEnvironment(environment);
    const QString logPath = manager->m_home.filePath(QStringLiteral("openbox.log"));
    manager->m_process.setStandardOutputFile(logPath);
    manager->m_process.setStandardErrorFile(logPath, QIODevice::Append);
    endWithParent(manager->m_process);
    manager->m_process.start(
        program, {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), configPath});
    if (!manager->m_process.waitForStarted(10000) || !display.probeWindowManager(10s)) {
        *error = QStringLiteral("openbox did not start: %1").arg(readLog(logPath));
        return nullptr;
    }
    return manager;
}

WindowManager::~WindowManager()
{
    stopProcess(m_process);
}

} // namespace E2e
