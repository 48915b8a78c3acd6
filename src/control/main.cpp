/*
 * Installs the SDL face before run_vorta runs, then passes its result through
 * sdl_platform_exit_status.
 */
#include "control/control.h"
#include "platform/platform_face.h"
#include "platform/sdl/sdl_platform.h"

int main(int argument_count, char** arguments) {
    install_platform_face(sdl_platform_face());
    return sdl_platform_exit_status(run_vorta(argument_count, arguments));
}
