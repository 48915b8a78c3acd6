#pragma once
#include <cstdint>

#include "platform/platform.h"

// What the display services keep between calls, shared by the files that draw.
// Nothing outside src/display touches it: the rest of the program goes through
// display_services.h.

struct DisplayState {
    IndexedPicture picture;  // what the adapter shows; its palette is applied whenever it is shown
    int16_t mode;            // VIDEO_MODE_GRAPHICS or VIDEO_MODE_DEFAULT
    uint8_t drawing_colour;  // of fills and lines
    uint8_t text_colour;     // of output_text
    int16_t text_row;        // 1-based; past TEXT_ROWS once text has run off the last cell
    int16_t text_column;     // 1-based
    int16_t graphics_x;      // current position of move_to and line_to
    int16_t graphics_y;
};

extern DisplayState display_state;

inline bool on_screen(int32_t x, int32_t y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// Pixels from x_from to x_to (both included, x_from <= x_to) of row y in
// `colour`, clipped to the screen. Leaves change_count to the caller.
void fill_span(int32_t y, int32_t x_from, int32_t x_to, uint8_t colour);

// One pixel, dropped when off screen. Leaves change_count to the caller.
inline void put_pixel(int32_t x, int32_t y, uint8_t colour) {
    if (on_screen(x, y)) display_state.picture.pixels[y][x] = colour;
}

inline void picture_changed() {
    ++display_state.picture.change_count;
}

// The palette the VGA loads when it enters mode 19.
void load_default_palette(uint32_t (&palette)[PALETTE_ENTRIES]);
