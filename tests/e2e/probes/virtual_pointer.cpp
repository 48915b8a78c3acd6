// A Wayland client that moves the compositor's pointer through a virtual
// pointer of wlroots (zwlr_virtual_pointer_v1), as a mouse does: ordinary
// relative motion, in small steps.
//
//   virtual_pointer DX,DY [DX,DY...]   each motion in steps of at most
//                                      STEP_PX, one frame a step
//
// The pointer stays until standard input ends, so that the seat keeps it
// between the test's moves: each line "DX,DY" on standard input moves it
// again and is answered with "done" once the compositor has the motion.
//
// Exit code 0 when every motion went out, 2 on a bad argument, 3 when the
// compositor offers no seat or no virtual pointers.
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "wayland_globals.h"
#include "wayland_virtual_pointer.h"

namespace {
constexpr int STEP_PX = 20;
constexpr long STEP_PAUSE_NS = 2'000'000;

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void on_global(Globals& globals, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t /*version*/) {
    bind_global(registry, name, interface, wl_seat_interface, globals.seat);
    bind_global(registry, name, interface, zwlr_virtual_pointer_manager_v1_interface,
                globals.manager);
}

// "DX,DY", and at most a line's end after it.
bool parse_motion(const char* text, int& dx, int& dy) {
    char rest[2] = "";
    const int read = std::sscanf(text, "%d,%d%1s", &dx, &dy, rest);
    return read == 2;
}

int step_towards_zero(int left) {
    if (left > STEP_PX) return STEP_PX;
    if (left < -STEP_PX) return -STEP_PX;
    return left;
}

bool move(wl_display* display, zwlr_virtual_pointer_v1* pointer, int dx, int dy) {
    const timespec pause = {0, STEP_PAUSE_NS};
    while (dx != 0 || dy != 0) {
        const int step_x = step_towards_zero(dx);
        const int step_y = step_towards_zero(dy);
        zwlr_virtual_pointer_v1_motion(pointer, event_time_ms(), wl_fixed_from_int(step_x),
                                       wl_fixed_from_int(step_y));
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_flush(display);
        nanosleep(&pause, nullptr);
        dx -= step_x;
        dy -= step_y;
    }
    return wl_display_roundtrip(display) >= 0;
}
}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 3;
    }
    Globals globals;
    wl_registry* registry = bind_globals<on_global>(display, globals);
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers %s\n",
                     globals.seat == nullptr ? "no seat" : "no virtual pointers");
        return 3;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    int code = wl_display_roundtrip(display) >= 0 ? 0 : 3;
    for (int i = 1; i < argc && code == 0; ++i) {
        int dx = 0;
        int dy = 0;
        if (!parse_motion(argv[i], dx, dy)) {
            std::fprintf(stderr, "virtual_pointer: not a motion: '%s'\n", argv[i]);
            code = 2;
        } else if (!move(display, pointer, dx, dy)) {
            code = 3;
        }
    }
    char line[64];
    while (code == 0 && std::fgets(line, sizeof line, stdin) != nullptr) {
        int dx = 0;
        int dy = 0;
        if (!parse_motion(line, dx, dy)) {
            std::printf("not a motion\n");
        } else {
            std::printf(move(display, pointer, dx, dy) ? "done\n" : "refused\n");
        }
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return code;
}
