// The window as it opens and closes on a real X server.
#include "Form1Layout.h"
#include "Session.h"
#include "Wait.h"
#include "WindowShot.h"

#include <QPainter>
#include <QTest>

using namespace E2e;

namespace {

// The client area as it must look without the panel: the scroll box's background with the
// picture at its place.
QImage withoutPanel(const WindowShot &shot, QRgb background)
{
    QImage reference = shot.image().copy();
    QPainter painter(&reference);
    painter.fillRect(QRect(Form1Layout::boxClientOrigin, Form1Layout::boxClientSize), background);
    painter.drawImage(
        Form1Layout::boxClientOrigin + Form1Layout::picture.topLeft(), Form1Layout::pictureImage());
    return reference;
}

// The sizes in a _NET_WM_ICON: a run of width, height and width x height pixels per image.
std::optional<QList<QSize>> iconSizes(const QList<quint32> &data)
{
    QList<QSize> sizes;
    for (qsizetype at = 0; at < data.size();) {
        if (data.size() - at < 2)
            return std::nullopt;
        const qint64 width = data[at];
        const qint64 height = data[at + 1];
        at += 2;
        if (width == 0 || height == 0 || width * height > data.size() - at)
            return std::nullopt;
        sizes.append(QSize(int(width), int(height)));
        at += width * height;
    }
    return sizes;
}

// _MOTIF_WM_HINTS: flags, functions, decorations.
enum : quint32 {
    hasFunctions = 1,
    hasDecorations = 2,
    functionAll = 1,
    functionResize = 2,
    functionMove = 4,
    functionMinimize = 8,
    functionMaximize = 16,
    functionClose = 32,
    decorAll = 1,
    decorBorder = 2,
    decorResizeHandle = 4,
    decorTitle = 8,
    decorMenu = 16,
    decorMinimize = 32,
    decorMaximize = 64,
};

} // namespace

class tst_Window : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opens_data();
    void opens();
    void captionIgnoresResolution();
    void panelHasOneRaisedBevel();
    void carriesTheApplicationIcon();
    void titleBarOffersMenuAndCloseOnly();
    void ends_data();
    void ends();

private:
    bool startProgram();

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Session> m_session;
};

void tst_Window::initTestCase()
{
    QVERIFY2(!Form1Layout::pictureImage().isNull(), "cannot read the picture from the tree");
    QString error;
    m_desktop = Desktop::start({}, &error);
    QVERIFY2(m_desktop, qPrintable(error));
}

void tst_Window::cleanup()
{
    m_session.reset();
}

bool tst_Window::startProgram()
{
    QString error;
    m_session = Session::start(*m_desktop, {}, &error);
    if (!m_session)
        qWarning("%s", qPrintable(error));
    return bool(m_session);
}

void tst_Window::opens_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<bool>("windowManager");

    QTest::newRow("96 dpi") << 96 << false;
    QTest::newRow("144 dpi") << 144 << false;
    QTest::newRow("under a window manager") << 96 << true;
}

void tst_Window::opens()
{
    QFETCH(int, dotsPerInch);
    QFETCH(bool, windowManager);

    QString error;
    const auto desktop = Desktop::start(
        {.dotsPerInch = dotsPerInch,
            .windowManager
            = windowManager ? std::optional(WindowManagerKind::Openbox) : std::nullopt},
        &error);
    QVERIFY2(desktop, qPrintable(error));
    const auto session = Session::start(*desktop, {}, &error);
    QVERIFY2(session, qPrintable(error));
    Program &program = session->program();
    XDisplay &display = desktop->display();

    QCOMPARE(display.textProperty(program.window(), "WM_NAME"), QStringLiteral("Form1"));
    QCOMPARE(display.textProperty(program.window(), "_NET_WM_NAME"), QStringLiteral("Form1"));

    QCOMPARE(program.clientRect().size(), Form1Layout::clientSize);

    // Centred as a whole, frame included: left = (screen - outer) / 2, top likewise. Under a
    // window manager the frame comes after the mapping, and the window may move once it is known.
    const QSize screen = display.screenSize();
    const auto outerRect = [&] {
        const QRect client = program.clientRect();
        if (!windowManager)
            return client;
        const QList<quint32> extents
            = display.cardinalProperty(program.window(), "_NET_FRAME_EXTENTS");
        if (extents.size() != 4)
            return QRect();
        return client.adjusted(
            -int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    };
    const auto centred = [&](const QRect &outer) {
        return QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
    };
    waitUntil([&] { return outerRect().topLeft() == centred(outerRect()); }, 2s);
    const QRect outer = outerRect();
    QVERIFY2(!outer.isNull(), "the window manager gave the window no frame extents");
    QVERIFY2(!windowManager || outer.size() != Form1Layout::clientSize, "no frame");
    QCOMPARE(outer.topLeft(), centred(outer));

    // Apart from the panel, 115 x 57 at 22, 48, the box shows its background and the picture,
    // pixel for pixel, at 64, 20; no scroll bar.
    const WindowShot shot(program.grabClient());
    shot.keep(QStringLiteral("opens-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    const QRgb background = shot.boxPixel({0, 0});
    QCOMPARE(
        shot.differenceFrom(withoutPanel(shot, background), shot.boxArea()), Form1Layout::panel);

    // The panel lies above the picture: none of the picture's silver shows inside it.
    const QRect panelInside = Form1Layout::panel.adjusted(1, 1, -2, -2);
    QCOMPARE(shot.countOf(Form1Layout::pictureSilver, panelInside), 0);
    const QPoint inOverlap(70, 52);
    QVERIFY(Form1Layout::picture.contains(inOverlap));
    QCOMPARE(shot.boxPixel(inOverlap), Form1Layout::panelFill);
}

void tst_Window::captionIgnoresResolution()
{
    // The font is 12 pixels high whatever the screen's resolution: the panel, caption included,
    // looks the same at 96 and 144 dpi.
    QList<QImage> panels;
    for (const int dotsPerInch : {96, 144}) {
        QString error;
        const auto desktop = Desktop::start({.dotsPerInch = dotsPerInch}, &error);
        QVERIFY2(desktop, qPrintable(error));
        const auto session = Session::start(*desktop, {}, &error);
        QVERIFY2(session, qPrintable(error));
        const WindowShot shot(session->program().grabClient());
        panels.append(
            shot.image().copy(Form1Layout::panel.translated(Form1Layout::boxClientOrigin)));
    }
    QVERIFY2(panels[0] == panels[1], "the panel looks different at 144 dpi");
}

void tst_Window::panelHasOneRaisedBevel()
{
    // Inside a one-pixel edge, light at the top and left, dark at the bottom and right, the
    // panel is filled with its colour.
    QVERIFY(startProgram());
    const WindowShot shot(m_session->program().grabClient());
    const QRect panel = Form1Layout::panel;
    QCOMPARE(shot.boundsOf(Form1Layout::panelFill, panel), panel.adjusted(1, 1, -1, -1));

    const auto brighter = [](QRgb pixel) { return qGray(pixel) > qGray(Form1Layout::panelFill); };
    const auto darker = [](QRgb pixel) { return qGray(pixel) < qGray(Form1Layout::panelFill); };
    for (int x = panel.left(); x < panel.right(); ++x) {
        QVERIFY2(brighter(shot.boxPixel({x, panel.top()})), qPrintable(QString::number(x)));
        QVERIFY2(darker(shot.boxPixel({x + 1, panel.bottom()})), qPrintable(QString::number(x)));
    }
    for (int y = panel.top(); y < panel.bottom(); ++y) {
        QVERIFY2(brighter(shot.boxPixel({panel.left(), y})), qPrintable(QString::number(y)));
        QVERIFY2(darker(shot.boxPixel({panel.right(), y + 1})), qPrintable(QString::number(y)));
    }
}

void tst_Window::carriesTheApplicationIcon()
{
    QVERIFY(startProgram());
    // The icon follows the first frame, which does not wait for it: on a busy machine it comes a
    // moment after the window is painted.
    QList<quint32> icon;
    waitUntil(
        [&] {
            icon = m_desktop->display().cardinalProperty(
                m_session->program().window(), "_NET_WM_ICON");
            return !icon.isEmpty();
        },
        10s);
    QVERIFY2(!icon.isEmpty(), "_NET_WM_ICON is not set");
    const std::optional<QList<QSize>> sizes = iconSizes(icon);
    QVERIFY2(sizes, "_NET_WM_ICON is malformed");
    for (const int side : {16, 24, 32, 48, 256})
        QVERIFY2(sizes->contains(QSize(side, side)),
            qPrintable(QStringLiteral("no %1 x %1 image").arg(side)));
}

void tst_Window::titleBarOffersMenuAndCloseOnly()
{
    // What the window asks the window manager for: a resizable border and a title with the
    // system menu and the close box, no minimise or maximise box.
    QVERIFY(startProgram());
    const QList<quint32> hints
        = m_desktop->display().cardinalProperty(m_session->program().window(), "_MOTIF_WM_HINTS");
    QVERIFY2(hints.size() >= 3, "_MOTIF_WM_HINTS is not set");
    QCOMPARE(hints[0] & (hasFunctions | hasDecorations), quint32(hasFunctions | hasDecorations));
    const quint32 functions = hints[1];
    const quint32 decorations = hints[2];
    QCOMPARE(functions & (functionAll | functionMinimize | functionMaximize), 0u);
    QCOMPARE(functions & (functionResize | functionMove | functionClose),
        quint32(functionResize | functionMove | functionClose));
    QCOMPARE(decorations & (decorAll | decorMinimize | decorMaximize), 0u);
    QCOMPARE(decorations & (decorBorder | decorResizeHandle | decorTitle | decorMenu),
        quint32(decorBorder | decorResizeHandle | decorTitle | decorMenu));
}

enum class Ending { CloseRequest, Terminate };

void tst_Window::ends_data()
{
    QTest::addColumn<Ending>("ending");

    QTest::newRow("close request (WM_DELETE_WINDOW)") << Ending::CloseRequest;
    QTest::newRow("SIGTERM, as at log-off") << Ending::Terminate;
}

void tst_Window::ends()
{
    QFETCH(Ending, ending);

    QVERIFY(startProgram());
    Program &program = m_session->program();
    if (ending == Ending::CloseRequest)
        program.requestClose();
    else
        program.sendTerminate();
    QVERIFY2(program.waitForExit(10s), "the program still runs");
    QVERIFY2(program.exitCode() == 0,
        qPrintable(program.exitDescription() + QStringLiteral(": ") + program.output()));
}

QTEST_GUILESS_MAIN(tst_Window)
#include "tst_window.moc"
