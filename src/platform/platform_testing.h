#pragma once
#include <cstdint>

// What tests may look at beneath the machine's operations.

// Port 0x61 of the emulated PC, as speaker_on and speaker_off leave it.
uint8_t system_control_port();
