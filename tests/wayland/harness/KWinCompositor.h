#pragma once

#include "Compositor.h"
#include "PrivateSession.h"

namespace Wayland {

// KDE's compositor on a virtual output, in a session of its own. Input goes through its
// fake-input protocol, pixels come from its ScreenShot2 D-Bus API, and what it knows of windows
// from scripts it runs (KWin's scripting API), which print into its log. It draws the title bar
// itself (Breeze) and centres a new window.
class KWinCompositor : public Compositor {
public:
    static QString missingPrerequisite();
    static std::unique_ptr<KWinCompositor> start(QString *error);
    ~KWinCompositor() override;

    static constexpr QSize screenSize {1280, 1024};

    QString name() const override { return QStringLiteral("kwin"); }
    QSize outputSize() const override { return screenSize; }
    bool drawsTitleBar() const override { return true; }
    QString socketPath() const override;
    QRect windowRect(qint64 pid, QSize surfaceSize) override;
    QImage grab(const QRect &rect, QString *error = nullptr) override;
    std::unique_ptr<InputDevices> connectInput(QString *error) override;
    bool resizeWindow(qint64 pid, QSize size) override;
    void focus(qint64 pid) override;
    void close(qint64 pid) override;
    QString log() const override;
    // Where kwin looks for desktop entries and icons (XDG_DATA_DIRS): the program's are there.
    QString dataDirectory() const;
    // The icon kwin shows for the window, as Qt describes it: "QIcon(null)" when it found none.
    QString icon(qint64 pid);

private:
    KWinCompositor() = default;
    // Runs the script body with `window` bound to the process's window "Form1", when there is
    // one, and returns what it printed with print().
    QStringList runScript(qint64 pid, const QString &body);

    std::unique_ptr<PrivateSession> m_session;
    int m_scripts = 0;
};

} // namespace Wayland
