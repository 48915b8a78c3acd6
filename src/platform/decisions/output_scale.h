#pragma once

// How many pixels a fullscreen window covers on a Wayland output whose
// pixels are not its logical pixels, and on what screen the picture is
// placed in them.
//
// A compositor lays its outputs out in logical pixels: a 2560 x 1440 output
// at 150 % is 1706 x 960 of them in sway 1.7, which drops the fraction. It
// draws a window of L logical pixels across round(L x scale) of the
// output's pixels, rounded half away from zero (sway's scale_box, and what
// the fractional-scale protocol asks of a client's buffer). A buffer of just
// that many pixels is shown pixel for pixel, one of any other size is
// stretched.
//
// Pure: the caller passes what the compositor said of the output and the
// window.

// A scale as a fraction: 3/2 for 150 %.
struct ScaleFraction {
    int numerator;
    int denominator;
};

inline constexpr ScaleFraction UNSCALED = {1, 1};

// wp_fractional_scale_v1 names a surface's scale in 120ths.
inline constexpr int FRACTIONAL_SCALE_DENOMINATOR = 120;

// The scale of an output whose current mode is `mode_width` x `mode_height`
// pixels (turned as the output is) and whose logical size is
// `logical_width` x `logical_height` (xdg-output): of the scales that give
// that logical size when the mode's pixels are divided by them and the
// result rounded either way, the simplest fraction. A compositor's scale is
// one a person picked, such as 1.25 or 1.75, which are 5/4 and 7/4; the
// ratio itself (2560 / 1706 = 1.5006) would be the wrong scale. UNSCALED
// when either size is not known.
ScaleFraction guess_output_scale(int mode_width, int mode_height, int logical_width,
                                 int logical_height);

struct WindowPixels {
    int logical_width;  // the window's size as the compositor configured it
    int logical_height;
    int buffer_width;  // the output pixels the window covers
    int buffer_height;
    // The picture is placed as on a screen of this size, of which the buffer
    // is the upper left part: the output's mode, when the window covers the
    // output up to the compositor's rounding (a window 2559 pixels wide on a
    // 2560 wide output shows the picture where a 2560 wide screen has it);
    // the buffer's own size otherwise.
    int screen_width;
    int screen_height;
};

// The pixels of a window of `logical_width` x `logical_height` at `scale`
// on an output whose mode (turned as the output is) is `mode_width` x
// `mode_height`; a mode of 0 x 0 is one not known.
WindowPixels window_pixels(int logical_width, int logical_height, ScaleFraction scale,
                           int mode_width, int mode_height);

bool operator==(const WindowPixels& a, const WindowPixels& b);
