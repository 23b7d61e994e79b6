/*
 * The newest screen object becomes the global one, and clears it when destroyed.
 */
#include "Screen.h"

namespace Vcl {

TScreen *Screen = nullptr;

TScreen::TScreen(QObject *parent)
    : QObject(parent)
{
    Screen = this;
}

TScreen::~TScreen()
{
    if (Screen == this)
        Screen = nullptr;
}

} // namespace Vcl
