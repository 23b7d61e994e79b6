#pragma once

#include "XDisplay.h"

#include <QList>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>

#include <functional>

namespace E2e {

// A stream of random real input for the program's window: presses and releases of the buttons that
// drag (left) or end a drag (right, middle) and of those that must do nothing (back, forward),
// wheel turns, pointer moves inside, exactly on and past every edge of the scroll box's visible
// area and far outside the window, scroll-bar gestures and window resizes. Events go out unpaced:
// the caller syncs and checks between batches; resizes wait for the program to be idle before and
// after (the settle callback).
class RandomInput {
public:
    RandomInput(XDisplay &display, WindowId window, QRect client, quint32 sequence,
        std::function<void()> settle);
    ~RandomInput();
    RandomInput(const RandomInput &) = delete;
    RandomInput &operator=(const RandomInput &) = delete;

    // The window's client area on the screen, when someone else moved or resized it.
    void setClient(const QRect &client) { m_client = client; }
    QRect client() const { return m_client; }

    // Sends one random gesture; returns the number of input events it took.
    int sendGesture();
    // Lets go of every button still held; returns the number of events that took.
    int releaseAll();
    // Moves the pointer to a point of the scroll box's client area; the number of events (0 or 1).
    int moveToBox(QPoint boxPoint);
    int press(int button);
    int release(int button);

    // False when no drag can be in progress: no left press since the last release of the left,
    // right or middle button. True says only that one may be.
    bool mayBeDragging() const { return m_mayBeDragging; }
    int resizes() const { return m_resizes; }

private:
    QSize boxSize() const;
    QPoint randomBoxPoint();
    int edgeCoordinate(int extent);
    QPoint outsideTheWindow();

    int moveTo(QPoint screenPoint);
    bool onABar(QPoint screenPoint) const;
    QPoint offTheBars();
    bool mayPress(int button) const;

    int nudge();
    int pressSomething();
    int releaseSomething();
    int turnWheel();
    int useScrollBar();
    void resize();

    XDisplay &m_display;
    WindowId m_window = 0;
    QRect m_client;
    QRandomGenerator m_random;
    std::function<void()> m_settle;
    QPoint m_pointer;
    QList<int> m_held;
    bool m_mayBeDragging = false;
    // Where the first of the buttons held went down: the window there gets every press until all
    // are up again.
    enum class ChordStart { Inside, OnABar, Outside };
    ChordStart m_chordStart = ChordStart::Inside;
    int m_resizes = 0;
};

} // namespace E2e
