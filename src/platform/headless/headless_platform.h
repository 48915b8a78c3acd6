#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform_face.h"

// The machine as tests see it: keys come from a script, text goes to a string,
// the picture stays in memory for inspection, the speaker keeps a record of
// every switch, and the clock is virtual: waiting advances it at once, so a
// whole run of keys takes no real time.

const PlatformFace* headless_platform_face();

// Back to a fresh machine: no keys, no output, clock at 0, a display
// available and closed, the speaker record empty. Installs the headless face.
void headless_reset();

// Key codes that read_key will return, in order. Once the script is used up
// read_key returns question marks, so every run reaches its end.
void headless_push_key(int16_t code);
void headless_push_keys(const char* characters);  // each character is its own code
std::size_t headless_keys_pending();
std::size_t headless_reads_past_script();  // read_key calls after the script ran out

// Text written to standard output so far.
const std::string& headless_output();

// Whether open_screen succeeds; true after a reset.
void headless_set_display_available(bool available);
bool headless_screen_is_open();
const IndexedPicture* headless_picture();  // the picture open_screen was given
int headless_screen_opens();               // how many times open_screen succeeded
int headless_pictures_shown();             // times read_key brought a changed picture up

bool headless_interrupt_ignored();

// The speaker's record.
struct SpeakerSwitch {
    int32_t time_ms;
    bool sounding;
    uint16_t divisor;
};
inline constexpr std::size_t SPEAKER_RECORD_CAPACITY = 4096;  // older switches are dropped
std::size_t headless_speaker_switch_total();                  // every switch since the reset
std::size_t headless_speaker_switch_kept();  // at most SPEAKER_RECORD_CAPACITY, the newest
SpeakerSwitch headless_speaker_switch(std::size_t index);  // among the kept ones, oldest first
bool headless_speaker_sounding();
void headless_clear_speaker_record();

// The virtual clock.
int32_t headless_clock_ms();
void headless_set_clock_ms(int32_t ms);
