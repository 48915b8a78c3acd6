// The start-up probe of tools/measure on a wlroots compositor (sway): starts
// a command and copies the compositor's screen over and over until the
// banner's bright red shows in its top rows. The command starts only once
// no red is left on the screen from a run before.
//
//   wayland_first_picture COMMAND...   prints "pid P first_picture_ms T"
//
// Exit code 0 once the red showed, 1 when the command ended or 10 s passed
// first, 3 when the compositor offers no screen copies.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>

#include "start_quietly.h"
#include "wayland_output_copy.h"

namespace {
constexpr double GIVE_UP_MS = 10000;
constexpr int BANNER_ROWS_OF_SCREEN = 24;  // the banner is the first text row of 25

// The banner's colour, palette entry 15 after the ramps are laid out: (63, 0, 0).
bool is_bright_red(uint32_t format, const uint8_t* pixel) {
    // XRGB8888 and ARGB8888 keep blue, green, red in that order in memory;
    // XBGR8888 and ABGR8888 red, green, blue.
    const bool rgb_order = format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
    const uint8_t red = rgb_order ? pixel[0] : pixel[2];
    const uint8_t blue = rgb_order ? pixel[2] : pixel[0];
    return red >= 0xF0 && pixel[1] <= 0x0F && blue <= 0x0F;
}

bool banner_is_red(const Copy& copy) {
    const uint32_t rows = copy.height / BANNER_ROWS_OF_SCREEN;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint32_t y = (copy.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0
                               ? copy.height - 1 - row
                               : row;
        const uint8_t* line = copy.pixels + static_cast<std::size_t>(y) * copy.stride;
        for (uint32_t x = 0; x < copy.width; ++x) {
            if (is_bright_red(copy.format, line + 4 * x)) return true;
        }
    }
    return false;
}

// Copies the first output once; false when the compositor could not.
bool copy_screen(wl_display* display, const Screens& screens, Copy& copy) {
    return copy_output(display, screens.screencopy, screens.outputs[0], copy);
}

int watch(wl_display* display, const Screens& screens, char** command) {
    Copy copy;
    copy.shm = screens.shm;
    for (const double waited = monotonic_ms(); monotonic_ms() - waited < GIVE_UP_MS;) {
        if (!copy_screen(display, screens, copy) || !banner_is_red(copy)) break;
    }
    const double start = monotonic_ms();
    const pid_t pid = start_quietly(command);
    int code = 1;
    while (monotonic_ms() - start < GIVE_UP_MS) {
        if (!copy_screen(display, screens, copy)) break;
        if (banner_is_red(copy)) {
            std::printf("pid %d first_picture_ms %.1f\n", pid, monotonic_ms() - start);
            code = 0;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    }
    if (code != 0) std::printf("pid %d first_picture_ms none\n", pid);
    release(copy);
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 3;
    Screens screens;
    const int code = screens_open(display, screens, "wayland_first_picture")
                         ? watch(display, screens, argv + 1)
                         : 3;
    screens_close(screens);
    wl_display_disconnect(display);
    return code;
}
