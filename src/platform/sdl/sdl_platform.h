#pragma once
#include <mutex>

#include "platform/platform_face.h"

// The machine as people meet it: a fullscreen SDL2 window, the keyboard, the
// terminal, the sound output and the monotonic clock.
const PlatformFace* sdl_platform_face();

// The program's exit status once everything is written: not 0 when what the
// program wrote to standard output was lost (a full disk, a closed pipe),
// which standard error then says.
int sdl_platform_exit_status(int status);

// SDL 2 starts and stops its parts, and keeps its hints, without locks of
// its own. The window's thread and the sound's thread each hold this lock
// while they start or stop a part of SDL or change a hint.
std::timed_mutex& sdl_setup_lock();

// One line on standard error, "vorta: <what>: <why>", for a path on which
// the toy goes on without something (sound, a driver) or cannot start. The
// program's own output, on standard output, stays as it is.
void sdl_report(const char* what, const char* why);
