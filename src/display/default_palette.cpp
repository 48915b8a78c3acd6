#include <cstddef>

#include "display/framebuffer.h"

// The VGA's default palette for mode 19, in 6-bit levels: the 16 colours of
// the text modes, a grey ramp of 16 levels, then nine blocks of 24 hues (three
// brightnesses, each at three saturations), and 8 black entries at the end.

namespace {

constexpr uint32_t colour_of(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

// The 16 colours of the text modes: 0x2A is the normal level, 0x15 the added
// brightness of the light colours; brown (6) has its green halved.
constexpr uint32_t TEXT_COLOURS[16] = {
    colour_of(0x00, 0x00, 0x00), colour_of(0x00, 0x00, 0x2A), colour_of(0x00, 0x2A, 0x00),
    colour_of(0x00, 0x2A, 0x2A), colour_of(0x2A, 0x00, 0x00), colour_of(0x2A, 0x00, 0x2A),
    colour_of(0x2A, 0x15, 0x00), colour_of(0x2A, 0x2A, 0x2A), colour_of(0x15, 0x15, 0x15),
    colour_of(0x15, 0x15, 0x3F), colour_of(0x15, 0x3F, 0x15), colour_of(0x15, 0x3F, 0x3F),
    colour_of(0x3F, 0x15, 0x15), colour_of(0x3F, 0x15, 0x3F), colour_of(0x3F, 0x3F, 0x15),
    colour_of(0x3F, 0x3F, 0x3F),
};

constexpr uint32_t GREY_LEVELS[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                      0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

constexpr std::size_t HUES_PER_BLOCK = 24;
constexpr std::size_t HUE_BLOCKS = 9;
constexpr std::size_t FIRST_HUE_ENTRY = 32;

// The five levels a component passes through in one hue block, from off to
// full: bright, medium and dark blocks, each strongly, half and lightly
// saturated.
constexpr uint32_t HUE_LEVELS[HUE_BLOCKS][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// One component around the circle of 24 hues that starts at blue: it rises
// over 4 steps, stays full for 9, falls over 4 and stays off for the rest.
// Red follows it directly, green 8 hues later, blue 8 hues earlier.
constexpr uint32_t hue_component(const uint32_t (&levels)[5], std::size_t hue) {
    hue %= HUES_PER_BLOCK;
    if (hue < 4) return levels[hue];
    if (hue <= 12) return levels[4];
    if (hue < 16) return levels[16 - hue];
    return levels[0];
}

}  // namespace

void load_default_palette(uint32_t (&palette)[PALETTE_ENTRIES]) {
    for (std::size_t entry = 0; entry < 16; ++entry) {
        palette[entry] = TEXT_COLOURS[entry];
        const uint32_t grey = GREY_LEVELS[entry];
        palette[16 + entry] = colour_of(grey, grey, grey);
    }
    for (std::size_t block = 0; block < HUE_BLOCKS; ++block) {
        for (std::size_t hue = 0; hue < HUES_PER_BLOCK; ++hue) {
            const uint32_t(&levels)[5] = HUE_LEVELS[block];
            palette[FIRST_HUE_ENTRY + block * HUES_PER_BLOCK + hue] =
                colour_of(hue_component(levels, hue), hue_component(levels, hue + 16),
                          hue_component(levels, hue + 8));
        }
    }
    for (std::size_t entry = FIRST_HUE_ENTRY + HUE_BLOCKS * HUES_PER_BLOCK; entry < PALETTE_ENTRIES;
         ++entry)
        palette[entry] = 0;
}
