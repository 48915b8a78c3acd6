#pragma once
#include <cstdint>

// Which X visual the toy's windows are made with. SDL 2.26 draws a window
// surface of its own only in pixel formats it knows; an X server at depth
// 30 (10 bits a channel) offers visuals of none of them, and SDL's window
// surface would then be a texture of an OpenGL renderer, which loads Mesa
// (about 100 MB more). There a visual of 8 bits a channel is asked for
// instead, 24 bits deep or, as an X server at depth 30 offers with its
// Composite extension, 32 (the alpha byte opaque).
//
// Pure: the caller passes what the X server offers.

struct VisualOffer {
    unsigned long id;
    int depth;
    bool true_colour;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
};

// Keep the screen's own visual.
inline constexpr unsigned long SCREEN_VISUAL = 0;

// The visual for the windows where `screen_visual` (the screen's default)
// is one SDL cannot draw into, from `offers`; SCREEN_VISUAL otherwise, and
// where none would do better.
unsigned long choose_window_visual(const VisualOffer& screen_visual, const VisualOffer* offers,
                                   int count);
