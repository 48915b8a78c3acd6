#pragma once
#include "platform/platform_face.h"

// The machine as people meet it: a fullscreen SDL2 window, the keyboard, the
// terminal, the sound output and the monotonic clock.
const PlatformFace* sdl_platform_face();

// The program's exit status once everything is written: not 0 when what the
// program wrote to standard output was lost (a full disk, a closed pipe),
// which standard error then says.
int sdl_platform_exit_status(int status);
