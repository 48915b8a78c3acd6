/*
 * Tracks whether the grab is held, when to try again and whether a refusal was reported; the
 * caller must pass every answer to keyboard_grab_tried, since that moves the retry time on.
 */
#include "platform/decisions/keyboard_grab.h"

void keyboard_grab_reset(KeyboardGrab& grab) {
    grab = KeyboardGrab{false, false, 0};
}

GrabNews keyboard_grab_tried(KeyboardGrab& grab, GrabAnswer answer, int64_t now_us) {
    if (answer == GrabAnswer::HELD) {
        grab.held = true;
        grab.try_at_us = KEYBOARD_GRAB_NO_WAKE_US;
        if (!grab.said_held_by_another) return GrabNews::NONE;
        grab.said_held_by_another = false;
        return GrabNews::HELD;
    }
    grab.held = false;
    grab.try_at_us = now_us + KEYBOARD_GRAB_RETRY_US;
    // WINDOW_NOT_SHOWN_YET waits out the same delay but leaves the flag alone, so a later refusal
    // by another program is still reported.
    if (answer != GrabAnswer::HELD_BY_ANOTHER || grab.said_held_by_another) return GrabNews::NONE;
    grab.said_held_by_another = true;
    return GrabNews::HELD_BY_ANOTHER;
}

void keyboard_grab_lost(KeyboardGrab& grab, int64_t now_us) {
    grab.held = false;
    grab.try_at_us = now_us;
}

bool keyboard_grab_due(const KeyboardGrab& grab, int64_t now_us) {
    return !grab.held && now_us >= grab.try_at_us;
}

int64_t keyboard_grab_wake_at_us(const KeyboardGrab& grab) {
    return grab.held ? KEYBOARD_GRAB_NO_WAKE_US : grab.try_at_us;
}
