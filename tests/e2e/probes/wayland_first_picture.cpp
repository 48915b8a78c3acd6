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
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "start_quietly.h"
#include "wayland_output_copy.h"

namespace {
constexpr double GIVE_UP_MS = 10000;
constexpr int BANNER_ROWS_OF_SCREEN = 24;  // the banner is the first text row of 25

struct Globals {
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
};

double now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 &&
               globals->output == nullptr) {
        globals->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        globals->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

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

// Copies the screen once; false when the compositor could not.
bool copy_screen(wl_display* display, const Globals& globals, Copy& copy) {
    return copy_output(display, globals.screencopy, globals.output, copy);
}

int watch(wl_display* display, const Globals& globals, char** command) {
    Copy copy;
    copy.shm = globals.shm;
    for (const double waited = now_ms(); now_ms() - waited < GIVE_UP_MS;) {
        if (!copy_screen(display, globals, copy) || !banner_is_red(copy)) break;
    }
    const double start = now_ms();
    const pid_t pid = start_quietly(command);
    int code = 1;
    while (now_ms() - start < GIVE_UP_MS) {
        if (!copy_screen(display, globals, copy)) break;
        if (banner_is_red(copy)) {
            std::printf("pid %d first_picture_ms %.1f\n", pid, now_ms() - start);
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
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display);
    int code = 3;
    if (globals.shm != nullptr && globals.output != nullptr && globals.screencopy != nullptr) {
        code = watch(display, globals, argv + 1);
    } else {
        std::fprintf(stderr, "wayland_first_picture: the compositor offers no screen copies\n");
    }
    if (globals.screencopy != nullptr) {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.screencopy));
    }
    if (globals.output != nullptr) wl_output_destroy(globals.output);
    if (globals.shm != nullptr) wl_shm_destroy(globals.shm);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return code;
}
