#include <cstdio>
#include <cstdlib>

#include "platform/platform_face.h"
#include "platform/platform_testing.h"

// Forwards every operation of the machine to the installed face, and emulates
// the two pieces of PC hardware that both faces share: timer counter 2 and
// system control port 0x61.

namespace {
const PlatformFace* installed = nullptr;

uint8_t port_61 = 0;
uint16_t counter2_divisor = 0;

// A program that forgot to install its face must not run on regardless.
const PlatformFace* face(const char* operation) {
    if (installed == nullptr) {
        std::fprintf(stderr, "vorta: %s: no face of the machine is installed\n", operation);
        std::abort();
    }
    return installed;
}

void report_speaker() {
    face("speaker")->speaker_switched((port_61 & SPEAKER_GATE_BITS) == SPEAKER_GATE_BITS,
                                      counter2_divisor);
}
}  // namespace

void install_platform_face(const PlatformFace* new_face) {
    installed = new_face;
}

uint8_t system_control_port() {
    return port_61;
}

void ignore_interrupt_signal() {
    face("ignore_interrupt_signal")->ignore_interrupt_signal();
}
int16_t read_key() {
    return face("read_key")->read_key();
}
void write_text(const char* text) {
    face("write_text")->write_text(text);
}
void flush_text() {
    face("flush_text")->flush_text();
}
bool open_screen(const IndexedPicture* picture) {
    return face("open_screen")->open_screen(picture);
}
void close_screen() {
    face("close_screen")->close_screen();
}

uint8_t speaker_on(uint16_t divisor) {
    // Control word 0xB6 (counter 2, low byte then high byte, mode 3 square
    // wave, binary) then the two divisor bytes: the counter holds the divisor.
    counter2_divisor = divisor;
    const uint8_t saved = port_61;
    port_61 = static_cast<uint8_t>(saved | SPEAKER_GATE_BITS);
    report_speaker();
    return saved;
}

void speaker_off(uint8_t saved) {
    port_61 = saved;
    report_speaker();
}

int32_t elapsed_ms() {
    return face("elapsed_ms")->elapsed_ms();
}
void pass_time_until(int32_t target_ms) {
    face("pass_time_until")->pass_time_until(target_ms);
}
