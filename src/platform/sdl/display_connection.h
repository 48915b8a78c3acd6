#pragma once
#include "platform/decisions/display_loss.h"

// The desktop's display connection beneath the windows, and the end of the
// toy when it breaks. Only the files of
// src/platform/sdl include this.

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
