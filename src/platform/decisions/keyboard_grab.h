#pragma once
#include <cstdint>

// Holding the keyboard under X11. Another program may hold it when the toy
// starts (a launcher's menu can, in the moment after it starts a program) or
// take it later; X then refuses the toy's grab, and nobody tries again for
// it. So the toy tries again, at most every KEYBOARD_GRAB_RETRY_US, until it
// holds the keyboard, and says so once each way. Nothing wakes it while the
// keyboard is held.
//
// Pure: the X11 shell tries the grab and passes the time in.

inline constexpr int64_t KEYBOARD_GRAB_RETRY_US = 100000;
inline constexpr int64_t KEYBOARD_GRAB_NO_WAKE_US = INT64_MAX;

// What X said to the grab.
enum class GrabAnswer {
    HELD,                  // the toy holds the keyboard
    HELD_BY_ANOTHER,       // another program holds it (or froze it)
    WINDOW_NOT_SHOWN_YET,  // the window is not mapped yet: no one to blame
};

// What to say on standard error.
enum class GrabNews { NONE, HELD_BY_ANOTHER, HELD };

struct KeyboardGrab {
    bool held;
    bool said_held_by_another;  // the line is out, and "held" is owed
    int64_t try_at_us;          // when to try next while not held
};

// Not held, to be tried at once.
void keyboard_grab_reset(KeyboardGrab& grab);

// A try at `now_us` got `answer`.
GrabNews keyboard_grab_tried(KeyboardGrab& grab, GrabAnswer answer, int64_t now_us);

// The keyboard went from the toy at `now_us` (the window holding it went
// away or was hidden, or X broke the grab): try again at once.
void keyboard_grab_lost(KeyboardGrab& grab, int64_t now_us);

// Whether a try is due at `now_us`.
bool keyboard_grab_due(const KeyboardGrab& grab, int64_t now_us);

// When the next try is due; KEYBOARD_GRAB_NO_WAKE_US while held.
int64_t keyboard_grab_wake_at_us(const KeyboardGrab& grab);
