/*
 * Feeds scripted keys to the headless platform, runs the key loop or the whole program, and then
 * inspects what was left behind. Responses are not observed directly: the test replays a separate
 * generator until it matches the program's random state, and the number of steps tells which keys
 * were answered. The platform and the random source are global, so both are reset before each test
 * and again for each row of the rule table. Scripts for the loop must end it themselves with three
 * question marks, counting code 63 as one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/random.h"
#include "control/control.h"
#include "key_model.h"
#include "platform/headless/headless_platform.h"

namespace {

// How many values the random source has given since it stood at `start`.
int draws_since(uint32_t start) {
    // Comparing before drawing lets an untouched source count as 0. This generator goes through
    // all 32-bit states before repeating one, so the first match is the exact count; -1 means no
    // match within 1000 steps.
    key_model::Generator generator{start};
    for (int draws = 0; draws < 1000; ++draws) {
        if (generator.state == random_state()) return draws;
        generator.draw();
    }
    return -1;
}

class KeyLoop : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        restart_random();
    }
};

void push(const std::vector<int16_t>& codes) {
    for (int16_t code : codes) headless_push_key(code);
}

// The letter effect answers 'a' (code 97) with four draws; the C-major
// arpeggio answers key 0 with one. Draws show which keys got a response.
constexpr int16_t Q = '?';
constexpr int16_t A = 'a';
// By the key model, 97 % 12 + 1 selects effect 2, which draws four values. A question mark
// answered by mistake would select 63 % 12 + 1 = 4 and draw six, so it could not pass unnoticed.
constexpr int LETTER_DRAWS = 4;
constexpr int ARPEGGIO_DRAWS = 1;

struct LoopCase {
    const char* name;
    std::vector<int16_t> keys;
    int expected_draws;       // the responses, seen through the random source
    std::size_t left_unread;  // keys the loop did not take
};

TEST_F(KeyLoop, QuestionMarkRuleTable) {
    // In the F5 rows each 0 is answered and restarts the count of question marks, while each 63
    // adds one. Three F5 keys therefore never reach three in a row: they cost 3 * 1 draws, and the
    // letter brings the total to 7.
    const LoopCase cases[] = {
        {"a then quit", {A, Q, Q, Q}, LETTER_DRAWS, 0},
        {"? a", {Q, A, Q, Q, Q}, LETTER_DRAWS, 0},
        {"? ? a", {Q, Q, A, Q, Q, Q}, LETTER_DRAWS, 0},
        {"? ? ?", {Q, Q, Q}, 0, 0},
        {"? ? a ? ? ?", {Q, Q, A, Q, Q, Q}, LETTER_DRAWS, 0},
        {"? ? ? ? leaves the fourth", {Q, Q, Q, Q}, 0, 1},
        {"a a then quit", {A, A, Q, Q, Q, A}, 2 * LETTER_DRAWS, 1},
        // F5 is 0 then scan code 63: its 63 counts as a question mark.
        {"F5 ? ?", {0, 63, Q, Q}, ARPEGGIO_DRAWS, 0},
        {"F5 F5 F5 never quits",
         {0, 63, 0, 63, 0, 63, A, Q, Q, Q},
         3 * ARPEGGIO_DRAWS + LETTER_DRAWS,
         0},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        restart_random();
        push(c.keys);
        run_key_loop(ScreenInfo{320, 200});
        EXPECT_EQ(draws_since(1), c.expected_draws);
        EXPECT_EQ(headless_keys_pending(), c.left_unread);
        // A loop that missed the end of its run would ask for more keys than were scripted, which
        // this count reveals.
        EXPECT_EQ(headless_reads_past_script(), 0u);
    }
}

TEST_F(KeyLoop, AnyArgumentGivesOnlyTheHelpAndExitCodeOne) {
    const char* argument_sets[][3] = {
        {"vorta", "help", nullptr}, {"vorta", "x", nullptr}, {"vorta", "--version", "-q"}};
    // The counts include the program name, as argc does, so 2 means a single argument.
    const int counts[] = {2, 2, 3};
    for (int i = 0; i < 3; ++i) {
        headless_reset();
        headless_push_key(A);  // for the pause
        const int code = run_vorta(counts[i], const_cast<char**>(argument_sets[i]));
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(headless_interrupt_ignored());
        EXPECT_EQ(headless_screen_opens(), 0) << "the display is never touched";
        EXPECT_NE(headless_output().find("Press any key to continue."), std::string::npos);
        EXPECT_EQ(headless_keys_pending(), 0u) << "the pause reads one key";
    }
}

TEST_F(KeyLoop, WithoutADisplayOnlyTheFailureLineAndExitCodeOne) {
    headless_set_display_available(false);
    headless_push_keys("abc");
    const char* arguments[] = {"vorta", nullptr};
    EXPECT_EQ(run_vorta(1, const_cast<char**>(arguments)), 1);
    EXPECT_EQ(headless_output(), "Could not initialize graphics. Don't you have VGA?\n");
    // The failure path skips the help and its pause, so all three scripted keys must still be
    // waiting.
    EXPECT_EQ(headless_keys_pending(), 3u) << "no key is read";
    EXPECT_TRUE(headless_interrupt_ignored());
}

TEST_F(KeyLoop, PlayRunEndsWithTheScreenClosedTheHelpAndExitCodeZero) {
    // The key typed after the quit sequence is kept for the help's pause.
    push({A, Q, Q, Q, 'z'});
    const char* arguments[] = {"vorta", nullptr};
    EXPECT_EQ(run_vorta(1, const_cast<char**>(arguments)), 0);
    EXPECT_EQ(headless_screen_opens(), 1);
    EXPECT_FALSE(headless_screen_is_open());
    // A position of 0, not merely a match, is required: the output has to begin with the help.
    EXPECT_EQ(headless_output().find("VORTA is a 'game'"), 0u) << "nothing before the help";
    EXPECT_EQ(headless_keys_pending(), 0u);
    EXPECT_EQ(headless_reads_past_script(), 0u);
    EXPECT_GE(headless_pictures_shown(), 1) << "the banner was shown before the first key";
}

TEST_F(KeyLoop, FourthQuestionMarkSatisfiesThePause) {
    // The loop takes the first three marks and the pause takes the fourth, so the pause must
    // accept a question mark like any other key.
    push({Q, Q, Q, Q});
    const char* arguments[] = {"vorta", nullptr};
    EXPECT_EQ(run_vorta(1, const_cast<char**>(arguments)), 0);
    EXPECT_EQ(headless_keys_pending(), 0u);
    EXPECT_EQ(headless_reads_past_script(), 0u);
}

}  // namespace
