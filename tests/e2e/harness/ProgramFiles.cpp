/*
 * Prepares the disk side of a test run and ties a QProcess to it, without starting anything. The
 * directories, the cursor copy and the output file name must be in place before the process
 * starts, because QProcess takes these settings over at its next start.
 */
#include "ProgramFiles.h"

#include <QDir>
#include <QFile>

namespace E2e {

QString sampleCursorPath()
{
    return QStringLiteral(E2E_SAMPLE_CURSOR);
}

QImage sampleCursorImage()
{
    return QImage(sampleCursorPath(), "cur").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<ProgramFiles> prepareProgramFiles(const QTemporaryDir &directory,
    const ProgramOptions &options, QProcess &process, QString *error)
{
    // A directory named by the options is used as it stands: it is neither created nor given a
    // cursor.
    const bool freshDirectory = options.workingDirectory.isEmpty();
    const ProgramFiles files {
        freshDirectory ? directory.filePath(QStringLiteral("work")) : options.workingDirectory,
        directory.filePath(QStringLiteral("runtime")),
        directory.filePath(QStringLiteral("output.log"))};
    // mkpath also succeeds for a directory that exists. XDG_RUNTIME_DIR must be accessible to its
    // owner alone.
    if (!directory.isValid() || (freshDirectory && !QDir().mkpath(files.workDirectory))
        || !QDir().mkpath(files.runtimeDirectory)
        || !QFile::setPermissions(
            files.runtimeDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot make the working directory");
        return std::nullopt;
    }
    if (freshDirectory && options.withCursorFile
        && !QFile::copy(sampleCursorPath(), files.workDirectory + QStringLiteral("/hnwse.cur"))) {
        *error = QStringLiteral("cannot copy %1").arg(sampleCursorPath());
        return std::nullopt;
    }
    process.setWorkingDirectory(files.workDirectory);
    // To a file: a pipe nobody reads could fill up and stall the program.
    process.setStandardOutputFile(files.outputPath);
    // Appending keeps the errors from overwriting the standard output in the shared file.
    process.setStandardErrorFile(files.outputPath, QIODevice::Append);
    return files;
}

} // namespace E2e
