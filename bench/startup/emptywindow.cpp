// The yardstick for start-up: an empty Qt Widgets window of the program's client size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.resize(334, 192);
    window.show();
    return application.exec();
}
