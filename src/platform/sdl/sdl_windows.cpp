#include "platform/sdl/sdl_windows.h"

#include <array>

#include "platform/sdl/sdl_face.h"

// SDL places a fullscreen window on the display its position lies in, so
// each window is made at its display's bounds. SDL's displays are renumbered
// as they come and go; a window knows its display by where that starts.

namespace {
constexpr const char* WINDOW_TITLE = "VORTA";
constexpr MonitorRect FALLBACK_BOUNDS = {0, 0, 640, 480};

std::array<ToyWindow, MAX_TOY_WINDOWS> windows{};
int window_count = 0;
uint32_t flags_of_windows = 0;
bool windows_own_buffers = false;
int most_windows = 1;

// The Wayland buffers stay where they are while the window records move up
// the list: their events find them by address. A slot is free while its
// surface is null.
std::array<WaylandSurfaceBuffers, MAX_TOY_WINDOWS> buffer_slots{};

WaylandSurfaceBuffers* free_buffer_slot() {
    for (WaylandSurfaceBuffers& slot : buffer_slots) {
        if (slot.surface == nullptr) return &slot;
    }
    return nullptr;
}

// A window that never gets a buffer is never shown by a Wayland compositor:
// no picture, no focus, no keys. False when it has nothing to draw on.
bool give_surface(SDL_Window* window, WaylandSurfaceBuffers*& buffers) {
    buffers = nullptr;
    if (!windows_own_buffers) return SDL_GetWindowSurface(window) != nullptr;
    WaylandSurfaceBuffers* slot = free_buffer_slot();
    if (slot == nullptr || !wayland_buffers_attach(*slot, window)) return false;
    buffers = slot;
    return true;
}

void destroy_window(ToyWindow& w) {
    SDL_DestroyWindow(w.window);
    if (w.buffers != nullptr) wayland_buffers_release(*w.buffers);
    w.window = nullptr;
    w.buffers = nullptr;
}

bool display_bounds(int display_index, MonitorRect& bounds) {
    SDL_Rect rect;
    if (SDL_GetDisplayBounds(display_index, &rect) != 0 || rect.w <= 0 || rect.h <= 0) {
        return false;
    }
    bounds = {rect.x, rect.y, rect.w, rect.h};
    return true;
}

// Makes a window on `display_index` as the last record; false when SDL gave
// no window or no surface to draw on.
bool make_window(int display_index) {
    if (window_count >= MAX_TOY_WINDOWS) return false;
    MonitorRect bounds = FALLBACK_BOUNDS;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // Made as large as its display, so that it covers the screen even where
    // no window manager makes it fullscreen. The first window is made even
    // when SDL knows no display's bounds.
    if (display_bounds(display_index, bounds)) {
        x = bounds.x;
        y = bounds.y;
    } else if (window_count > 0) {
        return false;
    }
    SDL_Window* made = SDL_CreateWindow(WINDOW_TITLE, x, y, bounds.width, bounds.height,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP | flags_of_windows);
    if (made == nullptr) return false;
    WaylandSurfaceBuffers* buffers = nullptr;
    if (!give_surface(made, buffers)) {
        SDL_DestroyWindow(made);
        return false;
    }
    windows[window_count++] = ToyWindow{made, display_index, bounds, 0, false, buffers};
    return true;
}

void grab_pointer_only_when_alone() {
    if (window_count < 2) return;
    for (int i = 0; i < window_count; ++i) SDL_SetWindowMouseGrab(windows[i].window, SDL_FALSE);
}
}  // namespace

ToyWindow* toy_windows_open_first(uint32_t window_flags, bool own_buffers, int window_limit) {
    flags_of_windows = window_flags;
    windows_own_buffers = own_buffers;
    most_windows = window_limit < 1 ? 1 : window_limit;
    window_count = 0;
    if (!make_window(0)) return nullptr;
    return &windows[0];
}

void toy_windows_follow_displays() {
    // The displays whose bounds SDL knows, and the index SDL gives each.
    std::array<MonitorRect, MAX_TOY_WINDOWS> displays{};
    std::array<int, MAX_TOY_WINDOWS> sdl_index{};
    int display_count = 0;
    const int listed = SDL_GetNumVideoDisplays();
    for (int d = 0; d < listed && display_count < MAX_TOY_WINDOWS; ++d) {
        if (display_bounds(d, displays[display_count])) sdl_index[display_count++] = d;
    }
    std::array<MonitorRect, MAX_TOY_WINDOWS> made_for{};
    for (int i = 0; i < window_count; ++i) made_for[i] = windows[i].display;
    const MonitorPlan plan = plan_monitor_windows(displays.data(), display_count, made_for.data(),
                                                  window_count, most_windows);

    // The windows that stay move up in the list; those that go are destroyed.
    int kept = 0;
    for (int i = 0; i < window_count; ++i) {
        if (!plan.window_stays[i]) {
            destroy_window(windows[i]);
            continue;
        }
        ToyWindow w = windows[i];
        if (plan.window_monitor[i] != NO_MONITOR) {
            w.display_index = sdl_index[plan.window_monitor[i]];
            w.display = displays[plan.window_monitor[i]];
        }
        windows[kept++] = w;
    }
    window_count = kept;
    for (int n = 0; n < plan.new_count; ++n) {
        if (!make_window(sdl_index[plan.new_monitors[n]])) {
            sdl_report("monitor", SDL_GetError());
        }
    }
    grab_pointer_only_when_alone();
}

void toy_windows_close() {
    for (int i = 0; i < window_count; ++i) destroy_window(windows[i]);
    window_count = 0;
}

int toy_window_count() {
    return window_count;
}

ToyWindow& toy_window_at(int index) {
    return windows[index];
}

ToyWindow* toy_window_with_id(uint32_t id) {
    for (int i = 0; i < window_count; ++i) {
        if (SDL_GetWindowID(windows[i].window) == id) return &windows[i];
    }
    return nullptr;
}

ToyWindow* toy_window_in_front() {
    if (window_count == 0) return nullptr;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    for (int i = 0; i < window_count; ++i) {
        if (windows[i].window == focused) return &windows[i];
    }
    return &windows[0];
}

void toy_window_take_keyboard(ToyWindow& w) {
    // SDL holds one grab at a time: this takes it from another window.
    SDL_SetWindowKeyboardGrab(w.window, SDL_TRUE);
    SDL_SetWindowMouseGrab(w.window, window_count == 1 ? SDL_TRUE : SDL_FALSE);
}
