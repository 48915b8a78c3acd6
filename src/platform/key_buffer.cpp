/*
 * Queues key presses in a ring and hands out their codes one at a time, oldest press first.
 */
#include "platform/key_buffer.h"

void key_buffer_clear(KeyBuffer& buffer) {
    buffer = KeyBuffer{};
}

bool key_buffer_put(KeyBuffer& buffer, DosKeyPress press) {
    // A press is refused whole when the ring is full, so a two-code key is never cut in half.
    if (press.length == 0 || buffer.count == KEY_BUFFER_PRESSES) return false;
    buffer.presses[(buffer.first + buffer.count) % KEY_BUFFER_PRESSES] = press;
    ++buffer.count;
    return true;
}

bool key_buffer_take(KeyBuffer& buffer, int16_t& code) {
    // The second code goes before the next press; its press has already left the ring, so the code
    // is held apart.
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
    // A press with its second code still to be taken is not in count.
    return buffer.count == 0 && !buffer.has_second_code;
}
