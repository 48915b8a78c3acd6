// Every key code has a response: Enter clears the screen, Space picks an
// effect at random, and any other code picks the effect of its remainder by 12.
#include "display/display_services.h"
#include "effects/effects.h"
#include "effects/random_draws.h"
#include "sound/sound.h"

namespace {
constexpr int16_t KEYED_EFFECTS = 12;      // keys give the effects 1 to 12
constexpr int16_t FIRST_SPACE_EFFECT = 2;  // Space gives 2 to 13, never the first arpeggio

void run_numbered_effect(int16_t effect, ScreenInfo screen) {
    // clang-format off
    switch (effect) {
        case 1: sound_arpeggio_c(); break;
        case 2: effect_letter(screen); break;
        case 3: sound_sweep_up(); break;
        case 4: effect_horizontal_stripes(screen); break;
        case 5: sound_sweep_down(); break;
        case 6: effect_vertical_stripes(screen); break;
        case 7: sound_trill_low(); break;
        case 8: effect_random_ellipse(screen); break;
        case 9: sound_trill_high(); break;
        case 10: effect_random_rectangle(screen); break;
        case 11: sound_arpeggio_a(); break;
        case 12: effect_concentric_ellipses(screen); break;
        default: effect_blank(screen); break;  // 13, reached only through Space
    }
    // clang-format on
}
}  // namespace

void run_effect(int16_t key, ScreenInfo screen) {
    // Enter and Space are tested before the remainder rule, which would give
    // them effects 2 and 9.
    if (key == KEY_ENTER) {
        clear_screen(CLEAR_WHOLE_SCREEN);  // draws no random value
        return;
    }
    const int16_t effect =
        key == KEY_SPACE ? static_cast<int16_t>(random_below(KEYED_EFFECTS) + FIRST_SPACE_EFFECT)
                         : static_cast<int16_t>(key % KEYED_EFFECTS + 1);
    run_numbered_effect(effect, screen);
}
