#pragma once
// What the effect tests share: a fresh machine and ways to read the screen and
// the random source after an effect has run.
#include <cstdint>
#include <vector>

#include "common/random.h"
#include "common/screen_info.h"
#include "display/display_services.h"
#include "platform/headless/headless_platform.h"

inline constexpr ScreenInfo SCREEN = {320, 200};

// A fresh run: headless machine, random source at its start, graphics mode on
// with an empty screen.
inline void start_fresh_run() {
    headless_reset();
    restart_random();
    set_video_mode(VIDEO_MODE_GRAPHICS);
}

inline void skip_random_values(int count) {
    for (int i = 0; i < count; ++i) next_random();
}

// How many values have been drawn since restart_random; leaves the state as it was.
inline int random_values_drawn() {
    const uint32_t now = random_state();
    restart_random();
    int drawn = 0;
    while (random_state() != now && drawn < 100000) {
        next_random();
        ++drawn;
    }
    return drawn;
}

inline std::vector<uint8_t> screen_now() {
    const IndexedPicture& picture = screen_picture();
    const uint8_t* first = &picture.pixels[0][0];
    return {first, first + SCREEN_WIDTH * SCREEN_HEIGHT};
}

inline int painted_pixel_count() {
    int painted = 0;
    for (uint8_t pixel : screen_now()) painted += pixel != 0 ? 1 : 0;
    return painted;
}

struct PixelCase {
    int16_t x;
    int16_t y;
    uint8_t colour;
};
