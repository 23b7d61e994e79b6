#pragma once

#include "Buttons.h"

#include <QPoint>

#include <cstdint>

namespace Wayland {

// A pointer and a keyboard of the test's own on the compositor's seat, driven like a mouse and a
// keyboard, in the output's pixels. Every call returns once the compositor has taken it in.
class InputDevices {
public:
    virtual ~InputDevices() = default;

    QPoint position() const { return m_position; }
    virtual void moveTo(QPoint position) = 0;
    virtual void press(E2e::Button button) = 0;
    virtual void release(E2e::Button button) = 0;
    // One click of the wheel, for the wheel's buttons.
    virtual void turn(E2e::Button wheel) = 0;
    // Presses and releases the key with this Linux input code.
    virtual void typeKey(uint32_t code) = 0;
    // Presses the keys in order and lets them go in reverse, as a shortcut is typed.
    virtual void typeShortcut(std::initializer_list<uint32_t> codes) = 0;

protected:
    QPoint m_position;
};

} // namespace Wayland
