#pragma once

#include "XDisplay.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>

#include <functional>
#include <optional>
#include <utility>

namespace E2e {

// What the input needs of the run around it.
struct InputContext {
    XDisplay &display;
    WindowId window = 0;
    // With one, the window is minimised and restored; without, unmapped and mapped.
    bool windowManager = false;
    // Returns once the program is idle and its window painted.
    std::function<void()> settle;
    // Returns once the program has read and handled all input sent so far.
    std::function<void()> catchUp;
    // Returns once the program has read and handled all input sent so far, and where a popup menu
    // of the program shows then, if one does.
    std::function<std::optional<QRect>()> openMenu;
};

// A stream of random real input for the program's window, of every kind a user can send: presses
// and releases of the buttons that drag (left) or end a drag (right, middle) and of those that must
// do nothing (back, forward), alone or in any chord, wherever they land: on the content, on the
// box's sunken edge, on the scroll bars' arrows, thumbs and troughs, outside the window; wheel
// turns, pointer moves inside, exactly on and past every edge of the visible area and far outside
// the window, scroll-bar gestures, keys, the scroll bar's context menu (dismissed by a click, by
// Escape or by the choice of an entry, by the mouse or the keys), the window taken off the screen
// and put back whatever is held, and resizes. Events go out unpaced: the caller syncs and checks
// between batches; resizes and the window's hiding and showing wait for the program to be idle,
// and the next press waits for the program to have seen a left release, as with any hand.
class RandomInput {
public:
    RandomInput(InputContext context, QRect client, quint32 sequence);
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
    // Closes the scroll bar's menu with Escape, if one is open; false if it stays open.
    bool closeMenu();
    // Puts the window back on the screen, if it was taken off; false if it does not show.
    bool showWindow();
    // Moves the pointer to a point of the scroll box's client area; the number of events (0 or 1).
    int moveToBox(QPoint boxPoint);
    int press(int button);
    int release(int button);
    // Presses and releases the key (an X keysym); the number of events.
    int type(unsigned long keysym);

    // False when no drag can be in progress: no left press since the last release of the left,
    // right or middle button. True says only that one may be.
    bool mayBeDragging() const { return m_mayBeDragging; }
    // The buttons held, in the order they went down.
    QList<int> held() const { return m_held; }
    // True while buttons are held of which one went down outside the window under a window
    // manager: the manager's frame or desktop may then have the pointer, and show its own cursor.
    // It has it when the chord started there, and when the program had let go of the pointer
    // before that press, as it does at the end of a drag with other buttons still down.
    bool heldByTheManager() const
    {
        return m_context.windowManager && m_chordOutside && !m_held.isEmpty();
    }
    bool windowHidden() const { return m_hidden; }
    bool menuOpen() const { return m_menu.has_value(); }

    // Once after the window came back on the screen or the menu closed, what happened, where a
    // drag that lost its release would show; empty otherwise.
    QByteArray takeCheckpoint() { return std::exchange(m_checkpoint, {}); }

    // The last presses, releases, keys and window changes, for a person reading a failure.
    QByteArray recentInput() const;

    struct Counts {
        int resizes = 0;
        int hides = 0;
        int menus = 0;
        int menuChoices = 0;
    };
    Counts counts() const { return m_counts; }

private:
    QSize boxSize() const;
    QPoint randomBoxPoint();
    QPoint edgePoint();
    QPoint barPoint();
    int within(int low, int high);
    int edgeCoordinate(int extent);
    QPoint outsideTheWindow();
    QPoint somewhereToPress();

    QByteArray where(QPoint screenPoint) const;
    void note(const QByteArray &step);
    int moveTo(QPoint screenPoint);
    bool onABar(QPoint screenPoint) const;
    bool mayOpenMenu(int button) const;
    // After input that may open, close or replace the menu: looks again.
    void lookForMenu();

    int nudge();
    int pressSomething();
    int releaseSomething();
    int clickSomewhere(QPoint screenPoint);
    int turnWheel();
    int useScrollBar();
    int pressKey();
    int useMenu();
    void hideWindow();
    void resize();

    InputContext m_context;
    XDisplay &m_display;
    QRect m_client;
    QRandomGenerator m_random;
    QPoint m_pointer;
    QList<int> m_held;
    bool m_mayBeDragging = false;
    // Whether the first of the buttons held went down on a scroll bar, which then gets every
    // press, the right one's menu included, until all are up again.
    bool m_chordOnABar = false;
    bool m_chordOutside = false;
    std::optional<QRect> m_menu;
    bool m_hidden = false;
    QByteArray m_checkpoint;
    Counts m_counts;
    QList<QByteArray> m_recent;
};

} // namespace E2e
