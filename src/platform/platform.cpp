#include <cstdio>
#include <cstdlib>

#include "platform/pc/speaker_port.h"
#include "platform/platform_face.h"
#include "platform/platform_testing.h"

// Forwards every operation of the machine to the installed face; the
// speaker's timer and port are the emulated PC's, the same for both faces.

namespace {
const PlatformFace* installed = nullptr;

SpeakerPort speaker_port{};

// A program that forgot to install its face must not run on regardless.
const PlatformFace* face(const char* operation) {
    if (installed == nullptr) {
        std::fprintf(stderr, "vorta: %s: no face of the machine is installed\n", operation);
        std::abort();
    }
    return installed;
}

void report_speaker() {
    face("speaker")->speaker_switched(speaker_port_sounding(speaker_port),
                                      speaker_port.counter2_divisor);
}
}  // namespace

void install_platform_face(const PlatformFace* new_face) {
    installed = new_face;
}

uint8_t system_control_port() {
    return speaker_port.port_61;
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
    const uint8_t saved = speaker_port_on(speaker_port, divisor);
    report_speaker();
    return saved;
}

void speaker_off(uint8_t saved) {
    speaker_port_off(speaker_port, saved);
    report_speaker();
}

int32_t elapsed_ms() {
    return face("elapsed_ms")->elapsed_ms();
}
void pass_time_until(int32_t target_ms) {
    face("pass_time_until")->pass_time_until(target_ms);
}
