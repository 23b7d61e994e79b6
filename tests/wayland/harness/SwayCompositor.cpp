/*
 * Runs sway as a child process on a private runtime directory and drives it from outside through
 * two sockets it creates there. Window lookups and commands go through swaymsg on the IPC socket,
 * while pictures come from grim, run as an ordinary Wayland client. Pointer and keyboard input
 * uses a separate connection to the Wayland socket. start() returns an object only after both
 * sockets have appeared, and the other operations depend on the paths it found.
 */
#include "SwayCompositor.h"

#include "ChildProcess.h"
#include "VirtualInput.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wayland {

using namespace std::chrono_literals;

namespace {

// start() waits for exactly this name. The runtime directory is new for each compositor, so no
// leftover socket can occupy it.
constexpr auto socketName = "wayland-1";

// sway refuses to run as root: under root it runs as nobody, with a runtime directory that
// nobody owns inside a directory everyone may pass through but not list.
struct Identity {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Decides who sway will run as before anything is created. Any other user than root keeps its own
// ids and needs neither the nobody account nor setpriv; for root, a lack of either ends the start
// with its own message.
std::optional<Identity> compositorIdentity(QString *error)
{
    if (geteuid() != 0)
        return Identity {false, geteuid(), getegid()};
    const passwd *nobody = getpwnam("nobody");
    const group *nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup) {
        *error = QStringLiteral("running as root, and there is no user nobody to run sway as");
        return std::nullopt;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        *error = QStringLiteral("running as root, and setpriv is missing to run sway as nobody");
        return std::nullopt;
    }
    return Identity {true, nobody->pw_uid, nogroup->gr_gid};
}

QByteArray configuration(Decorations decorations)
{
    QByteArray config
        = "xwayland disable\n"
          "output HEADLESS-1 resolution 1024x768 position 0 0 bg #204060 solid_color\n"
          "default_floating_border none\n"
          "focus_follows_mouse no\n"
          "seat seat0 hide_cursor 0\n";
    const QByteArray border = decorations == Decorations::ServerSide ? "none" : "csd";
    // The rule catches the window by its title as it appears. With windowPlace at (100, 100) it
    // ends in "move position 100 100", the point isPlaced() compares against.
    config += "for_window [title=\"Form1\"] floating enable, border " + border + ", move position "
        + QByteArray::number(SwayCompositor::windowPlace.x()) + ' '
        + QByteArray::number(SwayCompositor::windowPlace.y()) + '\n';
    return config;
}

// The node of the compositor's tree that shows the process's window, if any.
std::optional<QJsonObject> windowNode(const QJsonObject &node, qint64 pid)
{
    // Both must match: the process may have other windows with the same pid. Nodes without a pid
    // read as 0, which no client process has.
    if (node.value(QLatin1String("pid")).toInteger() == pid
        && node.value(QLatin1String("name")).toString() == QLatin1String("Form1"))
        return node;
    // A floating window hangs in "floating_nodes", not in "nodes", and the window rule floats this
    // one, so both lists are searched, depth first.
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (std::optional<QJsonObject> found = windowNode(child.toObject(), pid))
                return found;
        }
    }
    return std::nullopt;
}

QRect rectOf(const QJsonObject &rect)
{
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
        rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

} // namespace

QString SwayCompositor::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("sway"));
}

// Needs a non-null error, which is filled on failure. Leaving early destroys the object and with
// it the temporary directory and any process already launched.
std::unique_ptr<SwayCompositor> SwayCompositor::start(Decorations decorations, QString *error)
{
    const std::optional<Identity> identity = compositorIdentity(error);
    if (!identity)
        return nullptr;
    std::unique_ptr<SwayCompositor> sway(new SwayCompositor);
    sway->m_decorations = decorations;
    const QDir base(sway->m_base.path());
    sway->m_runtimeDirectory = base.filePath(QStringLiteral("runtime"));
    const QString configPath = base.filePath(QStringLiteral("config"));
    QFile config(configPath);
    if (!sway->m_base.isValid() || !QDir().mkdir(sway->m_runtimeDirectory)
        || !config.open(QIODevice::WriteOnly) || config.write(configuration(decorations)) < 0) {
        *error = QStringLiteral("cannot make sway's directories");
        return nullptr;
    }
    config.close();
    const QByteArray runtime = QFile::encodeName(sway->m_runtimeDirectory);
    // Under root these steps let nobody in: 0711 lets it pass through the base directory, 0644
    // lets it read the configuration, and the chown gives it the runtime directory, which 0700
    // then closes to other ordinary users. For a normal user the chown names the ids it already
    // has.
    if (chmod(QFile::encodeName(base.path()).constData(), 0711) != 0
        || chmod(QFile::encodeName(configPath).constData(), 0644) != 0
        || chown(runtime.constData(), identity->uid, identity->gid) != 0
        || chmod(runtime.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot hand sway's runtime directory over to it");
        return nullptr;
    }

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), sway->m_runtimeDirectory);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sway->m_runtimeDirectory);
    // wlroots reads these: outputs without hardware, rendering in software, and no failure when
    // libinput finds no devices.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    sway->m_process.setProcessEnvironment(environment);
    const QString logPath = base.filePath(QStringLiteral("sway.log"));
    sway->m_process.setStandardOutputFile(logPath);
    sway->m_process.setStandardErrorFile(logPath, QIODevice::Append);
    E2e::endWithParent(sway->m_process);
    QStringList arguments {program(), QStringLiteral("-c"), configPath};
    // The sway command line becomes the tail of setpriv's. Linux clears a parent-death signal when
    // a process changes its user, so setpriv is told to set one itself after the switch.
    if (identity->switchUser)
        arguments = QStringList {QStringLiteral("--reuid=%1").arg(identity->uid),
                        QStringLiteral("--regid=%1").arg(identity->gid),
                        QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM")}
            + arguments;
    // start() takes the list by reference, so takeFirst() has removed the program from it before
    // it is read: without setpriv, sway is launched with just "-c" and the configuration path.
    sway->m_process.start(
        identity->switchUser ? QStringLiteral("setpriv") : arguments.takeFirst(), arguments);

    // sway names its sockets itself; the IPC one carries its process id.
    sway->m_socketPath = QDir(sway->m_runtimeDirectory).filePath(QLatin1String(socketName));
    // Also records the IPC path as a side effect. QDir::System is needed for the listing to
    // include sockets, which are not regular files. An exit of sway ends the wait at once, so the
    // state is checked again below.
    const auto ready = [&] {
        const QStringList ipc = QDir(sway->m_runtimeDirectory)
                                    .entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!ipc.isEmpty())
            sway->m_ipcPath = QDir(sway->m_runtimeDirectory).filePath(ipc.first());
        return sway->m_process.state() == QProcess::NotRunning
            || (QFile::exists(sway->m_socketPath) && !sway->m_ipcPath.isEmpty());
    };
    if (!E2e::waitUntil(ready, 15s) || sway->m_process.state() == QProcess::NotRunning
        || sway->m_ipcPath.isEmpty()) {
        *error = QStringLiteral("sway did not start: %1").arg(sway->log());
        return nullptr;
    }
    return sway;
}

SwayCompositor::~SwayCompositor()
{
    E2e::stopProcess(m_process);
}

QProcessEnvironment SwayCompositor::clientEnvironment(const QString &runtimeDirectory) const
{
    return Compositor::clientEnvironment(runtimeDirectory);
}

// sway knows the geometry, so the surface size is not used. A missing window, or a reply that is
// no JSON, gives an empty rectangle.
QRect SwayCompositor::windowRect(qint64 pid, QSize)
{
    const QJsonObject tree = QJsonDocument::fromJson(message(QStringLiteral("get_tree"))).object();
    const std::optional<QJsonObject> node = windowNode(tree, pid);
    if (!node)
        return {};
    // The node's rect holds the window and whatever the compositor draws around it.
    const QRect outer = rectOf(node->value(QLatin1String("rect")).toObject());
    const QRect inner = rectOf(node->value(QLatin1String("window_rect")).toObject());
    // window_rect is relative to rect: with rect at (98, 98) and window_rect at (2, 2), the
    // surface starts at (100, 100).
    return inner.translated(outer.topLeft());
}

std::unique_ptr<InputDevices> SwayCompositor::connectInput(QString *error)
{
    return VirtualInput::connect(m_socketPath, screenSize, error);
}

// True does not mean the new size is in effect: sway's reply is not examined, and the client still
// has to draw at that size. windowRect() shows what sway has.
bool SwayCompositor::resizeWindow(qint64 pid, QSize size)
{
    message(QStringLiteral("command"),
        QStringLiteral("[pid=%1] resize set width %2 px height %3 px")
            .arg(pid)
            .arg(size.width())
            .arg(size.height()));
    return true;
}

void SwayCompositor::focus(qint64 pid)
{
    message(QStringLiteral("command"), QStringLiteral("[pid=%1] focus").arg(pid));
}

// sway's kill asks the window to close; it sends the process no signal, so the program can still
// react as it would to its user.
void SwayCompositor::close(qint64 pid)
{
    message(QStringLiteral("command"), QStringLiteral("[pid=%1] kill").arg(pid));
}

// A 300 x 200 area at (100, 100) becomes "100,100 300x200" for grim, which writes the picture to
// its standard output. Failure gives a null image, and error may be null here.
QImage SwayCompositor::grab(const QRect &rect, QString *error)
{
    QProcess grim;
    grim.setProcessEnvironment(clientEnvironment(m_base.path()));
    E2e::endWithParent(grim);
    const QString geometry = QStringLiteral("%1,%2 %3x%4")
                                 .arg(rect.x())
                                 .arg(rect.y())
                                 .arg(rect.width())
                                 .arg(rect.height());
    grim.start(QStringLiteral("grim"),
        {QStringLiteral("-g"), geometry, QStringLiteral("-t"), QStringLiteral("ppm"),
            QStringLiteral("-")});
    if (!grim.waitForFinished(10000) || grim.exitStatus() != QProcess::NormalExit
        || grim.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("grim failed: %1")
                         .arg(QString::fromLocal8Bit(grim.readAllStandardError()));
        E2e::stopProcess(grim);
        return {};
    }
    return QImage::fromData(grim.readAllStandardOutput(), "PPM")
        .convertToFormat(QImage::Format_RGB32);
}

// Needs the IPC path found by start(). The payload is one argument and passes through no shell, so
// its brackets and spaces need no quoting. An empty reply comes back after a time-out of 10
// seconds or when swaymsg cannot be started.
QByteArray SwayCompositor::message(const QString &type, const QString &payload) const
{
    QProcess swaymsg;
    swaymsg.setProcessEnvironment(clientEnvironment(m_base.path()));
    E2e::endWithParent(swaymsg);
    QStringList arguments {
        QStringLiteral("-s"), m_ipcPath, QStringLiteral("-r"), QStringLiteral("-t"), type};
    if (!payload.isEmpty())
        arguments << payload;
    swaymsg.start(QStringLiteral("swaymsg"), arguments);
    if (!swaymsg.waitForFinished(10000)) {
        E2e::stopProcess(swaymsg);
        return {};
    }
    return swaymsg.readAllStandardOutput();
}

QString SwayCompositor::log() const
{
    return E2e::readLog(QDir(m_base.path()).filePath(QStringLiteral("sway.log")));
}

} // namespace Wayland
