#pragma once
#include <cstdint>

// The two pieces of PC hardware behind the speaker: counter 2 of the
// programmable interval timer, which carries a square wave of PIT_CLOCK_HZ /
// divisor Hz once loaded, and system control port 0x61, whose two gate bits
// let it reach the speaker.
//
// Pure: the machine's operations keep the one record and tell the installed
// face when the speaker starts or stops sounding.

// Port 0x61 bit 0 gates timer counter 2; bit 1 lets its output drive the
// speaker. The speaker sounds only while both are set.
inline constexpr uint8_t SPEAKER_GATE_BITS = 0x03;

struct SpeakerPort {
    uint8_t port_61;            // system control port B, as last written
    uint16_t counter2_divisor;  // the count counter 2 was last loaded with
};

// Loads counter 2 with `divisor` in square-wave mode and opens both gate
// bits; returns port 0x61 as it was before.
uint8_t speaker_port_on(SpeakerPort& port, uint16_t divisor);

// Writes `saved` back to port 0x61.
void speaker_port_off(SpeakerPort& port, uint8_t saved);

// Whether the speaker sounds: both gate bits open.
bool speaker_port_sounding(const SpeakerPort& port);
