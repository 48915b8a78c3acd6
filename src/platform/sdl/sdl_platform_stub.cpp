// Placeholder until the SDL face is written: behaves as a machine without a display.
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"

const PlatformFace* sdl_platform_face() { return headless_platform_face(); }
