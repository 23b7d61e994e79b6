// The yardstick for start-up: the plain Qt version of the window, its caption in the face named
// by the first argument, if any.
#include "StraightforwardWindow.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const std::optional<QString> face
        = argc > 1 ? std::optional(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    StraightforwardWindow window(face);
    window.show();
    return application.exec();
}
