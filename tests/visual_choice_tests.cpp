/*
 * Checks which visual a window gets for a given screen and list of offers. Each case passes the
 * screen's own visual apart from the offers and expects either SCREEN_VISUAL, meaning no change,
 * or the id of the offer to take.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/decisions/visual_choice.h"

namespace {
// The offers that can replace the screen's visual have ids of their own, 0x46 and 0x50, so the
// expected id tells which one was picked.
constexpr VisualOffer DEPTH_24 = {0x21, 24, true, 0xFF0000, 0xFF00, 0xFF};
constexpr VisualOffer DEPTH_30 = {0x21, 30, true, 0x3FF00000, 0xFFC00, 0x3FF};
constexpr VisualOffer DEPTH_30_DIRECT = {0x22, 30, false, 0x3FF00000, 0xFFC00, 0x3FF};
constexpr VisualOffer ARGB_32 = {0x46, 32, true, 0xFF0000, 0xFF00, 0xFF};
constexpr VisualOffer OTHER_24 = {0x50, 24, true, 0xFF0000, 0xFF00, 0xFF};
constexpr VisualOffer DEPTH_16 = {0x21, 16, true, 0xF800, 0x7E0, 0x1F};
constexpr VisualOffer PSEUDO_8 = {0x21, 8, false, 0, 0, 0};

struct VisualCase {
    const char* what;
    VisualOffer screen;
    std::vector<VisualOffer> offers;
    unsigned long expected;
};

TEST(VisualChoice, OnlyAScreenSdlCannotDrawIntoGetsAnotherVisual) {
    // Depth 24 wins over 32 whatever the list order: ARGB_32 comes first in one case, yet 0x50 is
    // expected.
    const VisualCase cases[] = {
        {"depth 24 stays", DEPTH_24, {DEPTH_24, ARGB_32}, SCREEN_VISUAL},
        {"depth 16 stays", DEPTH_16, {DEPTH_16}, SCREEN_VISUAL},
        {"depth 30 takes Composite's 32-bit visual",
         DEPTH_30,
         {DEPTH_30, DEPTH_30_DIRECT, ARGB_32},
         0x46},
        {"depth 30 takes a 24-bit one first", DEPTH_30, {ARGB_32, OTHER_24}, 0x50},
        {"depth 30 with nothing better stays",
         DEPTH_30,
         {DEPTH_30, DEPTH_30_DIRECT},
         SCREEN_VISUAL},
        {"a palette screen takes a 24-bit one", PSEUDO_8, {PSEUDO_8, OTHER_24}, 0x50},
    };
    for (const VisualCase& c : cases) {
        EXPECT_EQ(
            choose_window_visual(c.screen, c.offers.data(), static_cast<int>(c.offers.size())),
            c.expected)
            << c.what;
    }
}
}  // namespace
