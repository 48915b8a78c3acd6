// The key-to-picture probe of tools/measure on a wlroots compositor (sway):
// copies every output of the compositor, and for each line "go" on standard
// input times how long until every output is wholly black (the toy's Enter
// clears the picture), copying them over and over.
//
//   wayland_key_to_picture [N]   answers each "go" with "black_ms T", or
//                                "black_ms none" after 10 s; with N, only
//                                the first N outputs the compositor lists
//
// The test writes "go" just before it sends the key. Exit code 0 at the end
// of standard input, 3 when the compositor offers no screen copies.
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wayland_output_copy.h"

namespace {
constexpr double GIVE_UP_MS = 10000;

// Every pixel black, whatever the format's channel order (the unused or alpha
// byte aside).
bool is_black(const Copy& copy) {
    for (uint32_t y = 0; y < copy.height; ++y) {
        const uint8_t* line = copy.pixels + static_cast<std::size_t>(y) * copy.stride;
        for (uint32_t x = 0; x < copy.width; ++x) {
            const uint8_t* pixel = line + 4 * x;
            if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) return false;
        }
    }
    return true;
}

// Until each of the first `watched` outputs has been seen black once since
// the start.
double time_until_black(wl_display* display, const Screens& screens, int watched, Copy* copies) {
    bool black[MAX_OUTPUTS] = {};
    int left = watched;
    const double start = monotonic_ms();
    while (left > 0 && monotonic_ms() - start < GIVE_UP_MS) {
        for (int i = 0; i < watched; ++i) {
            if (black[i]) continue;
            if (!copy_output(display, screens.screencopy, screens.outputs[i], copies[i])) {
                return -1;
            }
            if (is_black(copies[i])) {
                black[i] = true;
                --left;
            }
        }
    }
    return left == 0 ? monotonic_ms() - start : -1;
}
}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 3;
    Screens screens;
    if (!screens_open(display, screens, "wayland_key_to_picture")) {
        screens_close(screens);
        wl_display_disconnect(display);
        return 3;
    }
    int watched = screens.output_count;
    if (argc > 1 && std::atoi(argv[1]) > 0 && std::atoi(argv[1]) < watched) {
        watched = std::atoi(argv[1]);
    }
    Copy copies[MAX_OUTPUTS];
    for (Copy& copy : copies) copy.shm = screens.shm;
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "go", 2) != 0) continue;
        const double black_ms = time_until_black(display, screens, watched, copies);
        if (black_ms < 0) {
            std::printf("black_ms none\n");
        } else {
            std::printf("black_ms %.1f\n", black_ms);
        }
        std::fflush(stdout);
    }
    for (Copy& copy : copies) release(copy);
    screens_close(screens);
    wl_display_disconnect(display);
    return 0;
}
