#include <algorithm>
#include <cstdlib>

#include "display/display_services.h"
#include "display/framebuffer.h"

// Lines are Bresenham lines: along the axis on which the line is longer (the
// major axis) every step moves one pixel, and at step i the other coordinate
// has moved by i * minor / major rounded to the nearest pixel, halves away
// from the start. Because each step's pixel has a closed form, a line is
// clipped by working out which steps land inside the screen along the major
// axis, and only those steps are taken: at most 320 of them, however far off
// screen the ends lie. The pixels drawn are exactly the on-screen pixels of the
// whole line.

namespace {

struct StepRange {
    int32_t first;
    int32_t last;  // first > last when no step is on screen
};

// The steps i in 0..major at which start + direction * i lies in 0..limit-1.
StepRange steps_within(int32_t start, int32_t direction, int32_t major, int32_t limit) {
    StepRange range = direction > 0 ? StepRange{-start, limit - 1 - start}
                                    : StepRange{start - (limit - 1), start};
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, major);
    return range;
}

// How far the minor coordinate has moved at step i; 64 bits because
// 2 * i * minor reaches 2 * 65535 * 65535.
int32_t minor_offset(int32_t step, int32_t minor, int32_t major) {
    if (major == 0) return 0;
    const int64_t doubled = 2 * static_cast<int64_t>(step) * minor + major;
    return static_cast<int32_t>(doubled / (2 * static_cast<int64_t>(major)));
}

void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dy = std::abs(y1 - y0);
    const int32_t step_x = x1 >= x0 ? 1 : -1;
    const int32_t step_y = y1 >= y0 ? 1 : -1;
    if (dx >= dy) {
        const StepRange range = steps_within(x0, step_x, dx, SCREEN_WIDTH);
        for (int32_t i = range.first; i <= range.last; ++i)
            put_pixel(x0 + step_x * i, y0 + step_y * minor_offset(i, dy, dx), colour);
    } else {
        const StepRange range = steps_within(y0, step_y, dy, SCREEN_HEIGHT);
        for (int32_t i = range.first; i <= range.last; ++i)
            put_pixel(x0 + step_x * minor_offset(i, dx, dy), y0 + step_y * i, colour);
    }
}

}  // namespace

void move_to(int16_t x, int16_t y) {
    display_state.graphics_x = x;
    display_state.graphics_y = y;
}

void line_to(int16_t x, int16_t y) {
    draw_line(display_state.graphics_x, display_state.graphics_y, x, y,
              display_state.drawing_colour);
    move_to(x, y);
    picture_changed();
}
