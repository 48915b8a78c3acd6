#pragma once
#include "platform/platform_face.h"

// The machine as people meet it: a fullscreen SDL2 window, the keyboard, the
// terminal, the sound output and the monotonic clock.
const PlatformFace* sdl_platform_face();
