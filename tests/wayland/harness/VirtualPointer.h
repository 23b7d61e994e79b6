#pragma once

#include "Buttons.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace Wayland {

// A pointer device of the test's own on the compositor's seat, driven through the wlroots
// virtual-pointer protocol like a mouse. It lives as long as the object: when it goes, the seat
// loses its pointer and the clients their wl_pointer. Every request is a frame of its own that
// the compositor has handled when the call returns.
class VirtualPointer {
public:
    // Null, with the reason, when the compositor lacks the protocol or a seat.
    static std::unique_ptr<VirtualPointer> connect(
        const QString &socketPath, QSize outputSize, QString *error);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer &) = delete;
    VirtualPointer &operator=(const VirtualPointer &) = delete;

    QPoint position() const { return m_position; }
    void moveTo(QPoint position);
    void press(E2e::Button button);
    void release(E2e::Button button);
    // One click of the wheel, for the wheel's buttons.
    void turn(E2e::Button wheel);

private:
    VirtualPointer() = default;
    static void onGlobal(
        void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void button(E2e::Button button, bool press);
    void endFrame();
    uint32_t now() const;

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *m_manager = nullptr;
    zwlr_virtual_pointer_v1 *m_pointer = nullptr;
    QSize m_outputSize;
    QPoint m_position;
};

} // namespace Wayland
