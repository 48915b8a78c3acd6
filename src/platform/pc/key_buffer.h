#pragma once
#include <cstdint>

#include "platform/pc/dos_keys.h"

// The keyboard buffer of the PC: at most 15 key presses wait to be read, and a
// press that arrives while it is full is dropped, so a held key or a flood of
// keys never piles up minutes of responses. An extended key's two codes are
// one press; once its 0 has been read, its scan code waits outside the
// buffer, as the console's key read keeps it, and the press's place is free.
inline constexpr int KEY_BUFFER_PRESSES = 15;

// The program ends on three question marks in a row. Typed in a row at the
// keyboard, they always get through: even into a full buffer, and ahead of
// whatever still waits, which is dropped. So the parent's way out works at the
// first try, however long the child hammered before.
inline constexpr uint8_t QUESTION_MARK_CODE = '?';
inline constexpr int QUIT_RUN_PRESSES = 3;

struct KeyBuffer {
    DosKeyPress presses[KEY_BUFFER_PRESSES];
    int first;             // index of the oldest press
    int count;             // presses waiting
    bool has_second_code;  // the scan code of an extended key whose 0 was read
    uint8_t second_code;
    int question_run;     // question-mark presses in a row so far, up to QUIT_RUN_PRESSES + 1
    int question_stored;  // how many of the first QUIT_RUN_PRESSES went into the buffer
};

// Empties the buffer.
void key_buffer_clear(KeyBuffer& buffer);

// Adds a press; false when it was dropped because the buffer is full or the
// press holds no code. The third question mark in a row empties the buffer of
// everything else and leaves the three (less those already read) to be read.
bool key_buffer_put(KeyBuffer& buffer, DosKeyPress press);

// Takes the next key code; false when none is waiting.
bool key_buffer_take(KeyBuffer& buffer, int16_t& code);

bool key_buffer_is_empty(const KeyBuffer& buffer);
