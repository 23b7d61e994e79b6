#pragma once

#include "InputDevices.h"

#include <QSize>
#include <QString>

#include <cstdint>

#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace Wayland {

// A pointer and a keyboard of the test's own on the compositor's seat, driven through the
// virtual-pointer and virtual-keyboard protocols like a mouse and a keyboard. They live as long
// as the object: when the pointer goes, the seat loses its pointer capability and the clients
// their wl_pointer. Every request is a frame of its own that the compositor has handled when the
// call returns.
class VirtualInput : public InputDevices {
public:
    // Null, with the reason, when the compositor lacks a protocol or a seat.
    static std::unique_ptr<VirtualInput> connect(
        const QString &socketPath, QSize outputSize, QString *error);
    ~VirtualInput() override;
    VirtualInput(const VirtualInput &) = delete;
    VirtualInput &operator=(const VirtualInput &) = delete;

    void moveTo(QPoint position) override;
    void press(E2e::Button button) override;
    void release(E2e::Button button) override;
    void turn(E2e::Button wheel) override;
    void typeKey(uint32_t code) override;
    void typeShortcut(std::initializer_list<uint32_t> codes) override;

private:
    VirtualInput() = default;
    static void onGlobal(
        void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void button(E2e::Button button, bool press);
    bool sendKeymap();
    void endFrame();
    uint32_t now() const;

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *m_manager = nullptr;
    zwlr_virtual_pointer_v1 *m_pointer = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_keyboardManager = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    QSize m_outputSize;
};

} // namespace Wayland
