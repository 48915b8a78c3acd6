/*
 * Follows the compositor's outputs, holds the globals that window buffers are made from, and works
 * out how many pixels a window covers. Opening wraps SDL's display so that the registry and all
 * that is bound from it deliver on a private queue. The registry listener binds what is offered,
 * and the output listeners fill a fixed table of records. wayland_window_pixels() finds SDL's
 * display in that table and takes its scale from there, unless the compositor named one for the
 * surface. Later changes reach the table only when the queue is dispatched, as
 * wayland_outputs_dispatch() does.
 */
#include "platform/sdl/wayland_outputs.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {
// wl_output 2 has the scale and the end of each round of changes;
// zxdg_output_v1 3 ends its rounds with wl_output's.
constexpr uint32_t OUTPUT_VERSION = 2;
constexpr uint32_t XDG_OUTPUT_VERSION = 3;
// More outputs than windows are of no use.
constexpr int MAX_OUTPUTS = MAX_TOY_WINDOWS;
// xdg-output's description of an output, which SDL 2.26 names its display by.
constexpr std::size_t DESCRIPTION_BYTES = 128;

// What the compositor has told of one output, each event written straight into its fields. A
// record is free while `output` is null.
struct Output {
    uint32_t global_name;  // the registry's name of it; 0 for a free record
    wl_output* output;
    zxdg_output_v1* xdg_output;
    int x, y;  // wl_output's own place, where there is no xdg-output
    int mode_width, mode_height;
    int32_t transform;
    int32_t integer_scale;
    bool has_logical;  // xdg-output told its logical place and size
    int logical_x, logical_y, logical_width, logical_height;
    char description[DESCRIPTION_BYTES];
};

wl_display* display = nullptr;  // SDL's
wl_event_queue* queue = nullptr;
// A wrapper of SDL's display that carries our queue; SDL's own use of the display is not moved.
wl_display* display_on_queue = nullptr;
wl_registry* registry = nullptr;
wl_shm* shm = nullptr;
wp_viewporter* viewporter = nullptr;
wp_fractional_scale_manager_v1* fractional_scale = nullptr;
zxdg_output_manager_v1* xdg_outputs = nullptr;
// The listeners are given the addresses of these records, so a record must stay in place while its
// output is bound.
std::array<Output, MAX_OUTPUTS> outputs{};

// ---- wl_output and zxdg_output_v1 ----

void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
              const char*, int32_t transform) {
    auto* o = static_cast<Output*>(data);
    o->x = x;
    o->y = y;
    // The mode is told as the unturned panel has it; turned_mode() needs this to swap its sides.
    o->transform = transform;
}
void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // A compositor may also list modes that are not in use.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto* o = static_cast<Output*>(data);
    o->mode_width = width;
    o->mode_height = height;
}
// Nothing is held back until the end of a round, so there is nothing to apply here.
void output_done(void*, wl_output*) {}
void scale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->integer_scale = factor;
}
// The two nulls are for name and description, events of wl_output 4; with at most version 2 bound
// they are not sent.
const wl_output_listener OUTPUT_LISTENER = {geometry, mode, output_done, scale, nullptr, nullptr};

void logical_position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->logical_x = x;
    o->logical_y = y;
    o->has_logical = true;
}
void logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* o = static_cast<Output*>(data);
    o->logical_width = width;
    o->logical_height = height;
    o->has_logical = true;
}
void xdg_done(void*, zxdg_output_v1*) {}
void xdg_name(void*, zxdg_output_v1*, const char*) {}
void xdg_description(void* data, zxdg_output_v1*, const char* description) {
    auto* o = static_cast<Output*>(data);
    // Kept for output_of() to compare with SDL's display name; cut to 127 bytes and the ending
    // zero.
    std::snprintf(o->description, sizeof o->description, "%s", description);
}
const zxdg_output_v1_listener XDG_OUTPUT_LISTENER = {logical_position, logical_size, xdg_done,
                                                     xdg_name, xdg_description};

// The manager and the outputs may be announced in either order, so this is called when either
// comes, and whichever is second makes the object. The last test keeps it to one per output.
void follow_logical_size(Output& o) {
    if (xdg_outputs == nullptr || o.output == nullptr || o.xdg_output != nullptr) return;
    o.xdg_output = zxdg_output_manager_v1_get_xdg_output(xdg_outputs, o.output);
    zxdg_output_v1_add_listener(o.xdg_output, &XDG_OUTPUT_LISTENER, &o);
}

void forget(Output& o) {
    // The xdg-output goes before the wl_output it describes; the emptied record can then take
    // another output.
    if (o.xdg_output != nullptr) zxdg_output_v1_destroy(o.xdg_output);
    if (o.output != nullptr) wl_output_destroy(o.output);
    o = Output{};
}

// The mode as the output is turned: the logical size's way round.
void turned_mode(const Output& o, int& width, int& height) {
    // The quarter turns, plain or flipped, are the odd values 1, 3, 5 and 7, so the lowest bit
    // tells them all. A mode of 1920 x 1080 under transform 3 becomes 1080 x 1920.
    const bool sideways = (o.transform & WL_OUTPUT_TRANSFORM_90) != 0;
    width = sideways ? o.mode_height : o.mode_width;
    height = sideways ? o.mode_width : o.mode_height;
}

// SDL places its displays where xdg-output says, or else where wl_output
// does, with the mode divided by the output's integer scale as their size.
MonitorRect logical_rect(const Output& o) {
    if (o.has_logical) return {o.logical_x, o.logical_y, o.logical_width, o.logical_height};
    int width = 0, height = 0;
    turned_mode(o, width, height);
    // Keeps a factor of 0 or less from reaching the division. A 3840 x 2160 mode at factor 2 gives
    // 1920 x 1080.
    const int32_t divisor = std::max(o.integer_scale, 1);
    return {o.x, o.y, width / divisor, height / divisor};
}

// The output of SDL's display `display_index`, at `bounds`: the one there
// with its size, else the one SDL names the display by (SDL's bounds may be
// stale, wayland_window_fullscreen_on()), else the one at its place.
const Output* output_of(int display_index, const MonitorRect& bounds) {
    const char* name = SDL_GetDisplayName(display_index);
    const Output* at_place = nullptr;
    const Output* named = nullptr;
    int named_count = 0;
    for (const Output& o : outputs) {
        if (o.output == nullptr) continue;
        const MonitorRect rect = logical_rect(o);
        if (rect.x == bounds.x && rect.y == bounds.y) {
            // Place and size together settle it at once; a match by place or name alone waits
            // until the whole table has been seen.
            if (rect.width == bounds.width && rect.height == bounds.height) return &o;
            if (at_place == nullptr) at_place = &o;
        }
        if (name != nullptr && std::strcmp(o.description, name) == 0) {
            named = &o;
            ++named_count;
        }
    }
    // Two monitors of one model can bear the same description, so a name counts only when a single
    // output has it. Null when neither name nor place matched.
    return named_count == 1 ? named : at_place;
}

// ---- The registry ----

void note_global(void*, wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
    // Each of the single globals is bound once, the null test skipping a second offer. Where a
    // later version is wanted, the smaller of ours and the offered one is bound, since asking for
    // more is a protocol error.
    if (shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
        // Version 1 has all we use; XRGB8888 is a format every compositor takes.
        shm = static_cast<wl_shm*>(wl_registry_bind(from, name, &wl_shm_interface, 1));
    } else if (viewporter == nullptr && std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        viewporter =
            static_cast<wp_viewporter*>(wl_registry_bind(from, name, &wp_viewporter_interface, 1));
    } else if (fractional_scale == nullptr &&
               std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        fractional_scale = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(from, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (xdg_outputs == nullptr &&
               std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        xdg_outputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            from, name, &zxdg_output_manager_v1_interface, std::min(version, XDG_OUTPUT_VERSION)));
        for (Output& o : outputs) follow_logical_size(o);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        for (Output& o : outputs) {
            // Takes the first free record; with none free the output stays unbound.
            if (o.output != nullptr) continue;
            o = Output{};
            o.global_name = name;
            // Holds where no scale event comes, as with wl_output 1.
            o.integer_scale = 1;
            o.output = static_cast<wl_output*>(wl_registry_bind(from, name, &wl_output_interface,
                                                                std::min(version, OUTPUT_VERSION)));
            wl_output_add_listener(o.output, &OUTPUT_LISTENER, &o);
            follow_logical_size(o);
            break;
        }
    }
}

void forget_global(void*, wl_registry*, uint32_t name) {
    for (Output& o : outputs) {
        // A removal gives only the global's number, so one that belongs to something other than an
        // output matches no record here.
        if (o.output != nullptr && o.global_name == name) forget(o);
    }
}
const wl_registry_listener REGISTRY_LISTENER = {note_global, forget_global};
}  // namespace

bool wayland_outputs_open(SDL_Window* window) {
    // Opening again starts afresh, and each later failure closes again, so false leaves nothing
    // open.
    wayland_outputs_close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr) {
        SDL_SetError("SDL hands out no Wayland display for the window");
        return false;
    }
    display = info.info.wl.display;
    queue = wl_display_create_queue(display);
    display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (queue == nullptr || display_on_queue == nullptr) {
        SDL_SetError("no Wayland event queue of our own");
        wayland_outputs_close();
        return false;
    }
    // Has to come before the registry is made, which inherits the wrapper's queue and passes it on
    // to everything bound from it.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue), queue);
    registry = wl_display_get_registry(display_on_queue);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, nullptr);
    // The globals, then what the outputs say of themselves.
    for (int round = 0; round < 2; ++round) wl_display_roundtrip_queue(display, queue);
    // Only wl_shm is indispensable. Without the viewporter windows are taken as unscaled, and
    // without xdg-output the outputs' own place, mode and factor serve.
    if (shm == nullptr) {
        SDL_SetError("the compositor offers no shared memory (wl_shm)");
        wayland_outputs_close();
        return false;
    }
    return true;
}

// Takes a half-finished opening too. Buffers and viewports made from these globals deliver on this
// queue as well, so they have to be released before it is destroyed.
void wayland_outputs_close() {
    for (Output& o : outputs) forget(o);
    if (xdg_outputs != nullptr) zxdg_output_manager_v1_destroy(xdg_outputs);
    if (fractional_scale != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale);
    if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display_on_queue != nullptr) wl_proxy_wrapper_destroy(display_on_queue);
    if (queue != nullptr) {
        // Sends the destroy requests above now; `display` is set whenever `queue` is.
        wl_display_flush(display);
        wl_event_queue_destroy(queue);
    }
    xdg_outputs = nullptr;
    fractional_scale = nullptr;
    viewporter = nullptr;
    shm = nullptr;
    registry = nullptr;
    display_on_queue = nullptr;
    queue = nullptr;
    display = nullptr;
}

bool wayland_outputs_are_open() {
    // Stands for the whole: a failed opening has set it back to null.
    return queue != nullptr;
}

wl_event_queue* wayland_outputs_queue() {
    return queue;
}
wl_shm* wayland_outputs_shm() {
    return shm;
}
wp_viewporter* wayland_outputs_viewporter() {
    // Null when the compositor does not offer the protocol, as with the fractional scale manager
    // below; wayland_buffers_attach() tests both.
    return viewporter;
}
wp_fractional_scale_manager_v1* wayland_outputs_fractional_scale() {
    return fractional_scale;
}

void wayland_outputs_dispatch() {
    if (queue == nullptr) return;
    // A read may not begin while our queue still has events to run, so they are run until it may.
    // From then on a read or a cancel is owed, or other readers of the connection would be held
    // up.
    while (wl_display_prepare_read_queue(display, queue) != 0) {
        wl_display_dispatch_queue_pending(display, queue);
    }
    wl_display_flush(display);
    pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
    // A timeout of 0 only looks whether something has come, so an idle compositor does not hold up
    // the toy.
    if (poll(&socket, 1, 0) > 0) {
        // Sorts events onto every queue of the connection, SDL's included; the call at the end
        // runs ours alone.
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
    wl_display_dispatch_queue_pending(display, queue);
}

WindowPixels wayland_window_pixels(SDL_Window* window, int display_index,
                                   const MonitorRect& display_bounds,
                                   uint32_t preferred_scale_120) {
    int logical_width = 0, logical_height = 0;
    SDL_GetWindowSize(window, &logical_width, &logical_height);
    // With no viewport a buffer cannot be shown at a size other than its own, so pixels equal
    // logical units.
    if (viewporter == nullptr) return window_pixels(logical_width, logical_height, UNSCALED, 0, 0);
    ScaleFraction window_scale = UNSCALED;
    int mode_width = 0, mode_height = 0;
    // With no output found the scale stays UNSCALED and the mode 0 x 0, unless the surface has a
    // scale of its own.
    if (const Output* o = output_of(display_index, display_bounds)) {
        turned_mode(*o, mode_width, mode_height);
        // xdg-output names no scale, so it is worked out from the mode and the logical size, both
        // the same way round after turned_mode().
        window_scale = o->has_logical ? guess_output_scale(mode_width, mode_height,
                                                           o->logical_width, o->logical_height)
                                      : ScaleFraction{std::max(o->integer_scale, 1), 1};
    }
    // The compositor's word for this very surface outranks what its output suggests. It counts in
    // 120ths: 180 means one and a half.
    if (preferred_scale_120 > 0) {
        window_scale = {static_cast<int>(preferred_scale_120), FRACTIONAL_SCALE_DENOMINATOR};
    }
    return window_pixels(logical_width, logical_height, window_scale, mode_width, mode_height);
}

void wayland_window_fullscreen_on(SDL_Window* window, int display_index) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_DisplayMode mode;
    // SDL's own wl_output of the display is its modes' driver data.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.xdg_toplevel == nullptr ||
        SDL_GetDesktopDisplayMode(display_index, &mode) != 0 || mode.driverdata == nullptr) {
        // Without a Wayland toplevel or SDL's output for the display there is nothing to ask for,
        // and the window stays as it is.
        return;
    }
    xdg_toplevel_set_fullscreen(info.info.wl.xdg_toplevel,
                                static_cast<wl_output*>(mode.driverdata));
    // Sends the request at once, not with whatever flushes the connection next.
    wl_display_flush(info.info.wl.display);
}
