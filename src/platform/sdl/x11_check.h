#pragma once
#include <SDL.h>

#include <cstddef>

#include "platform/decisions/monitor_plan.h"

// A look at the X server beside SDL: its window manager, its monitors, its
// visuals, and a fullscreen request. Only the files of
// src/platform/sdl include this.

// The name the X server's window manager gives itself (EWMH _NET_WM_NAME of
// its check window), at most `name_bytes` with the ending zero, on a
// connection of its own; false when there is none to ask.
bool look_at_x11_window_manager(char* name, std::size_t name_bytes);

// The X server's RandR monitors, at most `most` of them; 0 without an X
// server or RandR 1.5. SDL 2.26 makes its displays of RandR outputs only, so
// an output split into monitors is one display to it.
int look_at_x11_monitors(MonitorRect* monitors, int most);

// The visual the windows are to be made with (visual_choice.h), or
// SCREEN_VISUAL for the screen's own.
unsigned long look_at_x11_window_visual();

// Marks a window that is not shown yet as fullscreen (EWMH), so that the
// window manager shows it fullscreen on the monitor it stands on.
void x11_ask_fullscreen(SDL_Window* window);
