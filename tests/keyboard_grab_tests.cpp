/*
 * Drives the keyboard grab's retry logic with made-up times and answers, so no window or real grab
 * is involved. Each answer goes in with its time, and the tests check the news to report, the next
 * wake time and whether the grab is held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/decisions/keyboard_grab.h"

namespace {
struct Try {
    int64_t at_us;
    GrabAnswer answer;
    GrabNews news;
    int64_t next_wake_us;
};

// Scripted tries, each with what is said and when the next try is due.
void play(const std::vector<Try>& tries) {
    // The struct is declared without values, so the reset must come first; it also makes the first
    // try due at time 0.
    KeyboardGrab grab;
    keyboard_grab_reset(grab);
    EXPECT_TRUE(keyboard_grab_due(grab, 0));
    for (const Try& t : tries) {
        EXPECT_EQ(keyboard_grab_tried(grab, t.answer, t.at_us), t.news) << t.at_us;
        EXPECT_EQ(keyboard_grab_wake_at_us(grab), t.next_wake_us) << t.at_us;
        EXPECT_EQ(grab.held, t.answer == GrabAnswer::HELD) << t.at_us;
    }
}

constexpr int64_t NEVER = KEYBOARD_GRAB_NO_WAKE_US;
constexpr int64_t RETRY = KEYBOARD_GRAB_RETRY_US;

TEST(KeyboardGrab, HeldAtOnceSaysNothingAndNeverWakes) {
    play({{0, GrabAnswer::HELD, GrabNews::NONE, NEVER}});
}

TEST(KeyboardGrab, AWindowNotShownYetIsTriedAgainSilently) {
    play({{0, GrabAnswer::WINDOW_NOT_SHOWN_YET, GrabNews::NONE, RETRY},
          {RETRY, GrabAnswer::WINDOW_NOT_SHOWN_YET, GrabNews::NONE, 2 * RETRY},
          {2 * RETRY, GrabAnswer::HELD, GrabNews::NONE, NEVER}});
}

TEST(KeyboardGrab, AnotherProgramsGrabIsSaidOnceAndTheHoldOnceItEnds) {
    // The third try comes 5 microseconds late and the next is due at 3 * RETRY + 5: the delay runs
    // from the actual try, not from a fixed schedule. A hidden window in between does not make the
    // other program's grab news again.
    play({{0, GrabAnswer::HELD_BY_ANOTHER, GrabNews::HELD_BY_ANOTHER, RETRY},
          {RETRY, GrabAnswer::HELD_BY_ANOTHER, GrabNews::NONE, 2 * RETRY},
          {2 * RETRY + 5, GrabAnswer::WINDOW_NOT_SHOWN_YET, GrabNews::NONE, 3 * RETRY + 5},
          {3 * RETRY + 5, GrabAnswer::HELD_BY_ANOTHER, GrabNews::NONE, 4 * RETRY + 5},
          {4 * RETRY + 5, GrabAnswer::HELD, GrabNews::HELD, NEVER}});
}

TEST(KeyboardGrab, ALostGrabIsTriedAgainAtOnceAndSaidAgainIfTaken) {
    KeyboardGrab grab;
    keyboard_grab_reset(grab);
    EXPECT_EQ(keyboard_grab_tried(grab, GrabAnswer::HELD, 0), GrabNews::NONE);
    EXPECT_FALSE(keyboard_grab_due(grab, 1000000));
    keyboard_grab_lost(grab, 1000000);
    EXPECT_TRUE(keyboard_grab_due(grab, 1000000));
    // A loss sets the wake time to the moment of the loss, with no retry delay. The delay applies
    // only after the next failed try, and its end is inclusive: one microsecond earlier is not yet
    // due.
    EXPECT_EQ(keyboard_grab_wake_at_us(grab), 1000000);
    EXPECT_EQ(keyboard_grab_tried(grab, GrabAnswer::HELD_BY_ANOTHER, 1000000),
              GrabNews::HELD_BY_ANOTHER);
    EXPECT_FALSE(keyboard_grab_due(grab, 1000000 + RETRY - 1));
    EXPECT_TRUE(keyboard_grab_due(grab, 1000000 + RETRY));
    EXPECT_EQ(keyboard_grab_tried(grab, GrabAnswer::HELD, 1000000 + RETRY), GrabNews::HELD);
}
}  // namespace
