#pragma once

#include "SwayCompositor.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

namespace Wayland {

// CTest's SKIP_RETURN_CODE for the Wayland suites: the compositor cannot start here.
inline constexpr int compositorUnavailable = 77;

// Why the program cannot be run on sway here; empty when it can be tried.
QString missingPrerequisite();

// Starts the compositor and runs the suite, constructed with it, as QTest's main does; without
// a compositor the suite is skipped with the reason.
template <typename Suite>
int runSuite(int argc, char *argv[], Decorations decorations = Decorations::ServerSide)
{
    QCoreApplication application(argc, argv);
    QString reason = missingPrerequisite();
    std::unique_ptr<SwayCompositor> sway
        = reason.isEmpty() ? SwayCompositor::start(decorations, &reason) : nullptr;
    if (!sway) {
        std::printf("SKIP: %s\n", qPrintable(reason));
        return compositorUnavailable;
    }
    Suite suite(*sway);
    return QTest::qExec(&suite, argc, argv);
}

} // namespace Wayland
