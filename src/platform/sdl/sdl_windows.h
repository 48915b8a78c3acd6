#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/decisions/monitor_plan.h"
#include "platform/sdl/wayland_buffers.h"

// The toy's windows: one fullscreen on each monitor SDL lists, each its own
// record. Only the files of src/platform/sdl include this.

struct ToyWindow {
    SDL_Window* window;
    int display_index;               // SDL's display it stands on, as last known
    MonitorRect display;             // that display's bounds when last looked at
    uint32_t shown_change_count;     // the picture's change count when it was last shown here
    bool shown;                      // whether it has shown the picture at all
    WaylandSurfaceBuffers* buffers;  // on Wayland the window's own buffers; null elsewhere
};

// Opens the first window, fullscreen on SDL's first display (or, on SDL's
// x11 `driver`, on an X server's first monitor where SDL counts one display
// for several), made with `window_flags` besides fullscreen; at most
// `window_limit` windows will be made. On SDL's wayland driver each window
// draws into shared-memory buffers of its own, elsewhere into its SDL
// surface. Null, with SDL's reason left in SDL_GetError(), when it cannot be
// made or has no surface to draw on.
ToyWindow* toy_windows_open_first(uint32_t window_flags, int window_limit, const char* driver);

// Brings the windows in line with SDL's displays now: a window on every
// display that has none (up to the limit), none left on a display that went
// away. New windows have shown nothing yet.
void toy_windows_follow_displays();

// Destroys every window.
void toy_windows_close();

// The windows in use, `index` from 0 to toy_window_count() - 1. A record
// stays where it is for as long as its window lives.
int toy_window_count();
ToyWindow& toy_window_at(int index);

// The toy's window with SDL's window id `id`; null when it is none of them.
ToyWindow* toy_window_with_id(uint32_t id);

// The window with the keyboard focus, or else the first; null when there are
// no windows.
ToyWindow* toy_window_in_front();

// The window takes the keyboard (X11 grab, Wayland shortcut inhibitor). The
// pointer is confined to it only while it is the toy's one window: with
// several, the pointer passes from one of them to the next.
void toy_window_take_keyboard(ToyWindow& w);
