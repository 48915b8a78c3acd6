// What every Wayland probe does first: binds the compositor's globals it
// needs, one roundtrip after connecting; and the clock of its events.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

#include "probe_clock.h"

// Binds the global `name` at `version` into `slot` when it is of `wanted`'s
// interface and the slot is still empty (the first of several outputs or
// seats); true when it did.
template <typename Object>
bool bind_global(wl_registry* registry, uint32_t name, const char* interface,
                 const wl_interface& wanted, Object*& slot, uint32_t version = 1) {
    if (slot != nullptr || std::strcmp(interface, wanted.name) != 0) return false;
    slot = static_cast<Object*>(wl_registry_bind(registry, name, &wanted, version));
    return true;
}

// The registry of `display`, its globals offered to `on_global(globals,
// registry, name, interface, version)` until one roundtrip is over. The
// registry is the caller's to destroy, after the objects bound.
template <auto on_global, typename Globals>
wl_registry* bind_globals(wl_display* display, Globals& globals) {
    static const wl_registry_listener LISTENER = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
            on_global(*static_cast<Globals*>(data), registry, name, interface, version);
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &LISTENER, &globals);
    wl_display_roundtrip(display);
    return registry;
}
