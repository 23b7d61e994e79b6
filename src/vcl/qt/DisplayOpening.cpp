#include "vcl/qt/DisplayOpening.h"

#include "vcl/linux/FontConfiguration.h"
#include "vcl/qt/SessionBus.h"

#include <QApplication>
#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Vcl {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// What libraries write to stderr themselves while the display opens (Xlib's word on a refused
// authorisation): held like Qt's messages, and passed on unless opening fails.
class HeldStandardError {
public:
    HeldStandardError()
    {
#ifdef Q_OS_LINUX
        std::fflush(stderr);
        const int held = ::memfd_create("held-stderr", MFD_CLOEXEC);
        m_original = held < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_original < 0 || ::dup2(held, STDERR_FILENO) < 0) {
            if (m_original >= 0)
                ::close(std::exchange(m_original, -1));
        }
        if (held >= 0)
            ::close(held);
#endif
    }
    ~HeldStandardError()
    {
        PassOn();
    }
    HeldStandardError(const HeldStandardError &) = delete;
    HeldStandardError &operator=(const HeldStandardError &) = delete;

    // Puts stderr back and returns what was written meanwhile, at most `limit` bytes of it.
    QByteArray Release(qsizetype limit = 64 * 1024)
    {
        QByteArray text;
#ifdef Q_OS_LINUX
        if (m_original < 0)
            return text;
        std::fflush(stderr);
        const off_t size = ::lseek(STDERR_FILENO, 0, SEEK_END);
        text.resize(size > 0 ? qsizetype(qMin<off_t>(size, off_t(limit))) : 0);
        const ssize_t read
            = text.isEmpty() ? 0 : ::pread(STDERR_FILENO, text.data(), text.size(), 0);
        text.resize(qMax<ssize_t>(read, 0));
        ::dup2(m_original, STDERR_FILENO);
        ::close(std::exchange(m_original, -1));
#else
        Q_UNUSED(limit);
#endif
        return text;
    }

    // Puts stderr back and writes there what was held.
    void PassOn()
    {
        const QByteArray text = Release();
        if (!text.isEmpty()) {
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
            std::fflush(stderr);
        }
    }

private:
    int m_original = -1;
};

struct DisplayOpening {
    QMutex mutex; // Qt's platform plugins may log from threads of their own
    bool active = false;
    QList<HeldMessage> held;
    std::string programName;
    HeldStandardError *standardError = nullptr;
    // What Qt is given as the command line, for as long as the application object lives.
    int argumentCount = 0;
    char *arguments[2] = {nullptr, nullptr};
};

DisplayOpening &Opening()
{
    static DisplayOpening opening;
    return opening;
}

QString DisplayFailureReason(
    const QList<HeldMessage> &held, const QString &fatalText, const QByteArray &written)
{
    QString reason = fatalText.section(u'\n', 0, 0).trimmed();
    for (const HeldMessage &message : held) {
        const bool problem = message.type == QtWarningMsg || message.type == QtCriticalMsg;
        if (problem && message.category.startsWith("qt.qpa")) {
            reason = message.text.trimmed();
            break;
        }
    }
    // The first line a library wrote itself, such as the X server's reason for refusing.
    for (const QByteArray &line : written.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return QStringLiteral("%1 (%2)").arg(reason, text.left(200));
    }
    return reason;
}

void HoldDisplayMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    DisplayOpening &opening = Opening();
    QMutexLocker lock(&opening.mutex);
    if (!opening.active) { // a thread that logged just as the display opened
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        const QByteArray written
            = opening.standardError ? opening.standardError->Release() : QByteArray();
        std::fprintf(stderr, "%s: cannot open a display: %s\n", opening.programName.c_str(),
            DisplayFailureReason(opening.held, text, written).toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    opening.held.append({type, QByteArray(context.category), text});
}

std::string ProgramName(int argc, char **argv)
{
    if (argc < 1 || !argv[0] || !*argv[0])
        return "application";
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

// Without XDG_RUNTIME_DIR, Qt makes a runtime directory of its own under the temporary directory
// while it opens the display, only to look for a Flatpak marker there, warns about it and leaves
// it. Meanwhile the temporary directory is one where nothing can be made; its warnings are dropped.
class NoFallbackRuntimeDirectory {
public:
    NoFallbackRuntimeDirectory()
        : m_active(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    {
        if (!m_active)
            return;
        if (qEnvironmentVariableIsSet("TMPDIR"))
            m_previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/dev/null");
    }
    ~NoFallbackRuntimeDirectory()
    {
        if (!m_active)
            return;
        if (m_previous)
            qputenv("TMPDIR", *m_previous);
        else
            qunsetenv("TMPDIR");
    }
    NoFallbackRuntimeDirectory(const NoFallbackRuntimeDirectory &) = delete;
    NoFallbackRuntimeDirectory &operator=(const NoFallbackRuntimeDirectory &) = delete;

    bool Drops(const HeldMessage &message) const
    {
        return m_active && message.text.startsWith(QLatin1String("QStandardPaths: "));
    }

private:
    bool m_active;
    std::optional<QByteArray> m_previous;
};

} // namespace

void PrepareDisplay()
{
    PrepareUnscaledDisplay();
    // Nothing takes keyboard focus, so no input method is ever used: none is loaded.
    qunsetenv("QT_IM_MODULES");
    qputenv("QT_IM_MODULE", "none");
    LoadFontConfiguration();
    KeepSessionBusFromAutolaunching();
}

std::unique_ptr<QApplication> OpenDisplay(int &argc, char **argv)
{
    PrepareDisplay();
    DisplayOpening &opening = Opening();
    {
        QMutexLocker lock(&opening.mutex);
        opening.programName = ProgramName(argc, argv);
        opening.active = true;
    }
    // The program reads no command line: Qt gets the program's name alone, and none of its own
    // options (-platform, -geometry, -stylesheet, -reverse, ...) act.
    opening.argumentCount = argc > 0 && argv[0] ? 1 : 0;
    opening.arguments[0] = opening.argumentCount ? argv[0] : nullptr;
    std::unique_ptr<QApplication> core;
    const NoFallbackRuntimeDirectory runtimeDirectory;
    {
        HeldStandardError standardError;
        {
            QMutexLocker lock(&opening.mutex);
            opening.standardError = &standardError;
        }
        const QtMessageHandler previous = qInstallMessageHandler(HoldDisplayMessage);
        core = std::make_unique<QApplication>(opening.argumentCount, opening.arguments);
        qInstallMessageHandler(previous);
        QMutexLocker lock(&opening.mutex);
        opening.standardError = nullptr;
    }
    QList<HeldMessage> held;
    {
        QMutexLocker lock(&opening.mutex);
        opening.active = false;
        held = std::exchange(opening.held, {});
    }
    held.removeIf([&](const HeldMessage &message) { return runtimeDirectory.Drops(message); });
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return core;
}

} // namespace Vcl
