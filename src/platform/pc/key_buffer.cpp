#include "platform/pc/key_buffer.h"

void key_buffer_clear(KeyBuffer& buffer) {
    buffer = KeyBuffer{};
}

namespace {
bool is_question_mark(DosKeyPress press) {
    return press.length == 1 && press.codes[0] == QUESTION_MARK_CODE;
}

void store(KeyBuffer& buffer, DosKeyPress press) {
    buffer.presses[(buffer.first + buffer.count) % KEY_BUFFER_PRESSES] = press;
    ++buffer.count;
}

// The run's stored presses are the newest in the buffer; those no longer in it
// have been read. What waits ahead of the run is dropped, the half-read
// extended key too, and the run is put back whole but for what was read.
void let_quit_run_through(KeyBuffer& buffer) {
    const int still_waiting =
        buffer.question_stored < buffer.count ? buffer.question_stored : buffer.count;
    const int already_read = buffer.question_stored - still_waiting;
    buffer.first = 0;
    buffer.count = 0;
    buffer.has_second_code = false;
    for (int i = already_read; i < QUIT_RUN_PRESSES; ++i) {
        store(buffer, {1, {QUESTION_MARK_CODE, 0}});
    }
}
}  // namespace

bool key_buffer_put(KeyBuffer& buffer, DosKeyPress press) {
    if (press.length == 0) return false;
    if (!is_question_mark(press)) {
        buffer.question_run = 0;
        buffer.question_stored = 0;
    } else if (buffer.question_run <= QUIT_RUN_PRESSES) {
        ++buffer.question_run;  // past the quit run it stays put: later marks are plain keys
        if (buffer.question_run == QUIT_RUN_PRESSES) {
            let_quit_run_through(buffer);
            return true;
        }
    }
    if (buffer.count == KEY_BUFFER_PRESSES) return false;
    store(buffer, press);
    if (is_question_mark(press) && buffer.question_run < QUIT_RUN_PRESSES) ++buffer.question_stored;
    return true;
}

bool key_buffer_take(KeyBuffer& buffer, int16_t& code) {
    if (buffer.has_second_code) {
        buffer.has_second_code = false;
        code = buffer.second_code;
        return true;
    }
    if (buffer.count == 0) return false;
    const DosKeyPress& press = buffer.presses[buffer.first];
    code = press.codes[0];
    if (press.length == 2) {
        buffer.has_second_code = true;
        buffer.second_code = press.codes[1];
    }
    buffer.first = (buffer.first + 1) % KEY_BUFFER_PRESSES;
    --buffer.count;
    return true;
}

bool key_buffer_is_empty(const KeyBuffer& buffer) {
    return buffer.count == 0 && !buffer.has_second_code;
}
