#include "display/graphics_startup.h"

#include "display/display_services.h"

// The banner: two lines of instructions at the top, then "Mapping palette..."
// while the colour ramps are laid out, "...ready." beside it once they are,
// and the invitation to press a key. Text positions below 1 land in the first
// row or column, so (0, 0) is the top left cell.

namespace {
constexpr int16_t BANNER_COLOUR =
    15;  // the text colour after the mode set; bright red once the ramps are in
}

bool start_graphics(ScreenInfo& screen) {
    if (set_video_mode(VIDEO_MODE_GRAPHICS) == 0) return false;

    VideoConfig config{};
    get_video_config(config);
    screen.width = config.pixels_across;
    screen.height = config.pixels_down;

    set_color(BANNER_COLOUR);
    set_text_position(0, 0);
    output_text("Type three question marks to exit.");
    set_text_position(2, 0);
    output_text("Enter \"VORTA help\" for instructions.");

    set_text_position(5, 0);
    output_text("Mapping palette...");
    setup_palette();
    set_text_position(5, 20);
    output_text("...ready.");

    set_text_position(7, 10);
    output_text("Press any key!");
    return true;
}
