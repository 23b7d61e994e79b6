/*
 * Sets up the application, has it create the main form, runs it and returns its exit code.
 */
#include "Unit1.h"

#include "vcl/Application.h"

using namespace Vcl;

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return Application->ExitCode();
}
