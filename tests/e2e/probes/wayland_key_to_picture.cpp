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
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wayland_output_copy.h"

namespace {
constexpr double GIVE_UP_MS = 10000;
constexpr int MAX_OUTPUTS = 8;

struct Globals {
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    wl_output* outputs[MAX_OUTPUTS] = {};
    int output_count = 0;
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
               globals->output_count < MAX_OUTPUTS) {
        globals->outputs[globals->output_count++] =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        globals->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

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

// Until every output has been seen black once since the start.
double time_until_black(wl_display* display, const Globals& globals, Copy* copies) {
    bool black[MAX_OUTPUTS] = {};
    int left = globals.output_count;
    const double start = now_ms();
    while (left > 0 && now_ms() - start < GIVE_UP_MS) {
        for (int i = 0; i < globals.output_count; ++i) {
            if (black[i]) continue;
            if (!copy_output(display, globals.screencopy, globals.outputs[i], copies[i])) {
                return -1;
            }
            if (is_black(copies[i])) {
                black[i] = true;
                --left;
            }
        }
    }
    return left == 0 ? now_ms() - start : -1;
}
}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 3;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display);
    if (globals.shm == nullptr || globals.output_count == 0 || globals.screencopy == nullptr) {
        std::fprintf(stderr, "wayland_key_to_picture: the compositor offers no screen copies\n");
        return 3;
    }
    if (argc > 1 && std::atoi(argv[1]) > 0 && std::atoi(argv[1]) < globals.output_count) {
        globals.output_count = std::atoi(argv[1]);
    }
    Copy copies[MAX_OUTPUTS];
    for (Copy& copy : copies) copy.shm = globals.shm;
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "go", 2) != 0) continue;
        const double black_ms = time_until_black(display, globals, copies);
        if (black_ms < 0) {
            std::printf("black_ms none\n");
        } else {
            std::printf("black_ms %.1f\n", black_ms);
        }
        std::fflush(stdout);
    }
    for (Copy& copy : copies) release(copy);
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.screencopy));
    for (int i = 0; i < globals.output_count; ++i) wl_output_destroy(globals.outputs[i]);
    wl_shm_destroy(globals.shm);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
