/*
 * Starts a private kwin on a virtual output and drives it for the tests over three channels. Input
 * goes as requests over a Wayland connection to kwin's socket, pictures come back through a pipe
 * handed over on D-Bus, and questions or orders about windows are small scripts whose printed
 * lines are read back from kwin's log. start() fills a data directory and sets the environment
 * before it launches kwin, and hands out the object once both the socket and the D-Bus name are
 * there. The window calls share runScript(), whose counter keeps the output of one call apart from
 * that of another.
 */
#include "KWinCompositor.h"

#include "ChildProcess.h"
#include "Wait.h"

#include "fake-input-client-protocol.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <wayland-client.h>

#include <cstring>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>

namespace Wayland {

using namespace std::chrono_literals;

namespace {

// kwin gets this name on its command line and socketPath() looks for it in the runtime directory,
// so start() would wait in vain if the two differed.
constexpr auto socketName = "project1-test";

// The fake-input protocol: kwin takes its requests as a real device's once the client has said
// who it is (which KWIN_WAYLAND_NO_PERMISSION_CHECKS lets anyone do).
class KWinInput : public InputDevices {
public:
    // Gives a device that can send input at once, or null with *error set. The first roundtrip
    // brings in the registry's globals, the second has kwin take in the authentication before the
    // first input request. An early return destroys the half-built object, so the destructor has
    // to cope with members that are still null.
    static std::unique_ptr<KWinInput> connect(const QString &socketPath, QString *error)
    {
        std::unique_ptr<KWinInput> input(new KWinInput);
        input->m_display = wl_display_connect(QFile::encodeName(socketPath).constData());
        if (!input->m_display) {
            *error = QStringLiteral("cannot connect to %1").arg(socketPath);
            return nullptr;
        }
        // libwayland keeps the pointer to the listener rather than a copy, so it is static and
        // outlives the registry.
        static const wl_registry_listener listener {
            [](void *data, wl_registry *registry, uint32_t name, const char *interface,
                uint32_t version) {
                auto *self = static_cast<KWinInput *>(data);
                // Binds version 4 even where kwin offers a later one, since that version brought
                // the keyboard requests used below. An older offer is passed over and leaves
                // m_fake null.
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0
                    && version >= 4)
                    self->m_fake = static_cast<org_kde_kwin_fake_input *>(
                        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
            },
            [](void *, wl_registry *, uint32_t) {}};
        input->m_registry = wl_display_get_registry(input->m_display);
        // Added before the roundtrip, because the globals are announced while that dispatches
        // events.
        wl_registry_add_listener(input->m_registry, &listener, input.get());
        wl_display_roundtrip(input->m_display);
        // By now the registry has named the globals it had, so a null pointer means the protocol
        // is missing or too old.
        if (!input->m_fake) {
            *error = QStringLiteral("kwin offers no org_kde_kwin_fake_input of version 4");
            return nullptr;
        }
        org_kde_kwin_fake_input_authenticate(input->m_fake, "Project1 tests", "end-to-end tests");
        wl_display_roundtrip(input->m_display);
        return input;
    }

    // The proxies go before the display they belong to. The roundtrip sends the destroy requests
    // out and waits until kwin has handled them, which a bare disconnect would not do.
    ~KWinInput() override
    {
        if (m_fake)
            org_kde_kwin_fake_input_destroy(m_fake);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display) {
            wl_display_roundtrip(m_display);
            wl_display_disconnect(m_display);
        }
    }

    void moveTo(QPoint position) override
    {
        // A position off the screen lands on the nearest edge pixel: x 1280 becomes 1279 and y -5
        // becomes 0. m_position keeps the clamped point, which is where the pointer really went.
        const QPoint clamped(qBound(0, position.x(), KWinCompositor::screenSize.width() - 1),
            qBound(0, position.y(), KWinCompositor::screenSize.height() - 1));
        // The protocol takes 24.8 fixed-point numbers, so pixel 100 travels as 25600.
        org_kde_kwin_fake_input_pointer_motion_absolute(
            m_fake, wl_fixed_from_int(clamped.x()), wl_fixed_from_int(clamped.y()));
        m_position = clamped;
        // Requests are merely queued until now. The roundtrip sends them and returns after kwin
        // has handled them, as InputDevices promises for its calls.
        wl_display_roundtrip(m_display);
    }
    void press(E2e::Button button) override { this->button(button, true); }
    void release(E2e::Button button) override { this->button(button, false); }
    void turn(E2e::Button wheel) override
    {
        // WheelUp scrolls vertically by -15 and WheelRight horizontally by +15. A button that is
        // no wheel sends nothing.
        const bool vertical = wheel == E2e::WheelUp || wheel == E2e::WheelDown;
        if (!vertical && wheel != E2e::WheelLeft && wheel != E2e::WheelRight)
            return;
        // One notch of a mouse wheel: 15 units.
        const int sign = wheel == E2e::WheelUp || wheel == E2e::WheelLeft ? -1 : 1;
        org_kde_kwin_fake_input_axis(m_fake,
            vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL,
            wl_fixed_from_int(15 * sign));
        wl_display_roundtrip(m_display);
    }
    void typeKey(uint32_t code) override { typeShortcut({code}); }
    void typeShortcut(std::initializer_list<uint32_t> codes) override
    {
        for (const uint32_t code : codes)
            org_kde_kwin_fake_input_keyboard_key(m_fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        // Released in reverse so that a modifier is down for as long as the key it modifies: Alt
        // and F4 go Alt down, F4 down, F4 up, Alt up.
        for (auto code = std::rbegin(codes); code != std::rend(codes); ++code)
            org_kde_kwin_fake_input_keyboard_key(m_fake, *code, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(m_display);
    }

private:
    KWinInput() = default;

    // Shared by press() and release(). The wheel's buttons have no code in the table and are
    // dropped here; they go through turn().
    void button(E2e::Button which, bool pressed)
    {
        static const QHash<E2e::Button, uint32_t> codes {{E2e::LeftButton, BTN_LEFT},
            {E2e::MiddleButton, BTN_MIDDLE}, {E2e::RightButton, BTN_RIGHT},
            {E2e::BackButton, BTN_SIDE}, {E2e::ForwardButton, BTN_EXTRA}};
        // Without this check value() would give 0 for an unlisted button, and that would be sent
        // as a button code.
        if (!codes.contains(which))
            return;
        org_kde_kwin_fake_input_button(m_fake, codes.value(which),
            pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_roundtrip(m_display);
    }

    // Filled in this order by connect() and released in the opposite one by the destructor.
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    org_kde_kwin_fake_input *m_fake = nullptr;
};

// Copies a directory recursively and stops at the first failure, leaving in place what it has
// copied so far. QFile::copy does not overwrite, so a file that already exists at the target makes
// the whole copy fail.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry :
        source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Reads x, y, width and height, in that order, from words a script printed. They are parsed as
// doubles because the geometry may have fractions, then rounded: "100 50.4 640 480" gives 640x480
// at (100, 50). Fewer than four words give a null rectangle, and a word that is no number counts
// as 0.
QRect rectFrom(const QStringList &fields)
{
    if (fields.size() < 4)
        return {};
    return QRectF(
        fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble())
        .toRect();
}

} // namespace

// Names the first program not found in PATH, or gives an empty string when both are there.
QString KWinCompositor::missingPrerequisite()
{
    for (const char *program : {"kwin_wayland", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    }
    return {};
}

// The steps depend on their order: the session provides the directories, the data directory has to
// be filled before kwin reads it, and kwin has to be up before anyone connects. A failure returns
// null with *error set and drops the session with the unfinished object.
std::unique_ptr<KWinCompositor> KWinCompositor::start(QString *error)
{
    std::unique_ptr<KWinCompositor> kwin(new KWinCompositor);
    kwin->m_session = PrivateSession::start(error);
    if (!kwin->m_session)
        return nullptr;
    PrivateSession &session = *kwin->m_session;
    // The installed binary carries a file capability, which a sandbox may refuse to run: a
    // plain copy needs none.
    const QString binary = QDir(session.baseDirectory()).filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), binary)
        || !QDir().mkpath(kwin->dataDirectory())) {
        *error = QStringLiteral("cannot copy kwin_wayland");
        return nullptr;
    }
    // kwin gives screenshots to the programs whose desktop entry asks for them.
    QFile entry(QDir(kwin->dataDirectory())
                    .filePath(QStringLiteral("applications/project1-tests.desktop")));
    // Exec names the running test binary, as that is the process which calls CaptureArea in
    // grab(). The mkpath also makes the applications directory that the program's own entry is
    // copied into below.
    if (!QDir().mkpath(QFileInfo(entry).path()) || !entry.open(QIODevice::WriteOnly)
        || entry.write("[Desktop Entry]\nType=Application\nName=Project1 tests\nExec="
               + QFile::encodeName(QCoreApplication::applicationFilePath())
               + "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n")
            < 0) {
        *error = QStringLiteral("cannot write the tests' desktop entry for kwin");
        return nullptr;
    }
    // Flushes the entry to disk before kwin is launched and looks for it.
    entry.close();
    // The program's entry and icons as a package installs them, read when kwin starts.
    const QString programEntry = QDir(kwin->dataDirectory())
                                     .filePath(QStringLiteral("applications/%1.desktop")
                                                   .arg(QLatin1String(WAYLAND_DESKTOP_FILE_NAME)));
    if (!QFile::copy(QStringLiteral(WAYLAND_DESKTOP_ENTRY_SOURCE), programEntry)
        || !copyTree(QStringLiteral(WAYLAND_ICON_THEME_SOURCE),
            QDir(kwin->dataDirectory()).filePath(QStringLiteral("icons/hicolor")))) {
        *error = QStringLiteral("cannot install the program's desktop entry and icons for kwin");
        return nullptr;
    }
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // Turns on the log category of kwin's scripting, since runScript() gets its answers from what
    // scripts print into the log.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kwin_scripting=true"));
    // Earlier directories win in XDG_DATA_DIRS, so the entries and icons put in place above are
    // found before any of the same name on the system.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
        kwin->dataDirectory() + QStringLiteral(":/usr/local/share:/usr/share"));
    QProcess &process = session.run(QStringLiteral("kwin"), binary,
        {QStringLiteral("--virtual"), QStringLiteral("--width"),
            QString::number(screenSize.width()), QStringLiteral("--height"),
            QString::number(screenSize.height()), QStringLiteral("--socket"),
            QLatin1String(socketName), QStringLiteral("--no-lockscreen")},
        environment);
    // Also true once kwin has exited, so a failed launch ends the wait at once instead of after 30
    // seconds; that is why the state is looked at again afterwards. Input needs the socket,
    // scripts and screenshots need the D-Bus name, and the two need not appear together.
    const auto ready = [&] {
        return process.state() == QProcess::NotRunning
            || (QFile::exists(kwin->socketPath())
                && session.bus()
                       .interface()
                       ->isServiceRegistered(QStringLiteral("org.kde.KWin"))
                       .value());
    };
    if (!E2e::waitUntil(ready, 30s, 20ms) || process.state() == QProcess::NotRunning) {
        *error = QStringLiteral("kwin did not start: %1").arg(kwin->log());
        return nullptr;
    }
    return kwin;
}

KWinCompositor::~KWinCompositor() = default;

QString KWinCompositor::socketPath() const
{
    return QDir(m_session->runtimeDirectory()).filePath(QLatin1String(socketName));
}

QString KWinCompositor::dataDirectory() const
{
    return QDir(m_session->baseDirectory()).filePath(QStringLiteral("share"));
}

// Writes the script to a file, has kwin load and start it, then polls the log until the script's
// closing "done" shows up. The result holds the lines the body said, without that "done". It is
// empty when the body said nothing or the file could not be written, and after five seconds
// without "done" it is whatever had come by then.
QStringList KWinCompositor::runScript(qint64 pid, const QString &body)
{
    // Each script prints behind a mark of its own, and its output is read from kwin's log.
    const QString mark = QStringLiteral("project1-%1").arg(++m_scripts);
    const QString path = QDir(m_session->baseDirectory()).filePath(mark + QStringLiteral(".js"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The body is filled in last, so a percent sign with a digit in it is not taken for a
    // placeholder. If several windows match, the last one listed is used. A body that throws never
    // reaches say("done"), and the call then waits out its full time.
    script.write(QStringLiteral("(function () {\n"
                                "function say(text) { print(\"%1 \" + text); }\n"
                                "var windows = workspace.clientList();\n"
                                "var window = null;\n"
                                "for (var i = 0; i < windows.length; ++i)\n"
                                "    if (windows[i].pid == %2 && windows[i].caption == \"Form1\")\n"
                                "        window = windows[i];\n"
                                "%3\n"
                                "say(\"done\");\n"
                                "})();\n")
                     .arg(mark)
                     .arg(pid)
                     .arg(body)
                     .toUtf8());
    script.close();
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
        QStringLiteral("org.kde.kwin.Scripting"), m_session->bus());
    scripting.call(QStringLiteral("loadScript"), path, mark);
    scripting.call(QStringLiteral("start"));
    QStringList printed;
    const QString logPath = QDir(m_session->baseDirectory()).filePath(QStringLiteral("kwin.log"));
    E2e::waitUntil(
        [&] {
            QFile log(logPath);
            if (!log.open(QIODevice::ReadOnly))
                return false;
            // Each poll reads the whole log again, so lines found by the previous poll would
            // otherwise be listed twice.
            printed.clear();
            // The space ends the number: without it the mark project1-1 would also match the lines
            // of project1-12.
            const QString prefix = mark + u' ';
            for (const QByteArray &line : log.readAll().split('\n')) {
                const QString text = QString::fromUtf8(line);
                // Searched for anywhere in the line, because logging may put text of its own ahead
                // of what the script printed.
                const qsizetype at = text.indexOf(prefix);
                if (at >= 0)
                    printed.append(text.mid(at + prefix.size()).trimmed());
            }
            // Printed after the body has run, so once it is there the body's lines are there too.
            return printed.contains(QLatin1String("done"));
        },
        5s, 5ms);
    scripting.call(QStringLiteral("unloadScript"), mark);
    QFile::remove(path);
    printed.removeAll(QStringLiteral("done"));
    return printed;
}

QRect KWinCompositor::windowRect(qint64 pid, QSize)
{
    // The buffer's geometry: the surface, without the title bar and borders kwin draws.
    const QStringList printed = runScript(pid,
        QStringLiteral("if (window) { var g = window.bufferGeometry;\n"
                       "say(g.x + \" \" + g.y + \" \" + g.width + \" \" + g.height); }"));
    // The first line said is the geometry. No line means that no window matched, and gives the
    // empty rectangle that stands for a window not shown.
    return printed.isEmpty() ? QRect() : rectFrom(printed.first().split(u' '));
}

// Joining the icon to a string in say() turns it into text. An empty result means that no window
// answered, which is different from the "QIcon(null)" of a window without an icon.
QString KWinCompositor::icon(qint64 pid)
{
    const QStringList printed = runScript(pid, QStringLiteral("if (window) say(window.icon);"));
    return printed.isEmpty() ? QString() : printed.first();
}

// The D-Bus reply describes the picture's layout, while its pixels come through the pipe.
QImage KWinCompositor::grab(const QRect &rect, QString *error)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    QDBusInterface screenshot(QStringLiteral("org.kde.KWin"),
        QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
        m_session->bus());
    // D-Bus matches methods by argument type, hence the unsigned width and height.
    // QDBusUnixFileDescriptor duplicates the descriptor, so the write end is still ours to close
    // afterwards; left open, it would keep the read end from ever seeing the end of the data.
    const QDBusReply<QVariantMap> reply = screenshot.call(QStringLiteral("CaptureArea"), rect.x(),
        rect.y(), uint(rect.width()), uint(rect.height()),
        QVariantMap {
            {QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}},
        QVariant::fromValue(QDBusUnixFileDescriptor(pipeEnds[1])));
    ::close(pipeEnds[1]);
    if (!reply.isValid()) {
        ::close(pipeEnds[0]);
        if (error)
            *error = QStringLiteral("kwin took no screenshot: %1").arg(reply.error().message());
        return {};
    }
    const QVariantMap info = reply.value();
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    const int stride = info.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(info.value(QStringLiteral("format")).toInt());
    QByteArray data;
    // Widened before multiplying. A full screen with a stride of 5120 bytes makes 5120 * 1024 =
    // 5242880 bytes.
    const qsizetype expected = qsizetype(stride) * height;
    char buffer[65536];
    pollfd readable {pipeEnds[0], POLLIN, 0};
    // A pipe hands the picture over in pieces. The loop ends with enough bytes, at the end of the
    // data, on an error, or after five seconds in which nothing came; that limit is for one wait,
    // not for the whole picture.
    while (data.size() < expected && poll(&readable, 1, 5000) > 0) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    ::close(pipeEnds[0]);
    // A field missing from the reply reads as 0 and is caught here as well.
    if (width <= 0 || height <= 0 || data.size() < expected) {
        if (error)
            *error = QStringLiteral("kwin's screenshot came short");
        return {};
    }
    return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, stride, format)
        .convertToFormat(QImage::Format_RGB32);
}

// On failure the end of kwin's log is added to the message, at most its last 3000 bytes. Unlike in
// grab(), error must not be null.
std::unique_ptr<InputDevices> KWinCompositor::connectInput(QString *error)
{
    std::unique_ptr<InputDevices> input = KWinInput::connect(socketPath(), error);
    if (!input) {
        QFile log(QDir(m_session->baseDirectory()).filePath(QStringLiteral("kwin.log")));
        if (log.open(QIODevice::ReadOnly) && log.size() > 3000)
            log.seek(log.size() - 3000);
        *error += QStringLiteral(" (kwin's log ends: %1)").arg(QString::fromUtf8(log.readAll()));
    }
    return input;
}

// Adds what the decorations take to the size asked for: with a 640x480 buffer in a 642x510 frame,
// 800x600 sets a frame of 802x630. The top left corner stays put. True means that kwin has such a
// request, not that the window already has its new size.
bool KWinCompositor::resizeWindow(qint64 pid, QSize size)
{
    // The frame holds kwin's title bar and borders around the buffer.
    runScript(pid,
        QStringLiteral("if (window) { var f = window.frameGeometry, b = window.bufferGeometry;\n"
                       "window.frameGeometry = {x: f.x, y: f.y, width: %1 + f.width - b.width,"
                       " height: %2 + f.height - b.height}; }")
            .arg(size.width())
            .arg(size.height()));
    return true;
}

void KWinCompositor::focus(qint64 pid)
{
    runScript(pid, QStringLiteral("if (window) workspace.activeClient = window;"));
}

void KWinCompositor::close(qint64 pid)
{
    runScript(pid, QStringLiteral("if (window) window.closeWindow();"));
}

QString KWinCompositor::log() const
{
    return m_session->log(QStringLiteral("kwin"));
}

} // namespace Wayland
