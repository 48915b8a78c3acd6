#include <algorithm>
#include <cmath>
#include <cstddef>

#include "display/display_services.h"
#include "display/framebuffer.h"

// An ellipse fills the box of its corners: it reaches the outer edges of the
// corner pixels, and a pixel belongs to it when the pixel's centre lies inside
// or on it. Worked out row by row, each row of the ellipse is one span of
// pixels. The outline is, on each row, the pixels of the span that the rows
// above and below do not cover, widened so that neighbouring rows always
// touch at least diagonally; the top and bottom rows are outline all along.
// That makes the outline a closed 8-connected curve, which a fill that moves
// only up, down, left and right cannot cross. The work is one span per
// visible row, however large the box.
//
// The fill starts at the centre pixel and spreads up, down, left and right
// through every pixel that is not in the drawing colour, never past the screen
// edge. When the centre lies off screen, the fill starts instead from every
// pixel of the ellipse's inside on the screen's border, as if it had come in
// from the centre through the part of the ellipse that cannot be seen.

namespace {

// The fill works on runs of pixels: a run is coloured as soon as it is found
// and only then pushed, so every pixel is in at most one run on the stack.
struct Run {
    int16_t y, left, right;
};
// A run holds a pixel at least.
constexpr std::size_t FILL_STACK_CAPACITY = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;
Run fill_stack[FILL_STACK_CAPACITY];
std::size_t fill_depth = 0;

struct Ellipse {
    int32_t left, top, right, bottom;  // the box, left <= right and top <= bottom
};

struct Span {
    bool empty;
    int32_t left, right;
};

uint64_t integer_square_root(uint64_t value) {  // value below 2^53, so the estimate is close
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

// The span of row y. In coordinates doubled about the centre, pixel centres
// lie at u = 2x - (left + right) and v = 2y - (top + bottom), the ellipse's
// half-axes are A = width + 1 and B = height + 1, and a pixel belongs to it
// when u^2 B^2 <= A^2 (B^2 - v^2). So that even a thin ellipse touches all
// four sides of its box, the middle row (or two) spans the whole width and no
// row of the box has less than its middle pixel (or two). Both sides of the
// test stay below 2^64 for boxes as large as the 16-bit range, since B^2 - v^2
// is below 2^32 away from the middle rows.
Span row_span(const Ellipse& ellipse, int32_t y) {
    if (y < ellipse.top || y > ellipse.bottom) return {true, 0, 0};
    const int64_t width = ellipse.right - ellipse.left;
    const int64_t v = 2 * static_cast<int64_t>(y) - ellipse.top - ellipse.bottom;
    int64_t reach = width;  // largest |u| in the row, of the same parity as the width
    if (v < -1 || v > 1) {
        const uint64_t a = static_cast<uint64_t>(width) + 1;
        const uint64_t b = static_cast<uint64_t>(ellipse.bottom - ellipse.top) + 1;
        const uint64_t v_squared = static_cast<uint64_t>(v * v);
        const uint64_t limit = a * a * (b * b - v_squared) / (b * b);  // u^2 may be up to this
        reach = std::min<int64_t>(width, static_cast<int64_t>(integer_square_root(limit)));
        if ((width - reach) % 2 != 0) --reach;
        reach = std::max(reach, width % 2);  // at least the middle pixel or two
    }
    const int64_t doubled_centre = static_cast<int64_t>(ellipse.left) + ellipse.right;
    return {false, static_cast<int32_t>((doubled_centre - reach) / 2),
            static_cast<int32_t>((doubled_centre + reach) / 2)};
}

void draw_outline(const Ellipse& ellipse, uint8_t colour) {
    const int32_t first_row = std::max(ellipse.top, 0);
    const int32_t last_row = std::min(ellipse.bottom, SCREEN_HEIGHT - 1);
    for (int32_t y = first_row; y <= last_row; ++y) {
        const Span span = row_span(ellipse, y);
        if (span.empty) continue;
        const Span above = row_span(ellipse, y - 1);
        const Span below = row_span(ellipse, y + 1);
        if (above.empty || below.empty) {
            fill_span(y, span.left, span.right, colour);
            continue;
        }
        const int32_t left_end = std::max(above.left, below.left) - 1;
        const int32_t right_start = std::min(above.right, below.right) + 1;
        fill_span(y, span.left, std::min(std::max(left_end, span.left), span.right), colour);
        fill_span(y, std::max(std::min(right_start, span.right), span.left), span.right, colour);
    }
}

// Colours the run of row y through x (which is not yet in `colour`) as far as
// it reaches left and right, and pushes it; returns its right end.
int32_t colour_run(int32_t x, int32_t y, uint8_t colour) {
    uint8_t* row = display_state.picture.pixels[y];
    int32_t left = x;
    while (left > 0 && row[left - 1] != colour) --left;
    int32_t right = x;
    while (right < SCREEN_WIDTH - 1 && row[right + 1] != colour) ++right;
    std::fill(row + left, row + right + 1, colour);
    fill_stack[fill_depth++] = {static_cast<int16_t>(y), static_cast<int16_t>(left),
                                static_cast<int16_t>(right)};
    return right;
}

void push_unless_coloured(int32_t x, int32_t y, uint8_t colour) {
    if (on_screen(x, y) && display_state.picture.pixels[y][x] != colour) colour_run(x, y, colour);
}

// Spreads up and down from every run on the stack: the pixels above and below
// a run that are not yet in `colour` start runs of their own.
void spread_fill(uint8_t colour) {
    while (fill_depth > 0) {
        const Run run = fill_stack[--fill_depth];
        for (const int32_t y : {run.y - 1, run.y + 1}) {
            if (y < 0 || y >= SCREEN_HEIGHT) continue;
            const uint8_t* row = display_state.picture.pixels[y];
            for (int32_t x = run.left; x <= run.right; ++x) {
                if (row[x] != colour) x = colour_run(x, y, colour);
            }
        }
    }
}

void seed_from_screen_border(const Ellipse& ellipse, uint8_t colour) {
    for (const int32_t y : {0, SCREEN_HEIGHT - 1}) {
        const Span span = row_span(ellipse, y);
        if (span.empty) continue;
        const int32_t from = std::max(span.left, 0);
        const int32_t to = std::min(span.right, SCREEN_WIDTH - 1);
        for (int32_t x = from; x <= to; ++x) push_unless_coloured(x, y, colour);
    }
    const int32_t first_row = std::max(ellipse.top, 0);
    const int32_t last_row = std::min(ellipse.bottom, SCREEN_HEIGHT - 1);
    for (int32_t y = first_row; y <= last_row; ++y) {
        const Span span = row_span(ellipse, y);
        if (span.empty) continue;
        for (const int32_t x : {0, SCREEN_WIDTH - 1})
            if (span.left <= x && x <= span.right) push_unless_coloured(x, y, colour);
    }
}

int32_t floor_half(int32_t value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}  // namespace

void fill_ellipse(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 == x2 || y1 == y2) return;
    const Ellipse ellipse = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                             std::max(y1, y2)};
    const uint8_t colour = display_state.drawing_colour;
    draw_outline(ellipse, colour);
    const int32_t centre_x = floor_half(ellipse.left + ellipse.right);
    const int32_t centre_y = floor_half(ellipse.top + ellipse.bottom);
    if (on_screen(centre_x, centre_y))
        push_unless_coloured(centre_x, centre_y, colour);
    else
        seed_from_screen_border(ellipse, colour);
    spread_fill(colour);
    picture_changed();
}
