#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace Vcl {

struct TExtent {
    int Width = 0;
    int Height = 0;
};

// The far edges of the visible children in content coordinates: their Left and Top count from
// the visible origin, which lies at the scroll position. A child is any class with the control's
// Visible, Left, Top, Width and Height. In 64 bits and then clamped: the sizes come from outside.
template <class Child>
TExtent ContentExtent(std::span<Child *const> children, int horzPosition, int vertPosition)
{
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    for (const Child *child : children) {
        if (!child->Visible())
            continue;
        right = std::max(right, std::int64_t(horzPosition) + child->Left() + child->Width());
        bottom = std::max(bottom, std::int64_t(vertPosition) + child->Top() + child->Height());
    }
    const auto clamp
        = [](std::int64_t value) { return int(std::clamp<std::int64_t>(value, 0, INT32_MAX)); };
    return {clamp(right), clamp(bottom)};
}

// Which bars a scrolling control shows and the client area they leave.
struct TScrollBarLayout {
    bool HorzShown = false;
    bool VertShown = false;
    int ClientWidth = 0;
    int ClientHeight = 0;
};

// A bar is shown, where it is allowed, while the content does not fit; a shown bar takes
// `thickness` pixels of room from the other direction.
constexpr TScrollBarLayout LayOutScrollBars(
    TExtent area, TExtent content, int thickness, bool horzAllowed, bool vertAllowed)
{
    bool horzShown = horzAllowed && content.Width > area.Width;
    bool vertShown = vertAllowed && content.Height > area.Height;
    if (horzShown && !vertShown)
        vertShown = vertAllowed && content.Height > area.Height - thickness;
    if (vertShown && !horzShown)
        horzShown = horzAllowed && content.Width > area.Width - thickness;
    return {horzShown, vertShown, std::max(0, area.Width - (vertShown ? thickness : 0)),
        std::max(0, area.Height - (horzShown ? thickness : 0))};
}

} // namespace Vcl
