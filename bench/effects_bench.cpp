// How long each picture effect takes to paint, and how long the window takes
// to turn the framebuffer into the picture it shows. A key must be answered
// within one frame of the display, so each should stay far below 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "common/random.h"
#include "display/display_services.h"
#include "effects/effects.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_face.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr ScreenInfo SCREEN = {320, 200};

void start_headless_run() {
    headless_reset();
    restart_random();
    set_video_mode(VIDEO_MODE_GRAPHICS);
}

// Each iteration paints the next picture of the random sequence, so the
// figure is the mean over many shapes, sizes and places.
template <void (*Effect)(ScreenInfo)>
void paint(benchmark::State& state) {
    start_headless_run();
    for (auto _ : state) {
        Effect(SCREEN);
        benchmark::DoNotOptimize(screen_picture().pixels[100][160]);
    }
}

BENCHMARK(paint<effect_letter>)->Name("letter");
BENCHMARK(paint<effect_horizontal_stripes>)->Name("horizontal_stripes");
BENCHMARK(paint<effect_vertical_stripes>)->Name("vertical_stripes");
BENCHMARK(paint<effect_random_ellipse>)->Name("random_ellipse");
BENCHMARK(paint<effect_random_rectangle>)->Name("random_rectangle");
BENCHMARK(paint<effect_concentric_ellipses>)->Name("concentric_ellipses");
BENCHMARK(paint<effect_blank>)->Name("blank");

// The largest concentric ellipses, 4 pixels apart and wholly on the screen:
// the slowest picture of all. Each iteration starts again from the same point
// of the random sequence.
void concentric_ellipses_largest(benchmark::State& state) {
    start_headless_run();
    int skipped = 0;
    for (;; ++skipped) {
        restart_random();
        for (int i = 0; i < skipped; ++i) next_random();
        const int spacing = next_random() % 4 + 1;
        next_random();
        const int cx = next_random() % (SCREEN.width - 10) + 5;
        const int cy = next_random() % (SCREEN.height - 10) + 5;
        if (spacing == 4 && cx >= 64 && cx < SCREEN.width - 64 && cy >= 64 &&
            cy < SCREEN.height - 64)
            break;
    }
    for (auto _ : state) {
        restart_random();
        for (int i = 0; i < skipped; ++i) next_random();
        effect_concentric_ellipses(SCREEN);
        benchmark::DoNotOptimize(screen_picture().pixels[100][160]);
    }
}
BENCHMARK(concentric_ellipses_largest);

// The largest letter text the font has, at the letter effect's scale: the
// four passes of a B, the glyph with the most strokes among A to Z.
void letter_b_four_passes(benchmark::State& state) {
    start_headless_run();
    set_color(200);
    for (auto _ : state) {
        for (int16_t pass = 0; pass < 4; ++pass)
            draw_stroke_text(static_cast<int16_t>(100 + pass), 50, LETTER_SCALE, "B");
        benchmark::DoNotOptimize(screen_picture().pixels[50][100]);
    }
}
BENCHMARK(letter_b_four_passes);

// The real window on SDL's dummy video driver, which keeps the window's
// pixels in memory: every repeated open shows the whole picture again, from
// palette indices to the window's pixel format, scaled into the 4:3 viewport
// of a 1024 x 768 desktop.
void show_picture_in_window(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    install_platform_face(sdl_platform_face());
    restart_random();
    if (set_video_mode(VIDEO_MODE_GRAPHICS) == 0) {
        state.SkipWithError("no window on the dummy video driver");
        install_platform_face(headless_platform_face());
        return;
    }
    // A picture of many colours rather than an empty screen.
    for (int i = 0; i < 8; ++i) {
        effect_concentric_ellipses(SCREEN);
        effect_horizontal_stripes(SCREEN);
        effect_letter(SCREEN);
    }
    const IndexedPicture& picture = screen_picture();
    for (auto _ : state) {
        open_screen(&picture);
        benchmark::ClobberMemory();
    }
    set_video_mode(VIDEO_MODE_DEFAULT);
    install_platform_face(headless_platform_face());
}
BENCHMARK(show_picture_in_window)->Unit(benchmark::kMicrosecond);

}  // namespace
