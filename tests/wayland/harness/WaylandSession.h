#pragma once

#include "InputDevices.h"
#include "ScrollCases.h"
#include "WaylandProgram.h"

#include <memory>

namespace Wayland {

// One run of the program on the compositor with the virtual pointer that drives it, in the
// scroll box's client coordinates: each action returns once the program has handled it. The
// pointer lets go of its buttons before the program is ended.
class WaylandSession : public E2e::ScrollDesk {
public:
    static std::unique_ptr<WaylandSession> start(
        Compositor &compositor, const E2e::ProgramOptions &options, QString *error);
    ~WaylandSession() override;

    WaylandProgram &program() { return m_program; }

    QPoint pointer() const override;
    void moveTo(QPoint boxPoint) override;
    // To a point of the output, which may lie outside the window.
    void moveToScreen(QPoint screenPoint);
    void press(E2e::Button button) override;
    void release(E2e::Button button) override;
    void turn(E2e::Button wheel) override;
    E2e::WindowShot shot() override;
    // What the program last set on the wire; the arrow's stand-in, empty, before it set any.
    E2e::CursorImage cursor() override;
    // The window stays where the compositor put it: the cases that take it away are X11's.
    QByteArray changeWindow(E2e::Action action) override;
    bool windowShown() override { return true; }
    bool resizeClient(QSize size) override;
    void focus() override;
    void typeKey(E2e::Key key) override;
    InputDevices &input() { return *m_input; }

private:
    WaylandSession(Compositor &compositor, const E2e::ProgramOptions &options);
    // Whether the window has the pointer: it hears of what the pointer does, even away from it
    // while a button pressed on it is held.
    bool hasPointer() const;
    // Sends the input, which returns whether the compositor must send the program a pointer
    // frame for it, and returns once the program has handled it.
    template <typename Send> void pointerInput(Send send);

    WaylandProgram m_program;
    std::unique_ptr<InputDevices> m_input;
    QList<E2e::Button> m_held;
    // Whether the compositor moves or resizes the window as the program asked it to on a press
    // on its title bar or border: then the compositor keeps the pointer while the button is held.
    bool compositorHoldsPointer() const;
    int interactiveRequests() const;

    // The first of the buttons held was pressed on the window, which thereby holds the pointer.
    bool m_grabbed = false;
    // The program's requests to move or resize the window before that press.
    int m_requestsBeforePress = 0;
    // The paints of the window the last picture that held still showed, and the pictures the
    // stream had delivered then.
    int m_stillAt = -1;
    int m_stillPictures = 0;
};

} // namespace Wayland
