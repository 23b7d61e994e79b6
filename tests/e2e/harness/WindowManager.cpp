#include "WindowManager.h"

#include "ChildProcess.h"
#include "Wait.h"
#include "XDisplay.h"

#include <QFile>
#include <QStandardPaths>

namespace E2e {

namespace {

// One desktop, no screen margins, no animation, no mouse bindings: a test's clicks outside the
// program's window open none of the manager's menus and move or close no window, and clicks on it
// reach the program without a passive grab that holds the pointer until the manager replays them.
// Where a test drags the title bar, as a user moves a window, that one binding is added.
constexpr char openboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <mouse>%titlebar</mouse>
</openbox_config>
)";

// No task bar: it would take room from the small screens.
constexpr char iceWMConfig[] = R"(ShowTaskBar=0
WorkspaceNames=" 1 "
)";

// Windows placed without asking the user where; the one font Xvfb is sure to have.
constexpr char twmConfig[] = R"(RandomPlacement
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
)";

struct ManagerEntry {
    WindowManagerKind kind;
    const char *name;
    const char *program;
    // The configuration file, relative to the manager's own home, and its content; none if empty.
    const char *configFile;
    const char *config;
    // Arguments; "%config" stands for the configuration file's path.
    QStringList arguments;
    bool wantsBus;
};

const QList<ManagerEntry> &managers()
{
    static const QList<ManagerEntry> table {
        {WindowManagerKind::Openbox, "openbox", "openbox", "rc.xml", openboxConfig,
            {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                QStringLiteral("%config")},
            false},
        {WindowManagerKind::Xfwm4, "xfwm4", "xfwm4", "", "", {QStringLiteral("--compositor=off")},
            true},
        {WindowManagerKind::IceWM, "icewm", "icewm", "preferences", iceWMConfig,
            {QStringLiteral("--config"), QStringLiteral("%config")}, false},
        {WindowManagerKind::Metacity, "metacity", "metacity", "", "",
            {QStringLiteral("--sm-disable"), QStringLiteral("--no-composite")}, true},
        {WindowManagerKind::Twm, "twm", "twm", "twmrc", twmConfig,
            {QStringLiteral("-f"), QStringLiteral("%config")}, false},
    };
    return table;
}

const ManagerEntry &entry(WindowManagerKind kind)
{
    for (const ManagerEntry &manager : managers()) {
        if (manager.kind == kind)
            return manager;
    }
    Q_UNREACHABLE();
}

constexpr char openboxTitleBarMove[] = R"(
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  )";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

QString WindowManager::name(WindowManagerKind kind)
{
    return QString::fromLatin1(entry(kind).name);
}

bool WindowManager::startBus(QProcessEnvironment &environment, QString *error)
{
    m_bus = PrivateBus::start(environment, PrivateBus::Services::Desktop, error);
    if (!m_bus)
        return false;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    return true;
}

std::unique_ptr<WindowManager> WindowManager::start(WindowManagerKind kind,
    const QString &displayName, XDisplay &display, QString *error, bool titleBarMoves)
{
    const ManagerEntry &manager = entry(kind);
    const QString name = QString::fromLatin1(manager.name);
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(manager.program));
    if (program.isEmpty()) {
        *error = QStringLiteral("%1 is not installed").arg(name);
        return nullptr;
    }
    std::unique_ptr<WindowManager> result(new WindowManager);
    QTemporaryDir &home = result->m_home;
    const QString configPath = home.filePath(QString::fromLatin1(manager.configFile));
    QByteArray config(manager.config);
    config.replace("%titlebar",
        kind == WindowManagerKind::Openbox && titleBarMoves ? QByteArray(openboxTitleBarMove)
                                                            : QByteArray());
    if (!home.isValid() || (*manager.configFile && !writeFile(configPath, config))) {
        *error = QStringLiteral("cannot write the %1 configuration").arg(name);
        return nullptr;
    }
    // Its own home, so that it reads and writes nothing of the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (manager.wantsBus && !result->startBus(environment, error))
        return nullptr;
    QStringList arguments = manager.arguments;
    arguments.replaceInStrings(QStringLiteral("%config"), configPath);
    QProcess &process = result->m_process;
    process.setProcessEnvironment(environment);
    const QString logPath = home.filePath(name + QStringLiteral(".log"));
    process.setStandardOutputFile(logPath);
    process.setStandardErrorFile(logPath, QIODevice::Append);
    endWithParent(process);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !display.probeWindowManager(10s)) {
        *error = QStringLiteral("%1 did not start: %2").arg(name, readLog(logPath));
        return nullptr;
    }
    return result;
}

WindowManager::~WindowManager()
{
    stopProcess(m_process);
    m_bus.reset();
}

} // namespace E2e
