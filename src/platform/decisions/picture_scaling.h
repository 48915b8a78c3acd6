#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/decisions/viewport.h"
#include "platform/platform.h"

// The 320 x 200 picture of palette indices scaled into a window's pixels:
// the largest centred 4:3 rectangle, every window pixel showing the picture
// pixel under its centre, black around it (viewport.h). Pure: the target is a
// plain block of memory, the colours come ready in the target's format.

// Wider windows are shown only this wide: the columns' table is static.
inline constexpr int MAX_ROW_PIXELS = 16384;
inline constexpr int MAX_BYTES_PER_PIXEL = 4;

struct PixelTarget {
    uint8_t* pixels;
    std::size_t pitch_bytes;
    int width;
    int height;
    int bytes_per_pixel;  // 1 to 4; a 3-byte pixel is the low three bytes of its value
};

// Each palette entry's colour as a pixel value of the target, and black.
struct ColourTable {
    uint32_t entries[PALETTE_ENTRIES];
    uint32_t black;
};

// A rectangle of pixels; empty when width or height is 0.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;
};

inline constexpr PixelRect WHOLE_PICTURE = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

// Where the picture goes in a target of that size (fit_four_by_three, no
// wider than MAX_ROW_PIXELS).
ViewportRect picture_view(int width, int height);

// The window pixels that show the picture pixels of `picture_rect`, in a
// window whose picture is at `view`.
PixelRect window_rect_of(ViewportRect view, PixelRect picture_rect);

// The smallest rectangle of picture pixels that look different in `now` than
// in `before`: a pixel whose index changed, or whose palette entry did.
PixelRect changed_picture_rect(const IndexedPicture& before, const IndexedPicture& now);

// The part of `rect` within a target of `width` x `height`.
PixelRect clip_rect(PixelRect rect, int width, int height);

// Draws the picture pixels of `picture_rect` into the target; with
// `with_bands`, the black around the picture too. Returns the window pixels
// written for the picture (the bands come on top when asked for). A target
// with an unknown pixel size is left alone.
PixelRect draw_scaled_picture(const PixelTarget& target, const IndexedPicture& picture,
                              const ColourTable& colours, PixelRect picture_rect, bool with_bands);

// The same for a target that is the upper left part of a screen of
// `screen_width` x `screen_height` (a window's buffer a pixel short of its
// output's edge, or a pixel past it): the picture and its bands are placed
// for the screen, and only what falls within the target is written.
PixelRect draw_scaled_picture_on_screen(const PixelTarget& target, int screen_width,
                                        int screen_height, const IndexedPicture& picture,
                                        const ColourTable& colours, PixelRect picture_rect,
                                        bool with_bands);

// The colour table of XRGB8888 pixels (the Wayland shared-memory format every
// compositor takes), from the picture's palette.
void xrgb8888_colours(const IndexedPicture& picture, ColourTable& colours);
