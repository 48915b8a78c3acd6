/*
 * Checks which error values mean that the connection to the display is lost, and which words then
 * tell the user who went away. The same value reads differently by display: 0 is a working
 * connection on Wayland but a broken one on X11, and without a window even EPIPE is no loss.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/decisions/display_loss.h"

namespace {
struct LossCase {
    const char* what;
    DisplayKind kind;
    int error;
    const char* expected_words;  // nullptr: the connection holds
};

TEST(DisplayLoss, OnlyABrokenConnectionEndsTheToyAndTheWordsSayWhoWentAway) {
    const LossCase cases[] = {
        {"Wayland, no error: the connection holds", DisplayKind::WAYLAND, 0, nullptr},
        {"Wayland, the compositor's end closed (EOF)", DisplayKind::WAYLAND, EPIPE,
         "Wayland compositor ended"},
        {"Wayland, the connection reset", DisplayKind::WAYLAND, ECONNRESET,
         "Wayland compositor ended"},
        {"Wayland, cut off for a protocol error", DisplayKind::WAYLAND, EPROTO, "protocol error"},
        {"X11, the server's end closed (Xlib leaves EAGAIN)", DisplayKind::X11, EAGAIN,
         "X server ended"},
        {"X11, the connection reset", DisplayKind::X11, ECONNRESET, "X server ended"},
        {"X11, errno cleared: still broken, Xlib says so", DisplayKind::X11, 0, "X server ended"},
        {"no window: nothing to lose", DisplayKind::NONE, EPIPE, nullptr},
    };
    for (const LossCase& c : cases) {
        const char* reason = display_loss_reason(c.kind, c.error);
        if (c.expected_words == nullptr) {
            EXPECT_EQ(reason, nullptr) << c.what;
            // The checks below need a reason, and a null one has just been confirmed as right.
            continue;
        }
        // ASSERT rather than EXPECT: it leaves the test on a null pointer, from which the string
        // below must not be built.
        ASSERT_NE(reason, nullptr) << c.what;
        const std::string words = reason;
        EXPECT_NE(words.find(c.expected_words), std::string::npos) << c.what << ": " << words;
        // One line on standard error, after "vorta: no window: ".
        EXPECT_EQ(words.find('\n'), std::string::npos) << c.what;
    }
}
}  // namespace
