/*
 * Maps a launcher's show command to a start state; 10, like every value but 3 and 7, gives Normal.
 */
#include "ApplicationPlatform.h"

namespace Vcl {

TShowState ShowStateForShowCommand(int showCommand)
{
    constexpr int showMaximized = 3;
    constexpr int showMinimizedNoActivate = 7;
    switch (showCommand) {
    case showMaximized:
        return TShowState::Maximized;
    case showMinimizedNoActivate:
        return TShowState::MinimizedNoActivate;
    default:
        return TShowState::Normal;
    }
}

} // namespace Vcl
