// The picture effects made of filled shapes: stripes and concentric ellipses
// walking through one colour ramp, one random rectangle or ellipse in one
// colour, and the blank screen. Each draws all its random values first, in a
// fixed order, then paints.
#include "common/sixteen_bit.h"
#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "effects/effects.h"
#include "effects/random_draws.h"

namespace {
constexpr int16_t RAMP_SHAPES = RAMP_LEVELS;  // one shape per level of a ramp
constexpr int16_t SPACINGS = 4;               // 1 to 4 pixels between neighbouring shapes
constexpr int16_t MIDDLE_STRIPE = 7;
constexpr int16_t MIN_HALF_LENGTH = 5;  // of a stripe block, in pixels
constexpr int16_t ELLIPSE_MARGIN = 5;   // the centre stays this far inside the screen
constexpr int16_t BLANK_COLOUR = 0;

int16_t random_spacing() {
    return wrap_to_16_bits(random_below(SPACINGS) + 1);
}
bool random_rising() {
    return random_below(2) == 1;
}
int16_t random_ramp_base() {
    return ramp_entry(random_below(PALETTE_RAMPS), 0);
}

// The colour of shape i of a ramp effect: the levels rise from the base, or
// fall towards it.
int16_t ramp_colour(int16_t base, bool rising, int16_t i) {
    return wrap_to_16_bits(rising ? base + i : base + RAMP_LEVELS - 1 - i);
}

// The corners of the random rectangle and ellipse, drawn x1, y1, x2, y2.
struct Box {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
};

Box random_box(ScreenInfo screen) {
    Box box{};
    box.x1 = random_below(screen.width);
    box.y1 = random_below(screen.height);
    box.x2 = random_below(screen.width);
    box.y2 = random_below(screen.height);
    return box;
}
}  // namespace

void effect_horizontal_stripes(ScreenInfo screen) {
    const int16_t s = random_spacing();
    const bool rising = random_rising();
    const int16_t half_width =
        wrap_to_16_bits(random_below(wrap_to_16_bits(screen.width / 3)) + MIN_HALF_LENGTH);
    const int16_t cx = random_below(screen.width);
    const int16_t cy = random_below(screen.height);
    const int16_t base = random_ramp_base();
    for (int16_t i = 0; i < RAMP_SHAPES; ++i) {
        set_color(ramp_colour(base, rising, i));
        // Neighbours share a row, which the later stripe paints over.
        fill_rectangle(
            wrap_to_16_bits(cx - half_width), wrap_to_16_bits(cy + (i - MIDDLE_STRIPE) * s),
            wrap_to_16_bits(cx + half_width), wrap_to_16_bits(cy + (i - MIDDLE_STRIPE + 1) * s));
    }
}

void effect_vertical_stripes(ScreenInfo screen) {
    const int16_t s = random_spacing();
    const bool rising = random_rising();
    const int16_t half_height =
        wrap_to_16_bits(random_below(wrap_to_16_bits(screen.height / 3)) + MIN_HALF_LENGTH);
    // Along the stripes first, then across them: y before x here.
    const int16_t cy = random_below(screen.height);
    const int16_t cx = random_below(screen.width);
    const int16_t base = random_ramp_base();
    for (int16_t i = 0; i < RAMP_SHAPES; ++i) {
        set_color(ramp_colour(base, rising, i));
        fill_rectangle(
            wrap_to_16_bits(cx + (i - MIDDLE_STRIPE) * s), wrap_to_16_bits(cy - half_height),
            wrap_to_16_bits(cx + (i - MIDDLE_STRIPE + 1) * s), wrap_to_16_bits(cy + half_height));
    }
}

void effect_concentric_ellipses(ScreenInfo screen) {
    const int16_t s = random_spacing();
    const bool rising = random_rising();
    const int16_t cx = wrap_to_16_bits(
        random_below(wrap_to_16_bits(screen.width - 2 * ELLIPSE_MARGIN)) + ELLIPSE_MARGIN);
    const int16_t cy = wrap_to_16_bits(
        random_below(wrap_to_16_bits(screen.height - 2 * ELLIPSE_MARGIN)) + ELLIPSE_MARGIN);
    const int16_t base = random_ramp_base();
    // Largest first, each smaller one painted over the one before; the levels
    // of a ramp are all different entries, so no ellipse blocks another's fill.
    for (int16_t i = 0; i < RAMP_SHAPES; ++i) {
        const int16_t radius = wrap_to_16_bits((RAMP_SHAPES - i) * s);
        set_color(ramp_colour(base, rising, i));
        fill_ellipse(wrap_to_16_bits(cx + radius), wrap_to_16_bits(cy + radius),
                     wrap_to_16_bits(cx - radius), wrap_to_16_bits(cy - radius));
    }
}

void effect_random_rectangle(ScreenInfo screen) {
    const Box box = random_box(screen);
    const int16_t colour = random_solid_colour();
    set_color(colour);
    fill_rectangle(box.x1, box.y1, box.x2, box.y2);
}

void effect_random_ellipse(ScreenInfo screen) {
    const Box box = random_box(screen);
    const int16_t colour = random_solid_colour();
    set_color(colour);
    fill_ellipse(box.x1, box.y1, box.x2, box.y2);
}

void effect_blank(ScreenInfo screen) {
    set_color(BLANK_COLOUR);
    // The far corner lies one pixel past the screen and is clipped.
    fill_rectangle(0, 0, screen.width, screen.height);
}
