#pragma once

#include "ProgramFiles.h"
#include "XDisplay.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace E2e {

// Project1 run on the test display, by default the built program in a fresh working directory,
// with its window "Form1". Ended with its owner if still running.
class Program {
public:
    Program(XDisplay &display, const QString &displayName, const ProgramOptions &options = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    enum class Readiness {
        // The window is shown and painted, and holds still.
        Painted,
        // The window has just been mapped, and nothing more is known.
        Mapped,
    };
    // Starts the program and waits until its window is ready.
    bool start(QString *error, Readiness readiness = Readiness::Painted);

    qint64 processId() const { return m_process.processId(); }
    WindowId window() const { return m_window; }
    // The window's client area on the screen, read anew each time.
    QRect clientRect() const;
    // A point in the scroll box's visible client area, in screen coordinates.
    QPoint boxToScreen(QPoint boxPoint) const;
    QImage grabClient() const;
    // Returns once the program has read and handled all input sent so far; false if it does not
    // answer.
    bool catchUp();
    // Returns once the program has caught up and its window stopped changing.
    void settle();

    // Resizes the client area, as a user dragging the border does, and waits for the repaint.
    bool resizeClient(QSize size);

    void requestClose();
    void sendTerminate();
    bool waitForExit(std::chrono::milliseconds timeout);
    // The exit code of a normal exit; nothing while running or after a crash or a signal.
    std::optional<int> exitCode() const;
    // How the program ended, or that it still runs, for failure messages.
    QString exitDescription() const;
    // What the program wrote to its standard output and error.
    QString output() const;

private:
    bool waitForWindow(QString *error, Readiness readiness);
    bool waitUntilStable(std::chrono::milliseconds timeout);

    XDisplay &m_display;
    QString m_displayName;
    ProgramOptions m_options;
    QTemporaryDir m_directory;
    QProcess m_process;
    WindowId m_window = 0;
    QString m_outputPath;
    // In the program's environment: what it starts inherits it.
    QByteArray m_mark;
};

} // namespace E2e
