/*
 * Constructs the QApplication while holding back what Qt logs meanwhile. OpenDisplay prepares the
 * environment, marks the opening active, installs its own message handler and builds the
 * application. A fatal message during that time ends the process with one line on stderr;
 * otherwise the held messages are passed on after the previous handler is back. Handler and
 * OpenDisplay share one static state, guarded by its mutex.
 */
#include "DisplayOpening.h"

#include "Font.h"

#include <QApplication>
#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace Vcl {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct DisplayOpening {
    QMutex mutex; // Qt's platform plugins may log from threads of their own
    bool active = false;
    QList<HeldMessage> held;
    std::string programName;
};

DisplayOpening &Opening()
{
    static DisplayOpening opening;
    return opening;
}

QString DisplayFailureReason(const QList<HeldMessage> &held, const QString &fatalText)
{
    // The first warning or critical message of a qt.qpa category wins; without one, the fatal
    // text's first line serves.
    for (const HeldMessage &message : held) {
        const bool problem = message.type == QtWarningMsg || message.type == QtCriticalMsg;
        if (problem && message.category.startsWith("qt.qpa"))
            return message.text.trimmed();
    }
    return fatalText.section(u'\n', 0, 0).trimmed();
}

void HoldDisplayMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    DisplayOpening &opening = Opening();
    QMutexLocker lock(&opening.mutex);
    if (!opening.active) { // a thread that logged just as the display opened
        // The mutex is not recursive, so it is released before Qt's output code runs.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", opening.programName.c_str(),
            DisplayFailureReason(opening.held, text).toLocal8Bit().constData());
        std::fflush(stderr);
        // Skips destructors and exit handlers, which also means no stream is flushed for us, hence
        // the fflush before it.
        std::_Exit(EXIT_FAILURE);
    }
    // The context holds only a pointer to the category, so its text is copied to outlive this
    // call.
    opening.held.append({type, QByteArray(context.category), text});
}

std::string ProgramName(int argc, char **argv)
{
    if (argc < 1 || !argv[0] || !*argv[0])
        return "application";
    // "/usr/bin/demo.bin" gives "demo".
    return std::filesystem::path(argv[0]).stem().string();
}

void PrepareUnscaledDisplay()
{
    // Stored positions, sizes and font heights are pixels on every screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char *scaling :
        {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(scaling);
}

} // namespace

void PrepareDisplay()
{
    PrepareUnscaledDisplay();
    // Nothing takes keyboard focus, so no input method is ever used: none is loaded.
    qunsetenv("QT_IM_MODULES");
    qputenv("QT_IM_MODULE", "none");
    LoadFontConfiguration();
}

std::unique_ptr<QApplication> OpenDisplay(int &argc, char **argv)
{
    // Must precede the QApplication, which reads these variables while it is constructed.
    PrepareDisplay();
    DisplayOpening &opening = Opening();
    {
        QMutexLocker lock(&opening.mutex);
        opening.programName = ProgramName(argc, argv);
        opening.active = true;
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldDisplayMessage);
    // Qt keeps referring to argc and argv, so both must outlive the returned object.
    auto core = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QList<HeldMessage> held;
    {
        QMutexLocker lock(&opening.mutex);
        opening.active = false;
        // Taken under the lock but passed on after its release.
        held = std::exchange(opening.held, {});
    }
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return core;
}

} // namespace Vcl
