#pragma once

#include <memory>

class QApplication;

namespace Vcl {

// Opens the display unscaled: stored positions, sizes and font heights are pixels on every screen.
// Qt sees the program's name of the command line only. What Qt and the libraries below it log
// meanwhile is held back: should opening fail, the process ends with one line on stderr saying
// why and exit code 1, instead of Qt's screenful and abort; should it succeed, the messages go out
// as usual.
std::unique_ptr<QApplication> OpenDisplay(int &argc, char **argv);

// What OpenDisplay settles before Qt starts: no scaling, no input method, the font
// configuration, no session bus autolaunched. Apart for benchmarks that start Qt themselves.
void PrepareDisplay();

} // namespace Vcl
