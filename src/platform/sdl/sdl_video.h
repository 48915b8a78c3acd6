#pragma once
#include <SDL.h>

#include "platform/platform.h"

// The graphics screen as a fullscreen window on every monitor. Only the files of
// src/platform/sdl include this.

// Opens a fullscreen window on every monitor, each showing `picture`; false,
// with SDL's video shut down again, when nothing a person could see can be
// opened. SDL's drivers that show nothing (dummy, offscreen) are refused
// unless the face's own tests allow them.
bool sdl_video_open(const IndexedPicture* picture);

// Keeps every key press still waiting in SDL's queue, then destroys the windows
// and shuts SDL's video down.
void sdl_video_close();

bool sdl_video_is_open();

// One of the toy's windows (the first), nullptr while none is open.
SDL_Window* sdl_video_first_window();

// Shows the picture if it changed since it was last shown.
void sdl_video_show_if_changed();

// Expose, resize and focus changes of one of the windows.
void sdl_video_window_event(const SDL_WindowEvent& event);

// A monitor came or went: a window for each new one, shown at once, and none
// left on one that is gone.
void sdl_video_display_event(const SDL_DisplayEvent& event);

// The X server's monitors may have changed (x11_monitor_watch.h): the
// windows follow them as they follow SDL's displays.
void sdl_video_monitors_changed();

// A key went down in one of the windows. On Wayland the keyboard is taken
// again: the compositor may have handed the desktop's shortcuts back (GNOME
// does on Super+Escape), and a child's next chord must not reach them.
void sdl_video_key_pressed();
