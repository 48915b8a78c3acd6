#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/display_loss.h"
#include "platform/layout_keys.h"
#include "platform/monitor_plan.h"
#include "platform/platform.h"

// The parts of the SDL face and how they reach one another. Only the files of
// src/platform/sdl include this.

// ---- Changing SDL's own state (sdl_platform.cpp) ----

// SDL 2 starts and stops its parts, and keeps its hints, without locks of
// its own. The window's thread and the sound's thread each hold this lock
// while they start or stop a part of SDL or change a hint.
std::timed_mutex& sdl_setup_lock();

// ---- Saying what went wrong (sdl_platform.cpp) ----

// One line on standard error, "vorta: <what>: <why>", for a path on which
// the toy goes on without something (sound, a driver) or cannot start. The
// program's own output, on standard output, stays as it is.
void sdl_report(const char* what, const char* why);

// ---- The window (sdl_video.cpp) ----

// Opens a fullscreen window on every monitor, each showing `picture`; false,
// with SDL's video shut down again, when nothing a person could see can be
// opened.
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

// ---- The Wayland compositor (wayland_check.cpp) ----

struct WaylandOffer {
    bool seat;               // a wl_seat: keyboard and pointer
    bool shortcuts_inhibit;  // the keyboard-shortcuts-inhibit protocol, which a keyboard grab uses
};

// Asks the compositor of WAYLAND_DISPLAY what it offers, on a connection of
// its own; false when there is no compositor to ask.
bool look_at_wayland_compositor(WaylandOffer& offer);

// ---- The display connection (display_connection.cpp) ----

// Watches the connection of the window just opened: should the desktop go
// away under it, the program ends, saying so on standard error, with the
// exit status of a start that found no display, without the help screen.
void display_connection_watch();

// Before the window closes and SDL's video lets go of the connection.
void display_connection_forget();

// Ends the program, as display_connection_watch() says, if the connection was
// found broken. Costs no system call: the waits ask after every wake.
void display_connection_check();

// Ends the program as display_connection_watch() says: another connection of
// the toy's to the same desktop broke with `error` (an errno value).
[[noreturn]] void display_connection_broken(DisplayKind kind, int error);

// ---- The X window manager (x11_check.cpp) ----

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

// ---- Keys (sdl_input.cpp) ----

// Opens the toy's own keyboard for the windows on SDL's video `driver`
// (`first` their first window), SDL's key and text events left unused; false,
// with SDL's error saying why, when the keys cannot be read.
bool sdl_input_open(SDL_Window* first, const char* driver);
void sdl_input_close();

// Windows made and destroyed after the first.
void sdl_input_window_added(SDL_Window* window);
void sdl_input_window_removed(SDL_Window* window);

// One key press, as the keyboard read it off the layout; `repeated` when it
// is a held key's repeat. Its codes go into the one keyboard buffer.
void sdl_input_key_press(const LayoutKeyPress& press, bool repeated);

// Handles every event and key press already waiting, without waiting for
// more: window and display events go to the windows, close requests nowhere.
void sdl_input_pump();

// Waits until something comes from the desktop, `timeout_ms` at most (-1 for
// no limit); sdl_input_pump() then handles it.
void sdl_input_wait(int timeout_ms);

// The next key code from the keyboard buffer; false when it is empty.
bool sdl_input_take_key(int16_t& code);

// ---- The terminal (terminal.cpp) ----

// Ignores the interrupt signal and makes the termination signals end the
// program at once, the terminal's settings put back first.
void terminal_prepare_signals();

// One key from standard input: from a terminal one key in raw, unechoed mode,
// Ctrl+C not counting; otherwise one byte. 0 at once at end of file or when
// standard input is closed.
int16_t terminal_read_key();

// Puts the terminal's settings back if the pause left it raw; safe in a
// signal handler.
void terminal_restore();
