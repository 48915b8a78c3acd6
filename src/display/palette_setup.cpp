#include "display/display_services.h"
#include "display/graphics_startup.h"

// The palette as 16 ramps of 16 levels: entry 16k + l is level l of ramp k.
// Each of red, green and blue in a ramp is off, rising (4l + 3) or falling
// (63 - 4l), so no lit component is ever 0 and the two directions always sum
// to 66. Before the ramps go in, two bars show every entry side by side; they
// take on the ramp colours as the entries are rewritten one by one.

namespace {

enum class Level : uint8_t { OFF, RISING, FALLING };

struct Ramp {
    Level red, green, blue;
};

constexpr Level O = Level::OFF;
constexpr Level U = Level::RISING;
constexpr Level D = Level::FALLING;

constexpr Ramp RAMPS[PALETTE_RAMPS] = {
    {U, O, O},  // dark red to bright red: entry 15, the text colour, ends bright red
    {O, D, O},  // green
    {O, O, D},  // blue
    {D, D, O},  // yellow
    {O, D, D},  // cyan
    {D, O, D},  // magenta
    {D, D, D},  // white to dark grey
    {D, U, O},  // red to green
    {U, D, O},  // green to red
    {O, U, D},  // blue to green
    {O, D, U},  // green to blue
    {D, O, U},  // red to blue
    {U, O, D},  // blue to red
    {D, D, U},  // yellow to blue
    {D, U, D},  // magenta to green
    {U, D, D},  // cyan to red
};

constexpr uint32_t TOP_LEVEL = 63;  // 6-bit levels of the VGA's colour converter

constexpr uint32_t level_value(Level level, int16_t step) {
    const uint32_t rising = 4 * static_cast<uint32_t>(step) + 3;
    switch (level) {
        case Level::RISING:
            return rising;
        case Level::FALLING:
            return TOP_LEVEL + 3 - rising;
        case Level::OFF:
            break;
    }
    return 0;
}

constexpr uint32_t ramp_colour(const Ramp& ramp, int16_t step) {
    return level_value(ramp.red, step) | (level_value(ramp.green, step) << 8) |
           (level_value(ramp.blue, step) << 16);
}

// Where the bars lie: the upper bar shows entry e at x = 32 + e, the lower bar
// mirrors it at x = 288 - e; 11 rows each, touching between rows 100 and 101.
constexpr int16_t UPPER_BAR_LEFT_X = 32;
constexpr int16_t LOWER_BAR_RIGHT_X = 288;
constexpr int16_t UPPER_BAR_TOP_Y = 90;
constexpr int16_t UPPER_BAR_BOTTOM_Y = 100;
constexpr int16_t LOWER_BAR_TOP_Y = 101;
constexpr int16_t LOWER_BAR_BOTTOM_Y = 111;

}  // namespace

void setup_palette() {
    for (int16_t entry = 0; entry < PALETTE_ENTRIES; ++entry) {
        set_color(entry);
        const int16_t upper_x = static_cast<int16_t>(UPPER_BAR_LEFT_X + entry);
        const int16_t lower_x = static_cast<int16_t>(LOWER_BAR_RIGHT_X - entry);
        fill_rectangle(upper_x, UPPER_BAR_TOP_Y, upper_x, UPPER_BAR_BOTTOM_Y);
        fill_rectangle(lower_x, LOWER_BAR_TOP_Y, lower_x, LOWER_BAR_BOTTOM_Y);
    }
    // One entry at a time in rising order, each shown at once.
    for (int16_t ramp = 0; ramp < PALETTE_RAMPS; ++ramp)
        for (int16_t step = 0; step < RAMP_LEVELS; ++step)
            remap_palette_entry(ramp_entry(ramp, step), ramp_colour(RAMPS[ramp], step));
    remap_palette_entry(0, 0);  // the background black again
}
