#pragma once

#include "XDisplay.h"

#include <QSet>

#include <functional>

namespace E2e {

// The mouse, driven through XTest like a user would. After every action it waits for the
// program to react (the settle callback), so each event reaches the program on its own.
class Pointer {
public:
    Pointer(XDisplay &display, std::function<void()> settle);
    // Releases every button still held, so that no test leaves one pressed for the next.
    ~Pointer();
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    QPoint position() const { return m_position; }
    void moveTo(QPoint position);
    // Travels to the position in steps of at most `step` pixels along each axis.
    void moveInSteps(QPoint position, int step = 4);
    void press(int button);
    void release(int button);
    void click(int button);
    void releaseAll();

private:
    XDisplay &m_display;
    std::function<void()> m_settle;
    QPoint m_position;
    QSet<int> m_held;
};

} // namespace E2e
