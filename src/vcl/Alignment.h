#pragma once

#include "Types.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Vcl {

namespace AlignmentDetail {

// A few children fit without allocating; more spill to the heap.
template <class Child> class ChildList {
public:
    void Append(Child *child)
    {
        if (m_size < m_inline.size()) {
            m_inline[m_size++] = child;
            return;
        }
        if (m_heap.empty())
            m_heap.assign(m_inline.begin(), m_inline.end());
        m_heap.push_back(child);
        ++m_size;
    }
    std::span<Child *> Items()
    {
        return m_heap.empty() ? std::span<Child *>(m_inline.data(), m_size)
                              : std::span<Child *>(m_heap);
    }

private:
    std::array<Child *, 8> m_inline {};
    std::vector<Child *> m_heap;
    std::size_t m_size = 0;
};

// The visible children of one alignment in the order they take their place: from the edge they
// align to inwards, by where they are now. Of those at the same place, `changed` goes first to the
// top or left edge, last to the bottom or right one, and the rest keep their order there, or the
// reverse of it, as the class library inserts them; drawn children count before windowed ones.
template <class Child>
void AlignOrder(
    ChildList<Child> &list, std::span<Child *const> children, TAlign align, const Child *changed)
{
    const auto takesPart
        = [align](const Child *child) { return child->Align() == align && child->Visible(); };
    if (changed && takesPart(changed))
        list.Append(const_cast<Child *>(changed));
    for (bool windowed : {false, true}) {
        for (Child *child : children) {
            if (child != changed && child->HasWindow() == windowed && takesPart(child))
                list.Append(child);
        }
    }
    // The far edge, in 64 bits, for the bottom and right.
    const auto key = [align](const Child *child) -> std::int64_t {
        switch (align) {
        case alTop:
            return child->Top();
        case alBottom:
            return -(std::int64_t(child->Top()) + child->Height());
        case alLeft:
            return child->Left();
        case alRight:
            return -(std::int64_t(child->Left()) + child->Width());
        default:
            return 0;
        }
    };
    const std::span<Child *> items = list.Items();
    if (align == alBottom || align == alRight)
        std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(),
        [&key](const Child *a, const Child *b) { return key(a) < key(b); });
}

} // namespace AlignmentDetail

// Lays out the aligned children in a client area of the given size: top, bottom, left, right,
// then client, each taking the full width or height of what is left. Of those of one alignment at
// the same place, `changed`, the child that asked, lies nearest a top or left edge and farthest
// from a bottom or right one. A child is any class with the control's Align, Visible, HasWindow,
// Left, Top, Width, Height and SetBounds.
template <class Child>
void AlignChildren(
    std::span<Child *const> children, const Child *changed, int clientWidth, int clientHeight)
{
    // What is left of the client area, in 64 bits: the sizes come from outside and may add up
    // past the int range.
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = clientWidth;
    std::int64_t bottom = clientHeight;
    const auto clamp = [](std::int64_t value) {
        return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        AlignmentDetail::ChildList<Child> list;
        AlignmentDetail::AlignOrder(list, children, align, changed);
        for (Child *child : list.Items()) {
            const int width = clamp(std::max<std::int64_t>(0, right - left));
            const int height = clamp(std::max<std::int64_t>(0, bottom - top));
            switch (align) {
            case alTop:
                child->SetBounds(clamp(left), clamp(top), width, child->Height());
                top += child->Height();
                break;
            case alBottom:
                child->SetBounds(
                    clamp(left), clamp(bottom - child->Height()), width, child->Height());
                bottom -= child->Height();
                break;
            case alLeft:
                child->SetBounds(clamp(left), clamp(top), child->Width(), height);
                left += child->Width();
                break;
            case alRight:
                child->SetBounds(clamp(right - child->Width()), clamp(top), child->Width(), height);
                right -= child->Width();
                break;
            default:
                child->SetBounds(clamp(left), clamp(top), width, height);
                break;
            }
        }
    }
}

} // namespace Vcl
