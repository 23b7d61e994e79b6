#pragma once

#include "Compositor.h"
#include "ProgramFiles.h"
#include "WireLog.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace Wayland {

// Project1 on the compositor through Qt's wayland plugin, in a fresh working directory, with its
// wire traffic logged; ended with its owner if still running.
class WaylandProgram {
public:
    WaylandProgram(Compositor &compositor, const E2e::ProgramOptions &options = {});
    ~WaylandProgram();
    WaylandProgram(const WaylandProgram &) = delete;
    WaylandProgram &operator=(const WaylandProgram &) = delete;

    // Starts the program and waits until the compositor has placed its window and it is painted.
    bool start(QString *error);

    qint64 processId() const { return m_process.processId(); }
    // The window's surface on the output, as the compositor reports it; empty once gone.
    QRect windowRect();
    // The client area: the surface below the title bar the program draws where the compositor
    // leaves decorations to it.
    QRect clientRect() const;
    QPoint boxToScreen(QPoint boxPoint) const;
    QImage grabClient() const;
    QImage grab(const QRect &rect) const { return m_compositor.grab(rect); }
    Compositor &compositor() const { return m_compositor; }
    // Returns once the program has dispatched that many events of the kind ("wl_pointer.frame")
    // and handled them. Where the
    // compositor must deliver the input (the window's surface has the pointer or a grab), the
    // event is waited for as long as a busy machine needs; elsewhere only briefly, for nothing
    // may come. Handled: the program sleeps, its wire has gone quiet and the compositor has shown
    // what it last committed.
    void settle(const QString &event, int dispatched, bool due);
    // The same for whatever else the compositor may have made the program do.
    void settle() { settle({}, 0, false); }
    // The window's surface on the output as last seen: where the program gets the pointer.
    QRect surfaceRect() const { return m_windowRect; }
    WireLog &wire() { return m_wire; }
    const WireLog &wire() const { return m_wire; }
    // Waits until the client area has this size, after a resize, and is repainted at it.
    bool waitForClientSize(QSize size);
    // Has the compositor give the window the keyboard focus.
    void focus();
    // Saves the wire read so far in $E2E_SHOT_DIR, when that is set, beside the screenshots.
    void keepWire(const QString &name);

    // Asks the window to close, as a compositor's close does (xdg_toplevel.close).
    void requestClose();
    void sendTerminate();
    bool waitForExit(std::chrono::milliseconds timeout);
    std::optional<int> exitCode() const;
    QString exitDescription() const;
    QString output();

private:
    bool waitUntilStable(std::chrono::milliseconds timeout);
    bool waitUntilHandled(std::chrono::milliseconds timeout);
    // The CPU time all threads of the program have used, in clock ticks; nothing while any of
    // them runs or waits to run.
    std::optional<qint64> sleepingCpuTime() const;

    Compositor &m_compositor;
    E2e::ProgramOptions m_options;
    QTemporaryDir m_directory;
    QProcess m_process;
    WireLog m_wire;
    QRect m_windowRect;
};

} // namespace Wayland
