// The hit test of controls on plain rectangles: which edges belong to a control, bounds near the
// int range, and which of overlapping children lies on top.
#include "CoreTest.h"

#include "vcl/ControlGeometry.h"

#include <climits>
#include <string>
#include <vector>

using namespace Vcl;

namespace {

struct ContainRow {
    const char *name;
    int left, top, width, height, x, y;
    bool inside;
};

std::vector<ContainRow> containRows()
{
    return {
        {"top-left corner belongs to it", 10, 20, 30, 40, 10, 20, true},
        {"last pixel inside", 10, 20, 30, 40, 39, 59, true},
        {"right edge does not", 10, 20, 30, 40, 40, 30, false},
        {"bottom edge does not", 10, 20, 30, 40, 20, 60, false},
        {"left of it", 10, 20, 30, 40, 9, 30, false},
        {"empty bounds hold nothing", 10, 20, 0, 40, 10, 30, false},
        {"bounds reaching past the int range", INT_MAX - 5, 0, 100, 10, INT_MAX, 5, true},
        {"a point far to the left of bounds near the end", INT_MAX - 5, 0, 100, 10, INT_MIN, 5,
            false},
        {"negative position", -50, -50, 20, 20, -31, -31, true},
    };
}

struct Child {
    std::string name;
    int left, top, width, height;
    bool visible = true;
    bool windowed = false;
    bool HasWindow() const { return windowed; }
    bool Visible() const { return visible; }
    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }
};

struct HitRow {
    const char *name;
    int x, y;
    std::string hit;
};

// The picture under the panel's window, a later drawn control over the picture, a hidden one on
// top of everything.
std::vector<HitRow> hitRows()
{
    return {
        {"the windowed control above the drawn ones", 30, 30, "Panel"},
        {"the later of two drawn controls", 110, 110, "Label"},
        {"the picture alone", 60, 80, "Picture"},
        {"a hidden control is not hit", 5, 5, ""},
        {"nothing there", 300, 300, ""},
    };
}

} // namespace

CORE_DATA_TEST(ControlGeometry, boundsContain, ContainRow, containRows)
{
    CORE_COMPARE(BoundsContain(row.left, row.top, row.width, row.height, row.x, row.y), row.inside);
}

CORE_DATA_TEST(ControlGeometry, childAt, HitRow, hitRows)
{
    Child panel {"Panel", 20, 20, 50, 50, true, true};
    Child picture {"Picture", 10, 10, 140, 140};
    Child label {"Label", 100, 100, 40, 40};
    Child hidden {"Hidden", 0, 0, 400, 400, false, true};
    const std::vector<Child *> children {&panel, &picture, &label, &hidden};
    const Child *hit = ChildAt(std::span<Child *const>(children), row.x, row.y);
    CORE_COMPARE(hit ? hit->name : std::string(), row.hit);
}
