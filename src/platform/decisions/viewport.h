#pragma once
#include <cstdint>

// Where the 320 x 200 picture goes in a window, and the colours it is shown
// in. On a 4:3 monitor mode 19 filled the whole screen with pixels taller than
// wide; the picture keeps that shape: the largest 4:3 rectangle that fits,
// centred, with black around it.

struct ViewportRect {
    int x;
    int y;
    int width;
    int height;
};

ViewportRect fit_four_by_three(int window_width, int window_height);

// The picture's column (or row) shown at `offset` within a span of
// `span_length` pixels that shows `source_length` picture pixels: the picture
// pixel under the centre of that screen pixel, so pixels stay sharp.
int source_index(int offset, int span_length, int source_length);

// A 6-bit palette level as an 8-bit one: 0 stays 0 and 63 becomes 255.
uint8_t level_to_8_bits(uint32_t level);

struct Rgb8 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// A palette colour 0x00BBGGRR of 6-bit levels in 8 bits per channel. Bits
// above a level's six are ignored.
Rgb8 palette_colour_to_rgb(uint32_t colour);
