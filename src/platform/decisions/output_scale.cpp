#include "platform/decisions/output_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// Scales beyond a compositor's: 120ths are the finest the fractional-scale
// protocol names, and a continued fraction this deep is finer still.
constexpr int MAX_DENOMINATOR = 120;
constexpr int MAX_FRACTION_DEPTH = 12;

struct Interval {
    double low;  // open at both ends
    double high;
};

// The scales s for which `mode` / s lies within a pixel of `logical`: what
// rounds or truncates to it.
Interval scales_giving(int mode, int logical) {
    const double high = logical > 1 ? static_cast<double>(mode) / (logical - 1)
                                    : std::numeric_limits<double>::infinity();
    return {static_cast<double>(mode) / (logical + 1), high};
}

// The fraction with the smallest denominator strictly between `low` and
// `high` (0 <= low < high), by continued fractions: an integer when one lies
// between them, otherwise the integer part plus the reciprocal of the
// simplest fraction between the reciprocals of what is left. False when it
// would be finer than MAX_DENOMINATOR.
bool simplest_between(double low, double high, int depth, int64_t& numerator,
                      int64_t& denominator) {
    if (depth > MAX_FRACTION_DEPTH) return false;
    const double whole = std::floor(low);
    if (whole + 1 < high) {
        numerator = static_cast<int64_t>(whole) + 1;
        denominator = 1;
        return true;
    }
    const double left = low - whole;  // both ends are now within (whole, whole + 1]
    const double upper = left > 0 ? 1 / left : std::numeric_limits<double>::infinity();
    int64_t inner_numerator = 0;
    int64_t inner_denominator = 0;
    if (!simplest_between(1 / (high - whole), upper, depth + 1, inner_numerator,
                          inner_denominator)) {
        return false;
    }
    // whole + inner_denominator / inner_numerator
    numerator = static_cast<int64_t>(whole) * inner_numerator + inner_denominator;
    denominator = inner_numerator;
    return denominator <= MAX_DENOMINATOR;
}

// round(value x numerator / denominator), half away from zero, for
// non-negative values.
int scaled(int value, ScaleFraction scale) {
    const int64_t twice = 2 * int64_t{value} * scale.numerator;
    return static_cast<int>((twice + scale.denominator) / (2 * int64_t{scale.denominator}));
}
}  // namespace

ScaleFraction guess_output_scale(int mode_width, int mode_height, int logical_width,
                                 int logical_height) {
    if (mode_width <= 0 || mode_height <= 0 || logical_width <= 0 || logical_height <= 0) {
        return UNSCALED;
    }
    const Interval across = scales_giving(mode_width, logical_width);
    const Interval down = scales_giving(mode_height, logical_height);
    Interval both = {std::max(across.low, down.low), std::min(across.high, down.high)};
    // Sizes that disagree (a compositor's own rounding): the width decides.
    if (both.low >= both.high) both = across;
    int64_t numerator = 0;
    int64_t denominator = 0;
    if (!simplest_between(both.low, both.high, 0, numerator, denominator)) {
        // Nothing simple fits: the nearest 120th of the ratio.
        numerator = std::lround(static_cast<double>(mode_width) * FRACTIONAL_SCALE_DENOMINATOR /
                                logical_width);
        denominator = FRACTIONAL_SCALE_DENOMINATOR;
    }
    return {static_cast<int>(numerator), static_cast<int>(denominator)};
}

WindowPixels window_pixels(int logical_width, int logical_height, ScaleFraction scale,
                           int mode_width, int mode_height) {
    if (scale.numerator <= 0 || scale.denominator <= 0) scale = UNSCALED;
    logical_width = std::max(logical_width, 0);
    logical_height = std::max(logical_height, 0);
    WindowPixels pixels = {logical_width,
                           logical_height,
                           scaled(logical_width, scale),
                           scaled(logical_height, scale),
                           0,
                           0};
    // A logical pixel's worth of output pixels, which the compositor's
    // rounding of the logical size may leave uncovered.
    const int slack = (scale.numerator + scale.denominator - 1) / scale.denominator;
    const bool covers_output = std::abs(pixels.buffer_width - mode_width) <= slack &&
                               std::abs(pixels.buffer_height - mode_height) <= slack;
    pixels.screen_width = covers_output ? mode_width : pixels.buffer_width;
    pixels.screen_height = covers_output ? mode_height : pixels.buffer_height;
    return pixels;
}

bool operator==(const WindowPixels& a, const WindowPixels& b) {
    return a.logical_width == b.logical_width && a.logical_height == b.logical_height &&
           a.buffer_width == b.buffer_width && a.buffer_height == b.buffer_height &&
           a.screen_width == b.screen_width && a.screen_height == b.screen_height;
}
