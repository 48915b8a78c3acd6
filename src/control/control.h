#pragma once
#include "common/screen_info.h"

inline constexpr int16_t QUIT_KEY = '?';  // three in a row end the play run

// The whole program, from the interrupt key to the exit code.
int run_vorta(int argument_count, char** arguments);

// Reads keys and hands them to the effects until three question marks in a row.
void run_key_loop(ScreenInfo screen);

// Writes the help screen, pausing for one key before the distribution notice.
void show_help();
