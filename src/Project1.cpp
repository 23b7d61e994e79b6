#include "Unit1.h"

#include "vcl/LayoutReader.h"
#include "vcl/Screen.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    Vcl::InstallFontSubstitutions();
    Vcl::TScreen screen;
    Form1 = new TForm1();
    Vcl::ReadLayout(Form1, Vcl::FindLayoutResource(QStringLiteral("TForm1")));
    Form1->DoCreate();
    QObject::connect(Form1, &TForm1::Closed, &app, &QApplication::quit);
    Form1->Show();
    const int code = app.exec();
    delete Form1;
    return code;
}
