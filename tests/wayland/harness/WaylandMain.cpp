/*
 * Turns a compositor's name into a check of what it needs here and into its launch; runSuite
 * launches only when the check returns no reason.
 */
#include "WaylandMain.h"

#include "KWinCompositor.h"
#include "MutterCompositor.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace Wayland {

QString missingPrerequisite(const QString &compositor)
{
    const QDir platforms(
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // Matches file names only and loads nothing; a missing platforms directory lists as empty and
    // so gives the same reason.
    if (platforms.entryList({QStringLiteral("*qwayland*")}).isEmpty())
        return QStringLiteral("Qt's wayland platform plugin is not installed (qt6-wayland)");
    if (compositor == QLatin1String("mutter"))
        return MutterCompositor::missingPrerequisite();
    if (compositor == QLatin1String("kwin"))
        return KWinCompositor::missingPrerequisite();
    // Only sway gets past this line, so the checks below are its own; an unknown or empty name
    // stops here.
    if (compositor != QLatin1String("sway"))
        return QStringLiteral("no compositor called %1").arg(compositor);
    if (SwayCompositor::program().isEmpty())
        return QStringLiteral("sway is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty())
        return QStringLiteral("grim is not installed");
    return {};
}

std::unique_ptr<Compositor> startCompositor(const QString &compositor, QString *error)
{
    if (compositor == QLatin1String("mutter"))
        return MutterCompositor::start(error);
    if (compositor == QLatin1String("kwin"))
        return KWinCompositor::start(error);
    // Every other name ends up as sway, so names must pass missingPrerequisite first.
    return SwayCompositor::start(Decorations::ServerSide, error);
}

} // namespace Wayland
