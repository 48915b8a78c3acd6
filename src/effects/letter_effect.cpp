// Text in the stroke font, and the big random capital letter drawn with it.
#include "common/sixteen_bit.h"
#include "display/display_services.h"
#include "effects/effects.h"
#include "effects/random_draws.h"

namespace {
constexpr int16_t FONT_UNITS_PER_SCALE = 8;
constexpr uint8_t LINE_FEED = 10;
constexpr int16_t LINE_GAP_UNITS = 3;  // a line is scale + 3/8 of the scale below the one before

constexpr int16_t LETTER_PASSES = 4;  // one pixel apart, so vertical strokes are 4 pixels wide
constexpr int16_t FIRST_LETTER = 'A';
constexpr int16_t LETTERS = 26;

// `units` font units in pixels: scale * units / 8, truncated toward zero. The
// product is formed in 32 bits, where no scale and no font value can overflow it.
int16_t to_pixels(int16_t scale, int32_t units) {
    return narrow(int32_t{scale} * units / FONT_UNITS_PER_SCALE);
}

void draw_glyph(const Glyph& glyph, int16_t left, int16_t top, int16_t scale) {
    // Last stored segment first, so the pen ends on the start of the first one.
    for (int16_t i = static_cast<int16_t>(glyph.count - 1); i >= 0; --i) {
        const StrokeSegment segment = glyph_segment(glyph, i);
        move_to(narrow(left + to_pixels(scale, segment.x1)),
                narrow(top + to_pixels(scale, segment.y1)));
        line_to(narrow(left + to_pixels(scale, segment.x2)),
                narrow(top + to_pixels(scale, segment.y2)));
    }
}
}  // namespace

void draw_stroke_text(int16_t x, int16_t y, int16_t scale, const char* text) {
    int16_t pen = 0;  // pixels right of x
    for (const char* character = text; *character != '\0'; ++character) {
        const auto code = static_cast<uint8_t>(*character);
        if (code == LINE_FEED) {
            y = narrow(y + scale + to_pixels(scale, LINE_GAP_UNITS));
            pen = 0;
            continue;
        }
        const std::optional<Glyph> glyph = find_glyph(code);
        if (!glyph) continue;
        draw_glyph(*glyph, narrow(x + pen), y, scale);
        pen = narrow(pen + to_pixels(scale, glyph->advance));
    }
}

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
