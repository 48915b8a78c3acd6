#pragma once
#include <cstdint>

// What the program asks of the machine beneath it: the console, the video
// adapter's memory and palette, the PC speaker and the clock. The program's own
// code calls only these; whichever face is installed (SDL2 for people, headless
// for tests) carries them out.

// Mode 19 of the VGA: 320 x 200 pixels, one byte per pixel indexing a palette
// of 256 entries of 6-bit red, green and blue levels.
inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr int PALETTE_ENTRIES = 256;

// The VGA's digital-to-analogue converter takes 6 bits per colour.
inline constexpr uint32_t PALETTE_LEVEL_MAX = 63;

// What the adapter shows while the graphics mode is on. The display services
// own it and write into it; a face reads it whenever it shows the picture, so a
// palette change recolours pixels already on screen.
struct IndexedPicture {
    uint8_t pixels[SCREEN_HEIGHT][SCREEN_WIDTH];
    uint32_t palette[PALETTE_ENTRIES];  // 0x00BBGGRR, each level 0 to 63
    uint32_t change_count;  // bumped by every change, so a face knows when to show it again
};

// ---- Console ----

// Ctrl+C and Ctrl+Break stop being able to end the program.
void ignore_interrupt_signal();

// Waits for a key press and returns one DOS key code, 0 to 255. A key without
// a character gives 0 on one call and its PC scan code on the next. The picture
// is brought up to date before the wait begins.
int16_t read_key();

// Standard output.
void write_text(const char* text);
void flush_text();

// ---- Video ----

// Switches to the graphics mode showing `picture`. False, with nothing
// changed, when there is nothing a person could see it on.
bool open_screen(const IndexedPicture* picture);

// Back to the text mode the console had at start, the screen empty.
void close_screen();

// ---- PC speaker: timer counter 2 and the gate bits of system port 0x61 ----

// The input clock of the PC's programmable interval timer: loaded with a
// divisor, counter 2 carries a square wave of PIT_CLOCK_HZ / divisor Hz. The
// exact clock is 1193181.8 Hz (the 14.31818 MHz colour-burst crystal divided
// by 12); programs of the time, this one among them, counted with 1193180.
inline constexpr uint32_t PIT_CLOCK_HZ = 1193180;

// Loads the timer with `divisor` in square-wave mode and opens both gate bits;
// returns port 0x61 as it was before.
uint8_t speaker_on(uint16_t divisor);

// Writes `saved` back to port 0x61, which silences the speaker.
void speaker_off(uint8_t saved);

// ---- Clock ----

// Milliseconds since the program started; never runs backwards.
int32_t elapsed_ms();

// Lets time pass, keeping the window alive, until `target_ms` or a little
// before it; callers read elapsed_ms() again to know where they stand.
void pass_time_until(int32_t target_ms);
