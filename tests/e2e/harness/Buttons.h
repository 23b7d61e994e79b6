#pragma once

namespace E2e {

// Pointer buttons as X numbers them (XTest's numbers); the wheel turns as buttons 4 to 7. The
// Wayland pointer maps them onto Linux input codes and axis steps.
enum Button : int {
    LeftButton = 1,
    MiddleButton = 2,
    RightButton = 3,
    WheelUp = 4,
    WheelDown = 5,
    WheelLeft = 6,
    WheelRight = 7,
    BackButton = 8,
    ForwardButton = 9,
};

} // namespace E2e
