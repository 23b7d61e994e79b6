#pragma once

#include <cstdint>
#include <span>

namespace Vcl {

// Whether a point of the parent's client area lies in a control's bounds: the left and top edges
// belong to it, the right and bottom ones do not. In 64 bits: bounds from outside may reach past
// the int range.
constexpr bool BoundsContain(int left, int top, int width, int height, int x, int y)
{
    const std::int64_t dx = std::int64_t(x) - left;
    const std::int64_t dy = std::int64_t(y) - top;
    return dx >= 0 && dx < width && dy >= 0 && dy < height;
}

// The topmost visible child under a point of the client area: windowed children lie above drawn
// ones, and of each kind a later child above an earlier one. A child is any class with the
// control's HasWindow, Visible, Left, Top, Width and Height.
template <class Child> Child *ChildAt(std::span<Child *const> children, int x, int y)
{
    for (bool windowed : {true, false}) {
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Child *child = *it;
            if (child->HasWindow() == windowed && child->Visible()
                && BoundsContain(
                    child->Left(), child->Top(), child->Width(), child->Height(), x, y))
                return child;
        }
    }
    return nullptr;
}

} // namespace Vcl
