// The program under Wayland: a headless weston, Qt's wayland platform plugin, and the program's
// own wire traffic (WAYLAND_DEBUG) and the compositor's screenshots to see what it did. Weston's
// headless backend has no seat; the drags run under sway (tests/wayland/drag).
#include "ChildProcess.h"
#include "Form1Layout.h"
#include "WestonCompositor.h"
#include "harness/TitleBarButtons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace E2e;
using namespace Wayland;

namespace {

// CTest's SKIP_RETURN_CODE for this test: what it needs is not installed.
constexpr int missingPrerequisite = 77;

constexpr QRgb panelFill = qRgb(170, 214, 160);
constexpr QSize panelFillSize(113, 55);
// The picture's corner from the corner of the panel's fill: 64,20 against 22,48 and the bevel.
constexpr QPoint pictureFromPanelFill(64 - 22 - 1, 20 - 48 - 1);
// Columns of the picture that the panel never covers in the first layout.
constexpr int pictureColumnsClearOfThePanel = 73;

bool hasWaylandPlugin()
{
    const QDir platforms(
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland*")}).isEmpty();
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Where the panel's fill shows: the rows mostly of its colour (the caption takes some of a row),
// which leaves out the few pixels of that colour in the title bar's icon.
QRect panelFillOn(const QImage &screen)
{
    QRect bounds;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        QRect row;
        int count = 0;
        for (int x = 0; x < screen.width(); ++x) {
            if (line[x] == panelFill) {
                row |= QRect(x, y, 1, 1);
                ++count;
            }
        }
        if (count > panelFillSize.width() / 2)
            bounds |= row;
    }
    return bounds;
}

} // namespace

class tst_Wayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createsTheToplevelForm1AndAttachesABuffer();
    void namesItsDesktopEntryAsAppId();
    void showsThePanelAndThePicture();
    void titleBarOfItsOwnWithOnlyTheCloseBox();
    void staysUpForAFewSeconds();
    void endsWithExitCodeZeroOnSigterm();
    void cleanupTestCase();

private:
    QString wire() const { return readAll(m_work.filePath(QStringLiteral("output.log"))); }

    std::unique_ptr<WestonCompositor> m_weston;
    QTemporaryDir m_work;
    QProcess m_program;
};

void tst_Wayland::initTestCase()
{
    QString error;
    m_weston = WestonCompositor::start(&error);
    QVERIFY2(m_weston, qPrintable(error));
    QVERIFY(m_work.isValid());
    QVERIFY(QFile::copy(
        QStringLiteral(WAYLAND_SAMPLE_CURSOR), m_work.filePath(QStringLiteral("hnwse.cur"))));

    QProcessEnvironment environment = m_weston->clientEnvironment();
    prepareWaylandClient(environment, QStringLiteral(WAYLAND_LSAN_SUPPRESSIONS));
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(m_work.path());
    m_program.setStandardOutputFile(m_work.filePath(QStringLiteral("output.log")));
    m_program.setStandardErrorFile(
        m_work.filePath(QStringLiteral("output.log")), QIODevice::Append);
    endWithParent(m_program);
    m_program.start(QStringLiteral(WAYLAND_PROGRAM), {});
    QVERIFY2(m_program.waitForStarted(10000), qPrintable(m_program.errorString()));
}

// The window as the program puts it on the wire: an xdg_toplevel titled "Form1" whose surface
// gets a buffer attached and committed, and that the compositor configures.
void tst_Wayland::createsTheToplevelForm1AndAttachesABuffer()
{
    const QRegularExpression toplevel(QStringLiteral(
        R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))"));
    QString surface, role;
    const auto shown = [&] {
        const QString log = wire();
        for (auto found = toplevel.globalMatch(log); found.hasNext();) {
            const QRegularExpressionMatch match = found.next();
            surface = match.captured(2);
            const QRegularExpression roleOf(
                QStringLiteral(R"(-> xdg_surface@%1\.get_toplevel\(new id xdg_toplevel@(\d+)\))")
                    .arg(match.captured(1)));
            const QRegularExpressionMatch roleMatch = roleOf.match(log);
            if (!roleMatch.hasMatch())
                continue;
            role = roleMatch.captured(1);
            const qsizetype titled
                = log.indexOf(QStringLiteral("-> xdg_toplevel@%1.set_title(\"Form1\")").arg(role));
            const qsizetype configured
                = log.indexOf(QStringLiteral("xdg_toplevel@%1.configure(").arg(role));
            const qsizetype attached = log.indexOf(QRegularExpression(
                QStringLiteral(R"(-> wl_surface@%1\.attach\(wl_buffer@\d+, 0, 0\))").arg(surface)));
            const qsizetype committed = attached < 0
                ? -1
                : log.indexOf(QStringLiteral("-> wl_surface@%1.commit()").arg(surface), attached);
            if (titled >= 0 && configured >= 0 && committed >= 0)
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(15000);
    while (!shown() && m_program.state() == QProcess::Running && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(shown(),
        qPrintable(
            QStringLiteral("no toplevel \"Form1\" with a buffer; the program's output begins: %1")
                .arg(wire().left(3000))));
    qInfo("xdg_toplevel@%s titled \"Form1\" on wl_surface@%s, configured, a buffer attached and "
          "committed",
        qPrintable(role), qPrintable(surface));
}

// The compositor finds the window's name and icon through the desktop entry that the app id names.
void tst_Wayland::namesItsDesktopEntryAsAppId()
{
    const QRegularExpression appId(
        QStringLiteral(R"re(-> xdg_toplevel@\d+\.set_app_id\("([^"]*)"\))re"));
    // Qt names the toplevel as it creates it, with its title.
    QTRY_VERIFY_WITH_TIMEOUT(wire().contains(QLatin1String(".set_title(\"Form1\")")), 15000);
    QStringList named;
    for (auto found = appId.globalMatch(wire()); found.hasNext();)
        named.append(found.next().captured(1));
    QCOMPARE(named, QStringList {QStringLiteral(WAYLAND_DESKTOP_FILE_NAME)});
}

// What the compositor shows: the panel's fill at its full size and, beside and under it, the
// picture's columns that the panel leaves free, pixel for pixel.
void tst_Wayland::showsThePanelAndThePicture()
{
    QString error;
    QImage screen;
    QRect fill;
    const QImage picture
        = QImage(QStringLiteral(WAYLAND_PICTURE)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    QDeadlineTimer deadline(10000);
    do {
        screen = m_weston->screenshot(&error);
        if (screen.isNull())
            QSKIP(qPrintable(error));
        fill = panelFillOn(screen);
    } while (fill.size() != panelFillSize && !deadline.hasExpired());
    if (const QString directory = qEnvironmentVariable("E2E_SHOT_DIR");
        !directory.isEmpty() && QDir().mkpath(directory))
        screen.save(QDir(directory).filePath(QStringLiteral("wayland.png")));
    QCOMPARE(fill.size(), panelFillSize);

    const QPoint corner = fill.topLeft() + pictureFromPanelFill;
    const QRect clear(pictureColumnsClearOfThePanel, 0,
        picture.width() - pictureColumnsClearOfThePanel, picture.height());
    QCOMPARE(screen.copy(clear.translated(corner)), picture.copy(clear));
    qInfo(
        "the panel's fill at %d,%d on weston's output, the picture beside it", fill.x(), fill.y());
}

// weston leaves the decorations to the client: the program's own title bar, 30 pixels tall,
// holds the close box and no other, and the client area below it keeps its size.
void tst_Wayland::titleBarOfItsOwnWithOnlyTheCloseBox()
{
    QString error;
    QImage screen;
    QRect fill;
    QDeadlineTimer deadline(10000);
    do {
        screen = m_weston->screenshot(&error);
        if (screen.isNull())
            QSKIP(qPrintable(error));
        fill = panelFillOn(screen);
    } while (fill.size() != panelFillSize && !deadline.hasExpired());
    QCOMPARE(fill.size(), panelFillSize);
    const QRegularExpression geometry(QStringLiteral(
        R"(-> xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    QString last;
    for (auto found = geometry.globalMatch(wire()); found.hasNext();)
        last = found.next().captured(0);
    QVERIFY2(last.endsWith(QLatin1String("(0, 0, 334, 222)")), qPrintable(last));

    const QPoint client = fill.topLeft() - Form1Layout::boxClientOrigin
        - Form1Layout::panel.topLeft() - QPoint(Form1Layout::panelBevel, Form1Layout::panelBevel);
    const QImage bar = screen.copy(QRect(client - QPoint(0, 30), QSize(334, 30)));
    const QList<QPair<int, int>> buttons = titleBarButtons(bar);
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(buttons.first().first <= 334 - 18 && 334 - 18 <= buttons.first().second,
        "the one box is not where the close box goes");
}

void tst_Wayland::staysUpForAFewSeconds()
{
    QVERIFY2(!m_program.waitForFinished(3000), "the program ended by itself");
    QCOMPARE(m_program.state(), QProcess::Running);
}

void tst_Wayland::endsWithExitCodeZeroOnSigterm()
{
    m_program.terminate();
    QVERIFY2(m_program.waitForFinished(15000), "the program did not end after SIGTERM");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 0,
        qPrintable(
            QStringLiteral("exit code %1: %2").arg(m_program.exitCode()).arg(wire().right(3000))));
}

void tst_Wayland::cleanupTestCase()
{
    stopProcess(m_program);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (WestonCompositor::program().isEmpty()) {
        std::puts("SKIP: weston is not installed");
        return missingPrerequisite;
    }
    if (!hasWaylandPlugin()) {
        std::puts("SKIP: Qt's wayland platform plugin is not installed (qt6-wayland)");
        return missingPrerequisite;
    }
    tst_Wayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
