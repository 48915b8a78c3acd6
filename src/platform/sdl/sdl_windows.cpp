#include "platform/sdl/sdl_windows.h"

#include <array>

#include "platform/decisions/driver_choice.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/wayland_outputs.h"
#include "platform/sdl/x11_check.h"

// SDL places a fullscreen window on the display its position lies in, so
// each window is made at its display's bounds. SDL's displays are renumbered
// as they come and go; a window knows its display by where that starts.

namespace {
constexpr const char* WINDOW_TITLE = "VORTA";
constexpr MonitorRect FALLBACK_BOUNDS = {0, 0, 640, 480};

// A record stays where it is for as long as its window lives (what draws
// into a window may hand out pointers into it); a free one has no window.
std::array<ToyWindow, MAX_TOY_WINDOWS> windows{};
int window_count = 0;
uint32_t flags_of_windows = 0;
int most_windows = 1;
// On SDL's x11 driver the toy's keyboard holds the keyboard itself
// (x11_keyboard.cpp), where elsewhere SDL's grab does.
bool on_x11 = false;

// On Wayland the window of record i draws into buffer_slots[i]: the
// compositor's events about the buffers find them by address.
bool windows_own_buffers = false;
std::array<WaylandSurfaceBuffers, MAX_TOY_WINDOWS> buffer_slots{};

// Where the X server splits an output SDL sees as one display into
// monitors, the windows are made for the monitors, and the window manager
// makes each fullscreen on its own: SDL would put two fullscreen windows of
// one display on top of each other, minimising the first. Looked at again
// whenever the monitors change.
bool watch_x11_monitors = false;
bool on_x11_monitors = false;
std::array<MonitorRect, MAX_TOY_WINDOWS> x11_monitors{};
int x11_monitor_count = 0;

void look_at_monitors() {
    x11_monitor_count = 0;
    if (watch_x11_monitors) {
        x11_monitor_count = drop_enclosing_monitors(
            x11_monitors.data(), look_at_x11_monitors(x11_monitors.data(), MAX_TOY_WINDOWS));
    }
    on_x11_monitors = x11_monitor_count > SDL_GetNumVideoDisplays();
}

bool display_bounds(int display_index, MonitorRect& bounds) {
    SDL_Rect rect;
    if (SDL_GetDisplayBounds(display_index, &rect) != 0 || rect.w <= 0 || rect.h <= 0) {
        return false;
    }
    bounds = {rect.x, rect.y, rect.w, rect.h};
    return true;
}

// A window that never gets a buffer is never shown by a Wayland compositor:
// no picture, no focus, no keys. False when the window in record `slot`,
// made on SDL's display `display_index` at `bounds`, has nothing to draw on.
bool give_surface(SDL_Window* window, const ToyWindow* slot, int display_index,
                  const MonitorRect& bounds, WaylandSurfaceBuffers*& buffers) {
    buffers = nullptr;
    if (!windows_own_buffers) return SDL_GetWindowSurface(window) != nullptr;
    // The first window opens what every window's buffers share.
    if (!wayland_outputs_are_open() && !wayland_outputs_open(window)) return false;
    WaylandSurfaceBuffers& own = buffer_slots[static_cast<std::size_t>(slot - windows.data())];
    // Its first shape: the pictures shown give it the one they need.
    if (!wayland_buffers_attach(own, window,
                                {wayland_window_pixels(window, display_index, bounds, 0), false})) {
        return false;
    }
    buffers = &own;
    return true;
}

void destroy_window(ToyWindow& w) {
    sdl_input_window_removed(w.window);
    SDL_DestroyWindow(w.window);
    if (w.buffers != nullptr) wayland_buffers_release(*w.buffers);
    w = ToyWindow{};
}

// Makes a window on `display_index` (or, on an X server's monitors, on
// monitor `display_index`) in a free record; null when SDL gave no window or
// no surface to draw on.
ToyWindow* make_window(int display_index) {
    ToyWindow* slot = nullptr;
    for (ToyWindow& w : windows) {
        if (w.window == nullptr) {
            slot = &w;
            break;
        }
    }
    if (slot == nullptr) return nullptr;
    MonitorRect bounds = FALLBACK_BOUNDS;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // Made as large as its display, so that it covers the screen even where
    // no window manager makes it fullscreen. The first window is made even
    // when SDL knows no display's bounds.
    const bool on_monitor = on_x11_monitors && display_index < x11_monitor_count;
    if (on_monitor) bounds = x11_monitors[display_index];
    if (on_monitor || display_bounds(display_index, bounds)) {
        x = bounds.x;
        y = bounds.y;
    } else if (window_count > 0) {
        return nullptr;
    }
    const uint32_t fullscreen = on_monitor ? SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS
                                           : static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Window* made = SDL_CreateWindow(WINDOW_TITLE, x, y, bounds.width, bounds.height,
                                        fullscreen | flags_of_windows);
    if (made == nullptr) return nullptr;
    // The display as it is now: SDL may have learnt more of it meanwhile.
    if (!on_monitor) display_bounds(display_index, bounds);
    // SDL 2.26 may have asked for another output (wayland_outputs.h); the
    // compositor takes the window's last request when it first shows it.
    if (windows_own_buffers) wayland_window_fullscreen_on(made, display_index);
    if (on_monitor) {
        x11_ask_fullscreen(made);
        SDL_ShowWindow(made);
    }
    WaylandSurfaceBuffers* buffers = nullptr;
    if (!give_surface(made, slot, display_index, bounds, buffers)) {
        SDL_DestroyWindow(made);
        return nullptr;
    }
    *slot = ToyWindow{made, on_monitor ? 0 : display_index, bounds, 0, false, buffers};
    ++window_count;
    sdl_input_window_added(made);
    return slot;
}

// The displays whose bounds SDL knows (or the X server's monitors), at most
// MAX_TOY_WINDOWS, with the index each is made by.
int list_displays(MonitorRect* displays, int* index) {
    if (on_x11_monitors) {
        for (int m = 0; m < x11_monitor_count; ++m) {
            displays[m] = x11_monitors[m];
            index[m] = m;
        }
        return x11_monitor_count;
    }
    int count = 0;
    const int listed = SDL_GetNumVideoDisplays();
    for (int d = 0; d < listed && count < MAX_TOY_WINDOWS; ++d) {
        if (display_bounds(d, displays[count])) index[count++] = d;
    }
    return count;
}

void grab_pointer_only_when_alone() {
    if (window_count < 2) return;
    for (ToyWindow& w : windows) {
        if (w.window != nullptr) SDL_SetWindowMouseGrab(w.window, SDL_FALSE);
    }
}
}  // namespace

ToyWindow* toy_windows_open_first(uint32_t window_flags, int window_limit, const char* driver) {
    on_x11 = video_driver_is_x11(driver);
    flags_of_windows = window_flags;
    windows_own_buffers = video_driver_is_wayland(driver);
    most_windows = window_limit < 1 ? 1 : window_limit;
    windows = {};
    window_count = 0;
    watch_x11_monitors = on_x11 && window_limit > 1;
    look_at_monitors();
    ToyWindow* first = make_window(0);
    if (first == nullptr) wayland_outputs_close();
    return first;
}

void toy_windows_follow_displays() {
    look_at_monitors();
    std::array<MonitorRect, MAX_TOY_WINDOWS> displays{};
    std::array<int, MAX_TOY_WINDOWS> sdl_index{};
    const int display_count = list_displays(displays.data(), sdl_index.data());
    // The windows in the order of their records.
    std::array<MonitorRect, MAX_TOY_WINDOWS> made_for{};
    std::array<ToyWindow*, MAX_TOY_WINDOWS> in_order{};
    int listed_windows = 0;
    for (ToyWindow& w : windows) {
        if (w.window == nullptr) continue;
        made_for[listed_windows] = w.display;
        in_order[listed_windows++] = &w;
    }
    // An X window manager fits a fullscreen window to a monitor of its own
    // choosing when an output is split into monitors or the split undone
    // (openbox moved the one window of a whole output onto its right part):
    // there a window whose monitor changed is made again, as large as it.
    const MonitorPlan plan = plan_monitor_windows(displays.data(), display_count, made_for.data(),
                                                  listed_windows, most_windows, on_x11);

    for (int i = 0; i < listed_windows; ++i) {
        ToyWindow& w = *in_order[i];
        if (!plan.window_stays[i]) {
            destroy_window(w);
            --window_count;
        } else if (plan.window_monitor[i] != NO_MONITOR) {
            w.display_index = sdl_index[plan.window_monitor[i]];
            w.display = displays[plan.window_monitor[i]];
        }
    }
    // The new one first: the toy is never left without a window.
    for (int i = 0; i < listed_windows; ++i) {
        if (!plan.window_remade[i]) continue;
        if (make_window(sdl_index[plan.window_monitor[i]]) == nullptr) {
            sdl_report("monitor", SDL_GetError());
            continue;
        }
        destroy_window(*in_order[i]);
        --window_count;
    }
    for (int n = 0; n < plan.new_count; ++n) {
        if (make_window(sdl_index[plan.new_monitors[n]]) == nullptr) {
            sdl_report("monitor", SDL_GetError());
        }
    }
    grab_pointer_only_when_alone();
}

void toy_windows_close() {
    for (ToyWindow& w : windows) {
        if (w.window != nullptr) destroy_window(w);
    }
    window_count = 0;
    wayland_outputs_close();
}

int toy_window_count() {
    return window_count;
}

ToyWindow& toy_window_at(int index) {
    for (ToyWindow& w : windows) {
        if (w.window != nullptr && index-- == 0) return w;
    }
    return windows[0];  // callers stay below toy_window_count()
}

ToyWindow* toy_window_with_id(uint32_t id) {
    for (ToyWindow& w : windows) {
        if (w.window != nullptr && SDL_GetWindowID(w.window) == id) return &w;
    }
    return nullptr;
}

ToyWindow* toy_window_in_front() {
    if (window_count == 0) return nullptr;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    for (ToyWindow& w : windows) {
        if (w.window != nullptr && w.window == focused) return &w;
    }
    return &toy_window_at(0);
}

void toy_window_take_keyboard(ToyWindow& w) {
    // SDL holds one grab at a time: this takes it from another window.
    if (!on_x11) SDL_SetWindowKeyboardGrab(w.window, SDL_TRUE);
    SDL_SetWindowMouseGrab(w.window, window_count == 1 ? SDL_TRUE : SDL_FALSE);
}
