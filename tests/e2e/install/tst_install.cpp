// The Debian package as a user gets it: CPack builds it, dpkg installs it into a scratch root, the
// program starts from its desktop entry as a launcher starts it, and dpkg purges it again.
#include "ChildProcess.h"
#include "Form1Layout.h"
#include "Session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace E2e;

namespace {

// Result of one child process. The exit code leaves -1 only on a normal exit, so a check against 0
// covers every kind of failure, and the output then tells what went wrong.
struct Finished {
    int exitCode = -1; // also when it did not start, crashed or ran out of time
    QString output;
};

// Blocks until the program ends, with standard error merged into the output so that a failed check
// can print everything the tool said.
Finished run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(process);
    process.start(program, arguments);
    Finished finished;
    // Also false when the program could not be started, so a missing tool takes this path too and
    // keeps exit code -1.
    if (!process.waitForFinished(90000)) {
        stopProcess(process);
        finished.output
            = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return finished;
    }
    finished.output = QString::fromLocal8Bit(process.readAll());
    // After a crash the process has no meaningful exit code, so -1 stays.
    if (process.exitStatus() == QProcess::NormalExit)
        finished.exitCode = process.exitCode();
    return finished;
}

// The keys of a desktop entry's [Desktop Entry] group.
QHash<QString, QString> readDesktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Judged anew at each group header, so a later group with its own Exec, such as a
            // desktop action, cannot overwrite the main entry's keys.
            inGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inGroup && !line.startsWith(u'#')) {
            const qsizetype equals = line.indexOf(u'=');
            // Skips lines without an equals sign (-1) and with an empty key (0). Only the first
            // sign splits: "Exec=env A=1 prog" gives the key "Exec" and the value "env A=1 prog".
            if (equals > 0)
                keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

// Exec's command as a launcher runs it with no files to open: the field codes dropped and the
// program looked up in a session's PATH, all inside the scratch root.
QStringList launchCommand(const QString &exec, const QString &root)
{
    QStringList words;
    for (const QString &word : exec.split(u' ', Qt::SkipEmptyParts)) {
        // A field code is exactly two characters, so "project1 %F" leaves just "project1".
        if (!(word.size() == 2 && word.startsWith(u'%')))
            words.append(word);
    }
    if (words.isEmpty())
        return words;
    if (QDir::isAbsolutePath(words.first())) {
        // Not checked for existence here, unlike a bare name, which is looked up below.
        words.first().prepend(root);
        return words;
    }
    for (const char *directory : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        const QFileInfo candidate(root + QLatin1String(directory) + u'/' + words.first());
        if (candidate.isFile() && candidate.isExecutable()) {
            words.first() = candidate.filePath();
            return words;
        }
    }
    // Not found in any directory: empty, as for an empty Exec, so the caller needs one check only.
    return {};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they build on each other:
// initTestCase makes the package and installs it, the middle tests examine the file and the
// installed tree, and the purge comes last because it removes the program the drag test starts. If
// initTestCase fails, none of the others run.
class tst_Install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dependencies();
    void lintianFindsNoFault();
    void dragFromTheDesktopEntry();
    void purgeLeavesNothingBehind();

private:
    Finished dpkg(QStringList arguments) const;
    QString root() const { return m_scratch.filePath(QStringLiteral("root")); }

    // Holds the launcher, package and root directories, and is deleted with the test object.
    QTemporaryDir m_scratch;
    QString m_package;
};

// Options go in front of the action: {"--install", file} becomes --root=...,
// --force-depends,not-root, --install, file.
Finished tst_Install::dpkg(QStringList arguments) const
{
    // The scratch root's own database knows none of the libraries the host provides; and the
    // package has nothing that needs root to install, so a developer's own account will do.
    arguments.prepend(QStringLiteral("--force-depends,not-root"));
    arguments.prepend(QStringLiteral("--root=") + root());
    return run(QStringLiteral("dpkg"), arguments);
}

void tst_Install::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // The launcher's own directory holds no cursor file, so only Path can lead to one.
    const QString launcherDir = m_scratch.filePath(QStringLiteral("launcher"));
    QVERIFY(QDir().mkpath(launcherDir) && QDir::setCurrent(launcherDir));
    QVERIFY(!QFile::exists(QStringLiteral("hnwse.cur")));

    const QString packageDir = m_scratch.filePath(QStringLiteral("package"));
    const Finished cpack = run(QStringLiteral(INSTALL_CPACK),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
            QStringLiteral(INSTALL_CPACK_CONFIG), QStringLiteral("-B"), packageDir});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList packages = QDir(packageDir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // The package directory lies in this run's fresh scratch directory, so no package of an
    // earlier build can be picked up.
    QCOMPARE(packages.size(), 1);
    m_package = QDir(packageDir).filePath(packages.first());
    const Finished architecture
        = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(architecture.exitCode, 0);
    // dpkg ends its answer with a newline, hence the trimming: "amd64\n" gives a name ending in
    // "_amd64.deb".
    QCOMPARE(packages.first(),
        QStringLiteral("project1_%1_%2.deb")
            .arg(QStringLiteral(INSTALL_PACKAGE_VERSION), architecture.output.trimmed()));

    // dpkg expects its database to exist already. The empty status file stands for a system with
    // no packages installed, and mkpath creates the scratch root along the way.
    const QString admin = root() + QStringLiteral("/var/lib/dpkg");
    for (const char *directory : {"info", "updates", "triggers"})
        QVERIFY(QDir().mkpath(admin + u'/' + QLatin1String(directory)));
    QFile status(admin + QStringLiteral("/status"));
    QVERIFY(status.open(QIODevice::WriteOnly));
    status.close();
    const Finished installed = dpkg({QStringLiteral("--install"), m_package});
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
}

// dpkg-shlibdeps finds the libraries; the caption's Japanese face is chosen by name at run time.
void tst_Install::dependencies()
{
    const Finished depends = run(QStringLiteral("dpkg-deb"),
        {QStringLiteral("--field"), m_package, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // Matched as substrings, so version constraints and longer names pass: "libqt6core6t64 (>=
    // 6.4)" satisfies "libqt6core6".
    for (const char *package :
        {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "fonts-ipafont-gothic"})
        QVERIFY2(depends.output.contains(QLatin1String(package)), qPrintable(depends.output));
}

void tst_Install::lintianFindsNoFault()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed");
    const Finished report
        = run(lintian, {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_package});
    QVERIFY2(report.exitCode == 0, qPrintable(report.output));
}

void tst_Install::dragFromTheDesktopEntry()
{
    const QHash<QString, QString> entry
        = readDesktopEntry(root() + QStringLiteral("/usr/share/applications/project1.desktop"));
    const QStringList command = launchCommand(entry.value(QStringLiteral("Exec")), root());
    QVERIFY2(!command.isEmpty(),
        qPrintable(QStringLiteral("Exec=") + entry.value(QStringLiteral("Exec"))));
    QCOMPARE(command.size(), 1); // the program takes no arguments
    const QString path = entry.value(QStringLiteral("Path"));
    QVERIFY2(QDir::isAbsolutePath(path), qPrintable(QStringLiteral("Path=") + path));

    QString error;
    // Declared before the session, so the desktop is destroyed after the session that runs on it.
    const std::unique_ptr<Desktop> desktop = Desktop::start({}, &error);
    QVERIFY2(desktop, qPrintable(error));
    ProgramOptions options;
    options.executable = command.first();
    // The path is absolute, as checked above, so plain joining keeps it inside the root:
    // "/usr/share/x" becomes root + "/usr/share/x".
    options.workingDirectory = root() + path;
    std::unique_ptr<Session> session = Session::start(*desktop, options, &error);
    QVERIFY2(session, qPrintable(error));
    Program &program = session->program();
    Pointer &pointer = session->pointer();
    XDisplay &display = desktop->display();
    const QPoint grabPoint = Form1Layout::panel.topLeft() + QPoint(10, 10);

    pointer.moveTo(program.boxToScreen(grabPoint));
    // All three cursors are captured before any is compared: a failing QCOMPARE returns at once
    // and would otherwise leave the button pressed.
    const CursorImage arrow = display.cursorImage();
    pointer.press(LeftButton);
    pointer.moveInSteps(program.boxToScreen(grabPoint + QPoint(12, 8)));
    const CursorImage dragging = display.cursorImage();
    pointer.release(LeftButton);
    const CursorImage released = display.cursorImage();

    QCOMPARE(dragging.size, QSize(32, 32));
    QCOMPARE(dragging.hotSpot, QPoint(16, 16));
    QCOMPARE(dragging.image, sampleCursorImage());
    QVERIFY2(released == arrow, "the arrow did not come back after the release");

    program.requestClose();
    QVERIFY2(program.waitForExit(std::chrono::seconds(10)),
        "the program did not end when its window closed");
    QCOMPARE(program.exitCode(), std::optional(0));
}

void tst_Install::purgeLeavesNothingBehind()
{
    const Finished purged = dpkg({QStringLiteral("--purge"), QStringLiteral("project1")});
    QVERIFY2(purged.exitCode == 0, qPrintable(purged.output));
    // Only dpkg's own database stays, and it no longer knows the package.
    const QDir top(root());
    QStringList left;
    // Directories are listed as well as files, hidden ones included, so even an empty directory
    // left by the package counts.
    for (QDirIterator it(root(),
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
             QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = top.relativeFilePath(it.next());
        // Parents match exactly and only dpkg's own directory matches with its contents:
        // "var/lib/dpkg/status" may stay, while "var/lib/project1" is reported.
        const bool database = path == QLatin1String("var") || path == QLatin1String("var/lib")
            || path.startsWith(QLatin1String("var/lib/dpkg/"))
            || path == QLatin1String("var/lib/dpkg");
        // The package's own records, such as "info/project1.list", lie inside the database but
        // must be gone too.
        if (!database || path.startsWith(QLatin1String("var/lib/dpkg/info/project1.")))
            left.append(path);
    }
    left.sort();
    QCOMPARE(left, QStringList {});
}

// The test process needs no display of its own, as the window belongs to the program it launches.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
