#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace E2e {

struct ProgramOptions {
    // Copy the sample drag cursor hnwse.cur into the fresh working directory.
    bool withCursorFile = true;
    // Another executable than the built program, such as an installed copy.
    QString executable {};
    // The directory to start in instead of a fresh one, which then gets no cursor file.
    QString workingDirectory {};
    // The command line after the program's name.
    QStringList arguments {};
    // Changes to the environment the harness gives the program, made last.
    std::function<void(QProcessEnvironment &)> adjustEnvironment {};
};

// The sample drag cursor of the source tree, which the working directory gets a copy of.
QString sampleCursorPath();
// Its image as a display server shows it: premultiplied ARGB.
QImage sampleCursorImage();

// What the program gets of its own inside a temporary directory: a fresh working directory
// (unless the options name one), a private runtime directory (XDG_RUNTIME_DIR), and the file its
// output goes to.
struct ProgramFiles {
    QString workDirectory;
    QString runtimeDirectory;
    QString outputPath;
};

// Makes them in the directory, with the sample cursor when the options ask for it, and points
// the process at them; null, with the reason, when that fails.
std::optional<ProgramFiles> prepareProgramFiles(const QTemporaryDir &directory,
    const ProgramOptions &options, QProcess &process, QString *error);

} // namespace E2e
