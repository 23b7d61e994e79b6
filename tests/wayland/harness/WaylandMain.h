#pragma once

#include "SwayCompositor.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <vector>

namespace Wayland {

// CTest's SKIP_RETURN_CODE for the Wayland suites: the compositor cannot start here.
inline constexpr int compositorUnavailable = 77;

// Why the program cannot be run on the compositor (sway, mutter, kwin) here; empty when it can
// be tried.
QString missingPrerequisite(const QString &compositor);
std::unique_ptr<Compositor> startCompositor(const QString &compositor, QString *error);

// Starts the compositor that `--compositor=<name>` names, sway without one, and runs the suite,
// constructed with it, as QTest's main does with the other arguments; without the compositor the
// suite is skipped with the reason.
template <typename Suite> int runSuite(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString name = QStringLiteral("sway");
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--compositor="))
            name = QString::fromLocal8Bit(argument.mid(int(qstrlen("--compositor="))));
        else
            arguments.push_back(argv[i]);
    }
    QString reason = missingPrerequisite(name);
    std::unique_ptr<Compositor> compositor
        = reason.isEmpty() ? startCompositor(name, &reason) : nullptr;
    if (!compositor) {
        std::printf("SKIP: %s\n", qPrintable(reason));
        return compositorUnavailable;
    }
    Suite suite(*compositor);
    return QTest::qExec(&suite, int(arguments.size()), arguments.data());
}

} // namespace Wayland
