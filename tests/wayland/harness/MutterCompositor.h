#pragma once

#include "Compositor.h"
#include "PrivateSession.h"

#include <QByteArray>
#include <QDBusObjectPath>

namespace Wayland {

// GNOME's compositor, headless with one virtual monitor, in a session of its own. Input goes
// through its RemoteDesktop D-Bus API, pixels come from a ScreenCast stream of the monitor, linked
// to the input's session and read through PipeWire. It leaves decorations to the client, and tells
// no client where its window is.
class MutterCompositor : public Compositor {
public:
    static QString missingPrerequisite();
    // With X11, mutter runs Xwayland for the X clients and draws their frames itself.
    enum class X11 { Without, With };
    static std::unique_ptr<MutterCompositor> start(QString *error, X11 x11 = X11::Without);
    ~MutterCompositor() override;

    static constexpr QSize screenSize {1280, 1024};

    QString name() const override { return QStringLiteral("mutter"); }
    QSize outputSize() const override { return screenSize; }
    bool drawsTitleBar() const override { return false; }
    QString socketPath() const override;
    QRect windowRect(qint64 pid, QSize surfaceSize) override;
    QImage grab(const QRect &rect, QString *error = nullptr) override;
    bool picturesLag() const override { return true; }
    int picturesReceived() override;
    std::unique_ptr<InputDevices> connectInput(QString *error) override;
    // mutter has no request for a resize: the user drags the window's border.
    bool resizeWindow(qint64 pid, QSize size) override;
    // Nor for the focus or the close: the only window has the one, and Alt+F4 does the other.
    void focus(qint64 pid) override;
    void close(qint64 pid) override;
    QString log() const override;
    // The X display mutter's Xwayland serves (":1"), once it says so; empty without X11.
    QString x11Display() const;
    // The cookie file its X clients need (XAUTHORITY).
    QString x11Authority() const;
    // Where the screen differs from the empty desktop: the windows and what mutter draws
    // around them.
    QRect changedRect();

private:
    MutterCompositor() = default;
    // The RemoteDesktop session and the screen cast linked to it.
    bool startInputAndScreenCast(QString *error);
    // Reads the frames the stream has sent until none has come for the quiet time.
    void readFrames(std::chrono::milliseconds quiet);

    std::unique_ptr<PrivateSession> m_session;
    QString m_inputSession;
    QString m_stream;
    QProcess *m_frames = nullptr;
    QByteArray m_pending;
    QImage m_frame;
    int m_framesReceived = 0;
    QImage m_background;
};

} // namespace Wayland
