#include "WaylandMain.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace Wayland {

QString missingPrerequisite()
{
    if (SwayCompositor::program().isEmpty())
        return QStringLiteral("sway is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty())
        return QStringLiteral("grim is not installed");
    const QDir platforms(
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("*qwayland*")}).isEmpty())
        return QStringLiteral("Qt's wayland platform plugin is not installed (qt6-wayland)");
    return {};
}

} // namespace Wayland
