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

// ---- The process's descriptors (descriptors.cpp) ----

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
// no connection (to the X server, the sound server) lands on one of them and
// gets the help or a library's complaint written into it.
void descriptors_open_standard();

// Makes descriptor 2 a non-blocking pipe of the toy's own, which a thread
// empties into the standard error the toy was started with, passing on only
// the toy's own lines (error_lines.h): no write to standard error ever
// waits. The sanitizers' reports go straight to the real standard error. At
// the process's end error_pipe_finish runs by itself.
void error_pipe_start();

// Starts the thread that empties the pipe; what was written before waits in
// the pipe. Not at once: a second thread makes the start of SDL's video
// slower by some 7 ms (glibc's locking, no longer single-threaded), so the
// play run starts it with its other threads once the window is up.
void error_pipe_start_writer();

// Gives the lines still in the pipe a moment (300 ms at most) to reach the
// real standard error; descriptor 2 then leads nowhere.
void error_pipe_finish();

// Whether the process may open enough descriptors for a play run, its soft
// limit raised if that is what it takes; false, with `why` saying so in a
// line for standard error, when even the hard limit is too low.
bool descriptors_enough(char* why, std::size_t why_bytes);

// Whether a write or flush of standard output went through; the first
// failure, with errno as it left it, is kept.
void output_written(bool written);

// The exit status once standard output is flushed: when anything written
// there was lost, standard error says so and the status is not 0.
int output_exit_status(int status);

// ---- The window (sdl_video.cpp) ----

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

// ---- The Wayland compositor (wayland_check.cpp) ----

struct WaylandOffer {
    bool seat;               // a wl_seat: keyboard and pointer
    bool shortcuts_inhibit;  // the keyboard-shortcuts-inhibit protocol, which a keyboard grab uses
};

// Asks the compositor of WAYLAND_DISPLAY what it offers, on a connection of
// its own; false when there is no compositor to ask, or when the socket's
// path does not fit in a socket address (not asked then: libwayland would
// say so on standard error in its own words).
bool look_at_wayland_compositor(WaylandOffer& offer);

// Whether the path of WAYLAND_DISPLAY's socket fits in a socket address.
bool wayland_socket_fits();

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

// Ignores the interrupt signal first, then every other signal of the
// terminal and of a broken pipe; makes the signals that would end the
// program end it at once, the terminal's settings put back first.
void terminal_prepare_signals();

// One key from standard input: from a terminal one key in raw, unechoed mode,
// Ctrl+C not counting; otherwise one byte. 0 at once at end of file or when
// standard input is closed.
int16_t terminal_read_key();

// Puts the terminal's settings back if the pause left it raw; safe in a
// signal handler.
void terminal_restore();
