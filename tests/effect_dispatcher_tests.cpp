/*
 * Runs keys through run_effect and the matching effects by direct call, then checks that both
 * leave the same Footprint. The machine and the random source are shared state, so each side
 * starts with a fresh run, skips the same number of random values, acts, and is copied into a
 * Footprint before the other side starts. The first test shows that the thirteen effects can be
 * told apart at all; the comparisons after it rest on that.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/effects.h"
#include "effects_test_support.h"
#include "sound/sound.h"

namespace {

// The effects by number, called directly: what the dispatcher must match.
void run_effect_number(int effect) {
    // clang-format off
    switch (effect) {
        case 1: sound_arpeggio_c(); break;
        case 2: effect_letter(SCREEN); break;
        case 3: sound_sweep_up(); break;
        case 4: effect_horizontal_stripes(SCREEN); break;
        case 5: sound_sweep_down(); break;
        case 6: effect_vertical_stripes(SCREEN); break;
        case 7: sound_trill_low(); break;
        case 8: effect_random_ellipse(SCREEN); break;
        case 9: sound_trill_high(); break;
        case 10: effect_random_rectangle(SCREEN); break;
        case 11: sound_arpeggio_a(); break;
        case 12: effect_concentric_ellipses(SCREEN); break;
        // A remainder by twelve plus one ends at 12, so a plain key does not come here. Space can,
        // because its draw gives 2 to 13.
        case 13: effect_blank(SCREEN); break;
        // FAIL returns from this function alone, which must stay void for it; the calling test is
        // marked failed but runs on.
        default: FAIL() << "no effect " << effect;
    }
    // clang-format on
}

// What a response leaves behind: how far the random source moved, every
// switch of the speaker, and the screen.
struct Footprint {
    // Counted from restart_random, so values skipped before the keys are included and both sides
    // must skip equally many.
    int random_values;
    std::vector<SpeakerSwitch> speaker;
    std::vector<uint8_t> screen;
};

// Copies everything out, so a footprint stays usable after the next fresh run wipes the machine.
Footprint footprint_now() {
    Footprint footprint{random_values_drawn(), {}, screen_now()};
    for (std::size_t i = 0; i < headless_speaker_switch_kept(); ++i)
        footprint.speaker.push_back(headless_speaker_switch(i));
    return footprint;
}

bool same(const Footprint& a, const Footprint& b) {
    if (a.random_values != b.random_values || a.screen != b.screen) return false;
    // The sizes must agree first, since the loop below indexes b by the length of a.
    if (a.speaker.size() != b.speaker.size()) return false;
    for (std::size_t i = 0; i < a.speaker.size(); ++i) {
        const SpeakerSwitch& p = a.speaker[i];
        const SpeakerSwitch& q = b.speaker[i];
        if (p.time_ms != q.time_ms || p.sounding != q.sounding || p.divisor != q.divisor)
            return false;
    }
    return true;
}

// A fresh run with `skipped` values already drawn, then the keys.
Footprint footprint_of_keys(const std::vector<int16_t>& keys, int skipped = 0) {
    start_fresh_run();
    // Must follow start_fresh_run, which puts the random source back to its start and would undo
    // the skipping.
    skip_random_values(skipped);
    for (int16_t key : keys) run_effect(key, SCREEN);
    return footprint_now();
}

// The same, with the effects run directly; a value of -1 draws one value, as
// Space does before its effect.
Footprint footprint_of_effects(const std::vector<int>& effects, int skipped = 0) {
    start_fresh_run();
    skip_random_values(skipped);
    for (int effect : effects) {
        if (effect < 0) {
            next_random();
        } else {
            run_effect_number(effect);
        }
    }
    return footprint_now();
}

// Has to be negative: footprint_of_effects takes a value below zero as a draw and the rest as
// effect numbers.
constexpr int SPACE_DRAW = -1;

// Expects a run in which nothing was skipped, as skipped values count as draws too.
bool is_blank_without_sound_or_draws(const Footprint& footprint) {
    for (uint8_t pixel : footprint.screen)
        if (pixel != 0) return false;
    return footprint.random_values == 0 && footprint.speaker.empty();
}

// Gives a clearing effect something to clear. On the empty screen of a fresh run, blanking could
// not be told from doing nothing.
void paint_whole_screen() {
    set_color(1);
    fill_rectangle(0, 0, SCREEN.width - 1, SCREEN.height - 1);
}

}  // namespace

// Without this the comparisons below could not tell effects apart.
TEST(EffectDispatcher, EveryEffectLeavesAFootprintOfItsOwn) {
    std::vector<Footprint> footprints;
    for (int effect = 1; effect <= 13; ++effect) {
        start_fresh_run();
        // Comes after the fresh run, which empties the screen. The paint is what separates effect
        // 13 from an effect that does nothing.
        paint_whole_screen();
        run_effect_number(effect);
        footprints.push_back(footprint_now());
    }
    // Compares each pair once, 78 in all; the indexes start at 0, hence the + 1 in the message.
    for (std::size_t a = 0; a < footprints.size(); ++a)
        for (std::size_t b = a + 1; b < footprints.size(); ++b)
            EXPECT_FALSE(same(footprints[a], footprints[b]))
                << "effects " << a + 1 << " and " << b + 1;
}

// The expected effect is the remainder plus one: '0' is 48, remainder 0, effect 1; 200 leaves 8,
// effect 9; 255 leaves 3, effect 4. Codes above 127 must therefore stay positive on their way to
// the dispatcher.
TEST(EffectDispatcher, KeysRunTheEffectOfTheirRemainderByTwelve) {
    struct Case {
        int16_t key;
        int effect;
    };
    const Case cases[] = {
        {0, 1},    {'0', 1}, {'H', 1},  {'l', 1}, {'1', 2},  {'I', 2},  {'a', 2}, {'2', 3},
        {'z', 3},  {'3', 4}, {'K', 4},  {27, 4},  {'4', 5},  {'L', 5},  {'5', 6}, {'A', 6},
        {'6', 7},  {'B', 7}, {'7', 8},  {'s', 8}, {'8', 9},  {'D', 9},  {8, 9},   {'9', 10},
        {'E', 10}, {9, 10},  {'F', 11}, {10, 11}, {'G', 12}, {'w', 12}, {200, 9}, {255, 4},
    };
    for (const Case& c : cases) {
        // From a later point of the random source too, so that arpeggios of
        // both directions and other pictures are compared.
        for (int skipped : {0, 5}) {
            EXPECT_TRUE(same(footprint_of_keys({c.key}, skipped),
                             footprint_of_effects({c.effect}, skipped)))
                << "key " << c.key << " should run effect " << c.effect << " after " << skipped
                << " draws";
        }
    }
}

TEST(EffectDispatcher, EnterClearsTheScreenAndDrawsNoRandomValue) {
    start_fresh_run();
    // With three values already drawn, the count of 3 below fails both if Enter draws a value and
    // if it restarts the random source.
    skip_random_values(3);
    paint_whole_screen();
    run_effect(KEY_ENTER, SCREEN);
    EXPECT_EQ(painted_pixel_count(), 0);
    EXPECT_EQ(random_values_drawn(), 3);
    EXPECT_EQ(headless_speaker_switch_total(), 0u);

    // So an Enter between two keys leaves what the second one draws alone.
    const Footprint with_enter = footprint_of_keys({'1', KEY_ENTER, '3'});
    // '1' is 49 and runs effect 2, '3' is 51 and runs effect 4; effect 13 stands in for Enter.
    const Footprint cleared_by_hand = footprint_of_effects({2, 13, 4});
    EXPECT_TRUE(same(with_enter, cleared_by_hand));
}

TEST(EffectDispatcher, SpaceRunsTheEffectThatItsOwnDrawSelects) {
    std::set<int> seen;
    for (int skipped = 0; skipped < 60; ++skipped) {
        // Works out in advance what Space will draw. This draw does not disturb the comparison,
        // because both footprints start their own fresh run.
        restart_random();
        skip_random_values(skipped);
        // Remainders 0 to 11 become effects 2 to 13, so Space can blank the screen but does not
        // pick effect 1.
        const int effect = next_random() % 12 + 2;
        seen.insert(effect);
        EXPECT_TRUE(same(footprint_of_keys({KEY_SPACE}, skipped),
                         footprint_of_effects({SPACE_DRAW, effect}, skipped)))
            << "after " << skipped << " draws Space should run effect " << effect;
    }
    // Shows that the 60 starting points reached all twelve outcomes, so none went unchecked.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

// Pins the opening of the random sequence. Values the effects draw themselves also move the point
// from which the next Space draws, so the order matters.
TEST(EffectDispatcher, ThreeSpacesFirstRunEffectsSevenThirteenAndTwelve) {
    EXPECT_TRUE(same(footprint_of_keys({KEY_SPACE, KEY_SPACE, KEY_SPACE}),
                     footprint_of_effects({SPACE_DRAW, 7, SPACE_DRAW, 13, SPACE_DRAW, 12})));
}

TEST(EffectDispatcher, OnlySpaceBlanksTheScreen) {
    for (int code = 0; code <= 255; ++code) {
        // Enter clears the screen by design and Space may land on effect 13. The other codes must
        // leave paint, sound or a draw behind.
        if (code == KEY_ENTER || code == KEY_SPACE) continue;
        start_fresh_run();
        paint_whole_screen();
        run_effect(static_cast<int16_t>(code), SCREEN);
        EXPECT_FALSE(is_blank_without_sound_or_draws(footprint_now())) << "code " << code;
    }
}

TEST(EffectDispatcher, AnExtendedKeyGivesTwoResponses) {
    // The Up cursor key arrives as 0 and then scan code 72: two C-major arpeggios.
    const Footprint up = footprint_of_keys({0, 72});
    // 0 and 72 both divide by twelve without remainder, so each runs effect 1 and draws one value.
    EXPECT_TRUE(same(up, footprint_of_effects({1, 1})));
    EXPECT_EQ(up.random_values, 2);
    // Makes sure the kept switches cover both arpeggios in full, which equality of the two
    // footprints alone would not show.
    EXPECT_EQ(up.speaker.size(), 2 * footprint_of_effects({1}).speaker.size());
}
