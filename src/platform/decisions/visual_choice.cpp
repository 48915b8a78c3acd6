#include "platform/decisions/visual_choice.h"

namespace {
// The depths of the true-colour visuals SDL 2.26's window surface knows the
// pixels of (RGB555, RGB565, RGB888 and ARGB8888); not 30.
constexpr int SDL_SURFACE_DEPTHS[] = {15, 16, 24, 32};
constexpr int PREFERRED_DEPTHS[] = {24, 32};  // in this order
constexpr uint32_t RED_8_BITS = 0xFF0000;
constexpr uint32_t GREEN_8_BITS = 0x00FF00;
constexpr uint32_t BLUE_8_BITS = 0x0000FF;

bool sdl_can_draw_into(const VisualOffer& visual) {
    if (!visual.true_colour) return false;
    for (const int depth : SDL_SURFACE_DEPTHS) {
        if (visual.depth == depth) return true;
    }
    return false;
}

bool eight_bits_a_channel(const VisualOffer& visual, int depth) {
    return visual.true_colour && visual.depth == depth && visual.red_mask == RED_8_BITS &&
           visual.green_mask == GREEN_8_BITS && visual.blue_mask == BLUE_8_BITS;
}
}  // namespace

unsigned long choose_window_visual(const VisualOffer& screen_visual, const VisualOffer* offers,
                                   int count) {
    if (sdl_can_draw_into(screen_visual)) return SCREEN_VISUAL;
    for (const int depth : PREFERRED_DEPTHS) {
        for (int i = 0; i < count; ++i) {
            if (eight_bits_a_channel(offers[i], depth)) return offers[i].id;
        }
    }
    return SCREEN_VISUAL;
}
