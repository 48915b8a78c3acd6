// The big random capital letter, drawn in the stroke font.
#include "display/display_services.h"
#include "effects/effects.h"
#include "effects/random_draws.h"

namespace {
constexpr int16_t LETTER_PASSES = 4;  // one pixel apart, so vertical strokes are 4 pixels wide
constexpr int16_t FIRST_LETTER = 'A';
constexpr int16_t LETTERS = 26;
}  // namespace

void effect_letter(ScreenInfo screen) {
    const auto letter = static_cast<char>(FIRST_LETTER + random_below(LETTERS));
    const int16_t colour = random_solid_colour();
    // The letter spans at most 42 pixels down and 36 + 3 across, so it always
    // lies wholly on the screen.
    const int16_t x = random_below(static_cast<int16_t>(screen.width - LETTER_SCALE));
    const int16_t y = random_below(static_cast<int16_t>(screen.height - LETTER_SCALE));
    set_color(colour);
    const char text[] = {letter, '\0'};
    for (int16_t pass = 0; pass < LETTER_PASSES; ++pass) {
        draw_stroke_text(static_cast<int16_t>(x + pass), y, LETTER_SCALE, text);
    }
}
