#include "platform/pc/speaker_port.h"

uint8_t speaker_port_on(SpeakerPort& port, uint16_t divisor) {
    // Control word 0xB6 (counter 2, low byte then high byte, mode 3 square
    // wave, binary) then the two divisor bytes: the counter holds the divisor.
    port.counter2_divisor = divisor;
    const uint8_t saved = port.port_61;
    port.port_61 = static_cast<uint8_t>(saved | SPEAKER_GATE_BITS);
    return saved;
}

void speaker_port_off(SpeakerPort& port, uint8_t saved) {
    port.port_61 = saved;
}

bool speaker_port_sounding(const SpeakerPort& port) {
    return (port.port_61 & SPEAKER_GATE_BITS) == SPEAKER_GATE_BITS;
}
