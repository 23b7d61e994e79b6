/*
 * Runs a private headless mutter with PipeWire beside it, and drives it through a RemoteDesktop
 * session for input and a linked screen cast for pictures. A GStreamer pipeline writes the cast's
 * raw frames to its standard output, from which readFrames() keeps the newest. The window is found
 * by comparing that frame with the first one, taken while the desktop was empty, so start() has to
 * finish before a client shows anything. Input objects handed out later are handles on the one
 * session opened at the start.
 */
#include "MutterCompositor.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <iterator>
#include <optional>

#include <linux/input-event-codes.h>
#include <wayland-client-protocol.h>

namespace Wayland {

using namespace std::chrono_literals;

namespace {

constexpr auto socketName = "project1-test";
// Each name serves as the D-Bus service, as the manager's interface and as the stem of the
// interfaces ending in .Session and .Stream.
const QString remoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString screenCast = QStringLiteral("org.gnome.Mutter.ScreenCast");

// The compositor's RemoteDesktop session: its device events reach the seat as a mouse's and a
// keyboard's would. It is linked to the screen cast, whose stream gives the pointer's absolute
// positions their frame, so every move lands where it is sent. The session lasts as long as the
// compositor: whoever ends a session of input lets go of what it holds.
class MutterInput : public InputDevices {
public:
    // Takes the object paths of a session and a stream that are already running, so making or
    // destroying this object neither starts nor ends them. position() is (0, 0) in a new object
    // until its first moveTo(), wherever the pointer is.
    MutterInput(const QDBusConnection &bus, const QString &session, const QString &stream)
        : m_session(remoteDesktop, session, remoteDesktop + QStringLiteral(".Session"), bus)
        , m_stream(stream)
    {
    }

    void moveTo(QPoint position) override
    {
        // Kept on the screen as in the kwin harness: y 1024 becomes 1023, and position() reports
        // the clamped point.
        const QPoint clamped(qBound(0, position.x(), MutterCompositor::screenSize.width() - 1),
            qBound(0, position.y(), MutterCompositor::screenSize.height() - 1));
        // call() blocks until mutter has replied, so the move has been taken in when this returns.
        // The other notifications here work the same way.
        m_session.call(QStringLiteral("NotifyPointerMotionAbsolute"), m_stream, double(clamped.x()),
            double(clamped.y()));
        m_position = clamped;
    }
    void press(E2e::Button button) override { this->button(button, true); }
    void release(E2e::Button button) override { this->button(button, false); }
    void turn(E2e::Button wheel) override
    {
        const bool vertical = wheel == E2e::WheelUp || wheel == E2e::WheelDown;
        // A notch is one discrete step, negative for up and left. A button that is no wheel gets a
        // sign here too, but the check below returns before it is used.
        const int steps = wheel == E2e::WheelUp || wheel == E2e::WheelLeft ? -1 : 1;
        if (!vertical && wheel != E2e::WheelLeft && wheel != E2e::WheelRight)
            return;
        // D-Bus matches the method by argument type: the axis has to be unsigned and the steps
        // signed.
        m_session.call(QStringLiteral("NotifyPointerAxisDiscrete"),
            uint(vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL),
            steps);
    }
    void typeKey(uint32_t code) override { typeShortcut({code}); }
    void typeShortcut(std::initializer_list<uint32_t> codes) override
    {
        for (const uint32_t code : codes)
            m_session.call(QStringLiteral("NotifyKeyboardKeycode"), uint(code), true);
        // Let go in reverse, so that the modifiers pressed first are held until the last key is
        // up.
        for (auto code = std::rbegin(codes); code != std::rend(codes); ++code)
            m_session.call(QStringLiteral("NotifyKeyboardKeycode"), uint(*code), false);
    }

private:
    void button(E2e::Button which, bool pressed)
    {
        // The wheel's buttons are missing from the table, so press() and release() do nothing for
        // them.
        static const QHash<E2e::Button, int> codes {{E2e::LeftButton, BTN_LEFT},
            {E2e::MiddleButton, BTN_MIDDLE}, {E2e::RightButton, BTN_RIGHT},
            {E2e::BackButton, BTN_SIDE}, {E2e::ForwardButton, BTN_EXTRA}};
        if (codes.contains(which))
            m_session.call(QStringLiteral("NotifyPointerButton"), codes.value(which), pressed);
    }

    QDBusInterface m_session;
    QString m_stream;
};

// Hears which PipeWire node carries the stream.
class StreamNode : public QObject {
    Q_OBJECT

public:
    // Empty until the signal has come, so that any node number, 0 included, differs from none.
    std::optional<uint> id;

public slots:
    // Connected by its text, SLOT(added(uint)): a changed name or argument type would still
    // compile, and the signal would then never arrive.
    void added(uint node) { id = node; }
};

} // namespace

// Besides the compositor and the bus, the pictures need PipeWire, its session manager WirePlumber
// and gst-launch-1.0. The first one not found in PATH is named; an empty string means that all are
// there.
QString MutterCompositor::missingPrerequisite()
{
    for (const char *program :
        {"mutter", "dbus-daemon", "pipewire", "wireplumber", "gst-launch-1.0"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    }
    return {};
}

// Returns null with *error set when a step fails. The object is handed out after the first picture
// of the empty desktop is in, and with X11::With also after Xwayland's display is known.
std::unique_ptr<MutterCompositor> MutterCompositor::start(QString *error, X11 x11)
{
    std::unique_ptr<MutterCompositor> mutter(new MutterCompositor);
    mutter->m_session = PrivateSession::start(error);
    if (!mutter->m_session)
        return nullptr;
    PrivateSession &session = *mutter->m_session;
    const QProcessEnvironment environment = session.environment();
    // PipeWire and its session manager are launched ahead of mutter, whose screen cast streams
    // through them.
    session.run(QStringLiteral("pipewire"), QStringLiteral("pipewire"), {}, environment);
    session.run(QStringLiteral("wireplumber"), QStringLiteral("wireplumber"), {}, environment);
    QStringList arguments {QStringLiteral("--wayland"), QStringLiteral("--headless"),
        QStringLiteral("--virtual-monitor"),
        QStringLiteral("%1x%2").arg(screenSize.width()).arg(screenSize.height()),
        QStringLiteral("--wayland-display"), QLatin1String(socketName)};
    if (x11 == X11::Without)
        arguments << QStringLiteral("--no-x11");
    QProcess &process
        = session.run(QStringLiteral("mutter"), QStringLiteral("mutter"), arguments, environment);
    // An exited mutter counts as ready to end the wait early, and the state is then checked again.
    // Both services have to be registered because the next step calls them straight away.
    const auto ready = [&] {
        return process.state() == QProcess::NotRunning
            || (QFile::exists(mutter->socketPath())
                && session.bus().interface()->isServiceRegistered(screenCast).value()
                && session.bus().interface()->isServiceRegistered(remoteDesktop).value());
    };
    if (!E2e::waitUntil(ready, 15s, 20ms) || process.state() == QProcess::NotRunning) {
        *error = QStringLiteral("mutter did not start: %1").arg(mutter->log());
        return nullptr;
    }
    // Done before the caller can start a client, since the picture kept as the background must
    // show no window.
    if (!mutter->startInputAndScreenCast(error))
        return nullptr;
    // The display's number is known from mutter's log alone, so the wait is for that line to
    // appear.
    if (x11 == X11::With && !E2e::waitUntil([&] { return !mutter->x11Display().isEmpty(); }, 15s)) {
        *error = QStringLiteral("mutter started no Xwayland: %1").arg(mutter->log());
        return nullptr;
    }
    return mutter;
}

MutterCompositor::~MutterCompositor() = default;

// Opens the input session, links a cast to it, starts the two together and waits for the stream's
// node, then for its first picture. A step that fails returns false with *error set, and start()
// then drops the whole object.
bool MutterCompositor::startInputAndScreenCast(QString *error)
{
    QDBusConnection bus = m_session->bus();
    // The input's session first: the cast joins it, and starts with it.
    QDBusInterface inputManager(
        remoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), remoteDesktop, bus);
    const QDBusReply<QDBusObjectPath> input = inputManager.call(QStringLiteral("CreateSession"));
    if (!input.isValid()) {
        *error = QStringLiteral("no RemoteDesktop session: %1").arg(input.error().message());
        return false;
    }
    QDBusInterface inputSession(
        remoteDesktop, input.value().path(), remoteDesktop + QStringLiteral(".Session"), bus);
    // The cast is linked by this id, not by the object path. A property that cannot be read comes
    // out as an empty string and is caught below.
    const QString inputId = inputSession.property("SessionId").toString();
    if (inputId.isEmpty()) {
        *error = QStringLiteral("the RemoteDesktop session has no id");
        return false;
    }
    QDBusInterface manager(
        screenCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), screenCast, bus);
    const QDBusReply<QDBusObjectPath> created = manager.call(QStringLiteral("CreateSession"),
        QVariantMap {{QStringLiteral("remote-desktop-session-id"), inputId}});
    if (!created.isValid()) {
        *error = QStringLiteral("no ScreenCast session: %1").arg(created.error().message());
        return false;
    }
    QDBusInterface castSession(
        screenCast, created.value().path(), screenCast + QStringLiteral(".Session"), bus);
    // The pointer stays out of the pictures, as grim leaves it out on sway.
    const QDBusReply<QDBusObjectPath> stream = castSession.call(QStringLiteral("RecordMonitor"),
        QString(), QVariantMap {{QStringLiteral("cursor-mode"), uint(0)}});
    if (!stream.isValid()) {
        *error = QStringLiteral("cannot record the monitor: %1").arg(stream.error().message());
        return false;
    }
    StreamNode node;
    // Connected before Start, because the node is announced once the cast starts and a later
    // connection could miss it. The receiver is a local object, and its connection ends with it on
    // return.
    bus.connect(screenCast, stream.value().path(), screenCast + QStringLiteral(".Stream"),
        QStringLiteral("PipeWireStreamAdded"), &node, SLOT(added(uint)));
    const QDBusMessage started = inputSession.call(QStringLiteral("Start"));
    if (started.type() == QDBusMessage::ErrorMessage) {
        *error = QStringLiteral("the RemoteDesktop session and its screen cast did not start: %1")
                     .arg(started.errorMessage());
        return false;
    }
    // Kept for connectInput(), whose handles address the same session and stream.
    m_inputSession = input.value().path();
    m_stream = stream.value().path();
    // mutter drops the first key of a new virtual keyboard: typed here, before any window.
    inputSession.call(QStringLiteral("NotifyKeyboardKeycode"), uint(KEY_LEFTSHIFT), true);
    // Left down, Shift would change whatever is typed later. Pressed and released alone it types
    // no character.
    inputSession.call(QStringLiteral("NotifyKeyboardKeycode"), uint(KEY_LEFTSHIFT), false);
    if (!E2e::waitUntil(
            [&] {
                // The signal reaches the slot through the event loop, so pending events are
                // handled before each look at the id.
                QCoreApplication::processEvents();
                return node.id.has_value();
            },
            10s)) {
        *error = QStringLiteral("the screen cast has no PipeWire stream: %1")
                     .arg(m_session->log(QStringLiteral("pipewire")));
        return false;
    }
    // The frames as they come, raw: one on every change of the screen. Copied out of PipeWire's
    // buffers and queued by the newest, so that the pipeline never holds the stream up while
    // the test is not reading: mutter drops a frame it has no free buffer for, and a picture
    // that then stops changing never arrived.
    m_frames = &m_session->run(QStringLiteral("frames"), QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("pipewiresrc"),
            QStringLiteral("path=%1").arg(*node.id), QStringLiteral("always-copy=true"),
            QStringLiteral("!"), QStringLiteral("queue"), QStringLiteral("leaky=downstream"),
            QStringLiteral("max-size-buffers=1"), QStringLiteral("!"),
            QStringLiteral("videoconvert"), QStringLiteral("!"),
            QStringLiteral("video/x-raw,format=BGRx"), QStringLiteral("!"),
            QStringLiteral("fdsink"), QStringLiteral("fd=1")},
        m_session->environment(), PrivateSession::Output::Read);
    // The result of the wait is not needed, since a null m_frame below tells the same.
    // readFrames() itself waits up to 20 ms for data, hence no pause between the tries.
    E2e::waitUntil(
        [this] {
            readFrames(20ms);
            return !m_frame.isNull();
        },
        10s, 0ms);
    if (m_frame.isNull()) {
        *error = QStringLiteral("the screen cast sent no picture: %1")
                     .arg(m_session->log(QStringLiteral("frames")));
        return false;
    }
    // readFrames() puts a new image into m_frame rather than painting into the old one, so this
    // one stays the empty desktop.
    m_background = m_frame;
    return true;
}

QString MutterCompositor::socketPath() const
{
    return QDir(m_session->runtimeDirectory()).filePath(QLatin1String(socketName));
}

// Read from the log at each call, and empty until mutter has announced the display. A line with
// "Using public X11 display :1" gives ":1".
QString MutterCompositor::x11Display() const
{
    static const QRegularExpression announced(QStringLiteral("Using public X11 display (:\\d+)"));
    const QRegularExpressionMatch match = announced.match(
        E2e::readLog(QDir(m_session->baseDirectory()).filePath(QStringLiteral("mutter.log"))));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The file's name starts with a dot, so it is listed only with QDir::Hidden. The part after the
// fixed prefix varies, hence the wildcard.
QString MutterCompositor::x11Authority() const
{
    const QDir runtime(m_session->runtimeDirectory());
    const QStringList cookies
        = runtime.entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    return cookies.isEmpty() ? QString() : runtime.filePath(cookies.first());
}

QRect MutterCompositor::windowRect(qint64, QSize surfaceSize)
{
    // mutter tells no client where a window is: it is where the screen differs from the empty
    // desktop, and it is placed once that has the surface's size.
    if (surfaceSize.isEmpty())
        return {};
    // For a 640x480 surface, a changed area of 640x480 is returned as the window's place, while
    // one of 600x450 gives an empty rectangle. The process plays no part, so this holds for a
    // single window: anything else that changes the screen outside it spoils the size.
    const QRect changed = changedRect();
    return changed.size() == surfaceSize ? changed : QRect();
}

// Gives the smallest rectangle around all pixels that differ clearly from the empty desktop.
QRect MutterCompositor::changedRect()
{
    // A repaint dithers the desktop's gradient anew: only a clear difference counts.
    const auto differs = [](QRgb a, QRgb b) {
        // One channel is enough, and it must be off by more than 24: 100 against 124 counts as the
        // same, 100 against 125 as different.
        return qAbs(qRed(a) - qRed(b)) > 24 || qAbs(qGreen(a) - qGreen(b)) > 24
            || qAbs(qBlue(a) - qBlue(b)) > 24;
    };
    readFrames(30ms);
    // The loops below read both images with the same indexes, so their sizes have to agree.
    if (m_frame.size() != m_background.size())
        return {};
    // Start values beyond the opposite edges, so that the first differing pixel sets all four.
    int left = m_frame.width(), top = m_frame.height(), right = -1, bottom = -1;
    for (int y = 0; y < m_frame.height(); ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(m_frame.constScanLine(y));
        const auto *empty = reinterpret_cast<const QRgb *>(m_background.constScanLine(y));
        for (int x = 0; x < m_frame.width(); ++x) {
            if (differs(now[x], empty[x])) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // Both corners are inside the rectangle: left 320 and right 959 make it 640 wide. With no
    // difference at all the width is -1 - 1280 + 1 = -1280, which equals no surface's size, and
    // windowRect() answers with an empty rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage MutterCompositor::grab(const QRect &rect, QString *error)
{
    // Waits for 60 ms without new data, twice as long as changedRect(), so that a repaint under
    // way can still get into the picture.
    readFrames(60ms);
    if (m_frame.isNull()) {
        if (error)
            *error = QStringLiteral("the screen cast sent no picture");
        return {};
    }
    // A null rectangle, such as windowRect() gives for no window, copies the whole frame. Parts of
    // a rectangle beyond the frame come back as zero pixels.
    return m_frame.copy(rect);
}

// Takes in what the pipeline has written and keeps the newest whole frame. It returns after a
// pause of the given length, not after a total time, so a screen that keeps changing keeps it
// reading.
void MutterCompositor::readFrames(std::chrono::milliseconds quiet)
{
    // Four bytes a pixel without padding: 1280 * 1024 * 4 = 5242880. The stream has no marks
    // between frames, so they are told apart by this size alone.
    const qsizetype frameBytes = qsizetype(screenSize.width()) * screenSize.height() * 4;
    // m_frames is null until the pipeline has been launched, and there is nothing to read then.
    while (m_frames && m_frames->waitForReadyRead(int(quiet.count()))) {
        m_pending += m_frames->readAllStandardOutput();
        // With 12000000 bytes pending there are two whole frames: the second becomes the picture
        // and 1514240 bytes stay for the next read.
        const qsizetype whole = m_pending.size() / frameBytes;
        if (whole == 0)
            continue;
        // Counts the frames skipped over too, since picturesReceived() tells how many were
        // delivered, not how many were looked at.
        m_framesReceived += int(whole);
        const QByteArray last = m_pending.mid((whole - 1) * frameBytes, frameBytes);
        // The rest is the start of the next frame. Dropping it would shift all the frames after
        // it.
        m_pending.remove(0, whole * frameBytes);
        // The image made here merely points into last, which is gone at the end of this pass, so
        // copy() gives m_frame pixels of its own. The pipeline's BGRx is the byte order of RGB32
        // on a little-endian machine.
        m_frame = QImage(reinterpret_cast<const uchar *>(last.constData()), screenSize.width(),
            screenSize.height(), QImage::Format_RGB32)
                      .copy();
    }
}

int MutterCompositor::picturesReceived()
{
    // Takes in what has arrived without waiting for more.
    readFrames(0ms);
    return m_framesReceived;
}

// Needs no connection of its own and so reports no error: each call makes another handle on the
// session opened at the start.
std::unique_ptr<InputDevices> MutterCompositor::connectInput(QString *)
{
    return std::make_unique<MutterInput>(m_session->bus(), m_inputSession, m_stream);
}

bool MutterCompositor::resizeWindow(qint64, QSize)
{
    return false;
}

void MutterCompositor::focus(qint64)
{
    // The only window has the focus.
}

void MutterCompositor::close(qint64)
{
    // Alt+F4, as the user closes the window with the keyboard.
    QString error;
    // The keys go to whichever window has the focus, and the process is not looked at. The handle
    // goes away right after, while the session it used stays open.
    if (const std::unique_ptr<InputDevices> input = connectInput(&error))
        input->typeShortcut({KEY_LEFTALT, KEY_F4});
}

QString MutterCompositor::log() const
{
    return m_session->log(QStringLiteral("mutter"));
}

} // namespace Wayland

#include "MutterCompositor.moc"
