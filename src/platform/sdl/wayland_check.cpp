#include "platform/sdl/wayland_check.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/decisions/driver_choice.h"

// A look at the Wayland compositor's globals on a connection of our own,
// before SDL's wayland driver starts: SDL 2.26 crashes in its start on a
// compositor without a wl_seat (weston's headless backend is one).

namespace {
void note_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* found = static_cast<WaylandOffer*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0) found->seat = true;
    if (std::strcmp(interface, "zwp_keyboard_shortcuts_inhibit_manager_v1") == 0) {
        found->shortcuts_inhibit = true;
    }
}

void forget_global(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER = {note_global, forget_global};
}  // namespace

bool wayland_socket_fits() {
    // A socket handed over by the parent has no path at all.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return true;
    return wayland_socket_path_fits(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"));
}

bool look_at_wayland_compositor(WaylandOffer& offer) {
    offer = WaylandOffer{};
    if (!wayland_socket_fits()) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &offer);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered;
}
