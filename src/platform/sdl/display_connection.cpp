#include "platform/sdl/display_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <atomic>
#include <cerrno>

#include "platform/decisions/display_loss.h"
#include "platform/sdl/descriptors.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/terminal.h"

// The desktop's display connection beneath the toy's window. When it breaks
// SDL 2.26 neither ends the program nor tells it so: on Wayland it turns the
// break into one SDL_QUIT, which the toy ignores like any close request, and
// then polls the dead connection for ever; under X11 Xlib's own handler
// prints a line of its own and exits. So the Wayland connection's error is
// looked at each time a wait wakes (the broken connection wakes it: no timer,
// no extra wakeups), and Xlib's handler is replaced by one that says what
// happened in the toy's words.

namespace {
// The exit status of a start that found no display.
constexpr int NO_DISPLAY_EXIT_STATUS = 1;

wl_display* watched_wayland = nullptr;  // SDL's, while the window is open on Wayland
std::atomic<bool> ending{false};

[[noreturn]] void end_for_lost_display(DisplayKind kind, int error) {
    // Xlib's handler runs on whichever thread finds the connection broken
    // (SDL's sound thread may wake the waiting window through it): the first
    // says so and ends the process, any other waits for that.
    if (ending.exchange(true)) {
        for (;;) pause();
    }
    sdl_report("no window", display_loss_reason(kind, error));
    error_pipe_finish();  // _exit runs no exit handlers
    terminal_restore();
    // Not exit(): its handlers would play the last sound out and shut SDL
    // down, which waits for answers from the dead display. The sound stops
    // with the process, its stream with the connection to the sound server.
    _exit(NO_DISPLAY_EXIT_STATUS);
}

// Called from inside Xlib, perhaps with the display's lock held: it must not
// return, and touches nothing of X.
int end_on_broken_x_connection(Display* /*display*/) {
    end_for_lost_display(DisplayKind::X11, errno);
}
}  // namespace

void display_connection_broken(DisplayKind kind, int error) {
    end_for_lost_display(kind, error);
}

void display_connection_watch() {
    SDL_Window* window = sdl_video_first_window();
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    switch (info.subsystem) {
        case SDL_SYSWM_WAYLAND:
            watched_wayland = info.info.wl.display;
            break;
        case SDL_SYSWM_X11:
            // For every X connection of the process: SDL's two, and none else.
            XSetIOErrorHandler(end_on_broken_x_connection);
            break;
        default:
            break;
    }
}

void display_connection_forget() {
    watched_wayland = nullptr;
}

void display_connection_check() {
    if (watched_wayland == nullptr) return;
    // The display's own lock, uncontended: no system call.
    const int error = wl_display_get_error(watched_wayland);
    if (display_loss_reason(DisplayKind::WAYLAND, error) != nullptr) {
        end_for_lost_display(DisplayKind::WAYLAND, error);
    }
}
