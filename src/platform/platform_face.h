#pragma once
#include <cstdint>

#include "platform/platform.h"

// One implementation of the machine. Exactly one face is installed at a time;
// the operations of platform.h forward to it.
struct PlatformFace {
    void (*ignore_interrupt_signal)();
    int16_t (*read_key)();
    void (*write_text)(const char* text);
    void (*flush_text)();
    bool (*open_screen)(const IndexedPicture* picture);
    void (*close_screen)();
    // The speaker starts or stops sounding. While sounding it carries a square
    // wave of PIT_CLOCK_HZ / divisor Hz.
    void (*speaker_switched)(bool sounding, uint16_t divisor);
    int32_t (*elapsed_ms)();
    void (*pass_time_until)(int32_t target_ms);
};

// The program's entry point installs its face before anything else; an
// operation with none installed ends the program, saying so.
void install_platform_face(const PlatformFace* face);
