#pragma once

#include <string_view>

// What the application object needs of a window system: the message loop, an error box and how
// the launcher asked the main window to appear.
namespace Vcl {

// How the main form first appears.
enum class TShowState { Normal, Maximized, MinimizedNoActivate };

// The launcher's show command (SW_...): 3 maximised, 7 minimised without activation, every other
// value the normal state.
TShowState ShowStateForShowCommand(int showCommand);

class IApplicationPlatform {
public:
    // Runs the message loop until QuitMessageLoop; returns the code it was given.
    virtual int RunMessageLoop() = 0;
    virtual void QuitMessageLoop(int exitCode) = 0;
    // Shows an error box with the message (UTF-8), titled with the program's name, over the
    // active window, and returns once it is closed.
    virtual void ShowErrorMessage(std::string_view message) = 0;
    // The show command the launcher passed; 10 (SW_SHOWDEFAULT) where launchers pass none.
    virtual int LauncherShowCommand() = 0;

protected:
    ~IApplicationPlatform() = default;
};

// The platform's one implementation, defined by the platform's part of the layer.
IApplicationPlatform &ApplicationPlatform();

} // namespace Vcl
