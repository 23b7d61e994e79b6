/*
 * Acts as a Wayland client that owns a virtual pointer and a virtual keyboard on the compositor's
 * seat. Connecting collects the needed globals from the registry, creates both devices and uploads
 * a keymap; after that, calls turn into protocol requests. Input requests are followed by a
 * roundtrip, so the compositor has processed them when the call returns, though the window
 * receiving the input may not have reacted yet.
 */
#include "VirtualInput.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <ctime>
#include <iterator>
#include <linux/input-event-codes.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace Wayland {

namespace {

// Wheel directions have no button code here and give nullopt; they travel as axis events through
// turn().
std::optional<uint32_t> linuxButton(E2e::Button button)
{
    switch (button) {
    case E2e::LeftButton:
        return BTN_LEFT;
    case E2e::MiddleButton:
        return BTN_MIDDLE;
    case E2e::RightButton:
        return BTN_RIGHT;
    case E2e::BackButton:
        return BTN_SIDE;
    case E2e::ForwardButton:
        return BTN_EXTRA;
    default:
        return std::nullopt;
    }
}

// The axis and the sign of one click of a wheel button, as X numbers them.
std::optional<std::pair<uint32_t, int>> wheelAxis(E2e::Button wheel)
{
    switch (wheel) {
    case E2e::WheelUp:
        return std::pair(uint32_t(WL_POINTER_AXIS_VERTICAL_SCROLL), -1);
    case E2e::WheelDown:
        return std::pair(uint32_t(WL_POINTER_AXIS_VERTICAL_SCROLL), 1);
    case E2e::WheelLeft:
        return std::pair(uint32_t(WL_POINTER_AXIS_HORIZONTAL_SCROLL), -1);
    case E2e::WheelRight:
        return std::pair(uint32_t(WL_POINTER_AXIS_HORIZONTAL_SCROLL), 1);
    default:
        return std::nullopt;
    }
}

// US keys as every XKB installation knows them; the compositor resolves the includes.
constexpr char keymap[] = "xkb_keymap {\n"
                          "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                          "  xkb_types { include \"complete\" };\n"
                          "  xkb_compat { include \"complete\" };\n"
                          "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                          "};\n";

} // namespace

// Runs inside the first roundtrip of connect(), once for each global announced; data is the object
// given to wl_registry_add_listener. The first seat is kept if there are several, other interfaces
// are passed over, and binding version 1 asks for no more than any compositor offering the
// interface has.
void VirtualInput::onGlobal(
    void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *self = static_cast<VirtualInput *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
        self->m_seat
            = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        self->m_manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->m_keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

// Fills *error on failure, so it must not be null. The object may then be only partly set up,
// which is why the destructor tests its pointers one by one.
std::unique_ptr<VirtualInput> VirtualInput::connect(
    const QString &socketPath, QSize outputSize, QString *error)
{
    std::unique_ptr<VirtualInput> input(new VirtualInput);
    input->m_outputSize = outputSize;
    input->m_display = wl_display_connect(socketPath.toLocal8Bit().constData());
    if (!input->m_display) {
        *error = QStringLiteral("cannot connect to %1").arg(socketPath);
        return nullptr;
    }
    // Static because libwayland keeps the pointer to the listener and does not copy it. Removed
    // globals are ignored.
    static const wl_registry_listener listener {
        &VirtualInput::onGlobal, [](void *, wl_registry *, uint32_t) {}};
    input->m_registry = wl_display_get_registry(input->m_display);
    wl_registry_add_listener(input->m_registry, &listener, input.get());
    // The globals arrive during this roundtrip; a pointer still null afterwards means that the
    // compositor did not announce that interface.
    wl_display_roundtrip(input->m_display);
    if (!input->m_seat || !input->m_manager || !input->m_keyboardManager) {
        *error = QStringLiteral("the compositor offers no %1")
                     .arg(!input->m_seat         ? "wl_seat"
                             : !input->m_manager ? "zwlr_virtual_pointer_manager_v1"
                                                 : "zwp_virtual_keyboard_manager_v1");
        return nullptr;
    }
    input->m_pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(input->m_manager, input->m_seat);
    input->m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        input->m_keyboardManager, input->m_seat);
    // The keymap has to come before the first key: the protocol makes a key without one an error,
    // which would end the connection.
    if (!input->sendKeymap()) {
        *error = QStringLiteral("cannot hand the keyboard its keymap");
        return nullptr;
    }
    wl_display_roundtrip(input->m_display);
    return input;
}

// Devices go before the managers that created them, and the display last, since the other objects
// belong to its connection. The roundtrip gets the destroy requests handled before that connection
// closes.
VirtualInput::~VirtualInput()
{
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_pointer)
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_manager)
        zwlr_virtual_pointer_manager_v1_destroy(m_manager);
    if (m_keyboardManager)
        zwp_virtual_keyboard_manager_v1_destroy(m_keyboardManager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display) {
        wl_display_roundtrip(m_display);
        wl_display_disconnect(m_display);
    }
}

// Milliseconds of the monotonic clock, so 5 s and 250000000 ns give 5250. The cut to 32 bits wraps
// after about 49 days, which event timestamps allow for.
uint32_t VirtualInput::now() const
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return uint32_t(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

// The frame marks the pointer events before it as belonging together; the compositor may hold them
// back until it arrives.
void VirtualInput::endFrame()
{
    zwlr_virtual_pointer_v1_frame(m_pointer);
    wl_display_roundtrip(m_display);
}

void VirtualInput::moveTo(QPoint position)
{
    // Absolute positions map x / x_extent onto the output layout: extents of the layout's size
    // give whole pixels.
    const QPoint clamped(qBound(0, position.x(), m_outputSize.width() - 1),
        qBound(0, position.y(), m_outputSize.height() - 1));
    // On a 1024 x 768 output a request for (2000, -5) is sent as (1023, 0), and that clamped point
    // is also the one remembered.
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, now(), uint32_t(clamped.x()),
        uint32_t(clamped.y()), uint32_t(m_outputSize.width()), uint32_t(m_outputSize.height()));
    m_position = clamped;
    endFrame();
}

// A button without a code, such as a wheel direction, sends nothing at all, not even a frame.
void VirtualInput::button(E2e::Button which, bool press)
{
    const std::optional<uint32_t> code = linuxButton(which);
    if (!code)
        return;
    zwlr_virtual_pointer_v1_button(m_pointer, now(), *code,
        press ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    endFrame();
}

void VirtualInput::press(E2e::Button which)
{
    button(which, true);
}

void VirtualInput::release(E2e::Button which)
{
    button(which, false);
}

void VirtualInput::turn(E2e::Button wheel)
{
    const std::optional<std::pair<uint32_t, int>> axis = wheelAxis(wheel);
    if (!axis)
        return;
    // One notch as a mouse wheel reports it: 15 units and one discrete step.
    zwlr_virtual_pointer_v1_axis_source(m_pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    // WheelUp sends -15 with step -1, WheelRight sends 15 with step 1 on the horizontal axis.
    // Source and step share one frame, so they are read as one turn of a wheel.
    zwlr_virtual_pointer_v1_axis_discrete(
        m_pointer, now(), axis->first, wl_fixed_from_int(15 * axis->second), axis->second);
    endFrame();
}

bool VirtualInput::sendKeymap()
{
    // The keymap goes by file descriptor, the terminating NUL included.
    const int file = memfd_create("keymap", MFD_CLOEXEC);
    if (file < 0)
        return false;
    // A short write counts as failure, and then no keymap is sent: the compositor maps the
    // announced size and must find all of it in the file.
    const bool written = write(file, keymap, sizeof keymap) == ssize_t(sizeof keymap);
    if (written)
        zwp_virtual_keyboard_v1_keymap(
            m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file, uint32_t(sizeof keymap));
    // Once this returns, the compositor has received its own copy of the descriptor, and ours can
    // be closed.
    wl_display_roundtrip(m_display);
    close(file);
    return written;
}

void VirtualInput::typeKey(uint32_t code)
{
    typeShortcut({code});
}

// Codes are evdev key codes, pressed in the order given and released in reverse: Ctrl and C give
// Ctrl down, C down, C up, Ctrl up, so the modifier is held throughout. The roundtrip after each
// event keeps presses and releases distinct steps for the compositor. With an empty list nothing
// is sent.
void VirtualInput::typeShortcut(std::initializer_list<uint32_t> codes)
{
    for (const uint32_t code : codes) {
        zwp_virtual_keyboard_v1_key(m_keyboard, now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(m_display);
    }
    for (auto code = std::rbegin(codes); code != std::rend(codes); ++code) {
        zwp_virtual_keyboard_v1_key(m_keyboard, now(), *code, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(m_display);
    }
}

} // namespace Wayland
