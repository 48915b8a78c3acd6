/*
 * Implements the platform's table of functions over one record in memory, so a run can be scripted
 * and inspected afterwards. The functions in HEADLESS_FACE act on the shared machine, and the
 * public ones set it up and read it back. headless_reset also installs the table, so it comes
 * before the code that is to run on it.
 */
#include "platform/headless/headless_platform.h"

#include <array>
#include <deque>

namespace {
struct HeadlessMachine {
    std::deque<int16_t> keys;
    std::size_t reads_past_script = 0;
    std::string output;
    bool display_available = true;
    bool screen_open = false;
    // Borrowed, not copied: the caller's picture must outlive its use here. Closing the screen
    // leaves it set, so it can still be inspected.
    const IndexedPicture* picture = nullptr;
    int screen_opens = 0;
    int pictures_shown = 0;
    uint32_t shown_change_count = 0;
    bool interrupt_ignored = false;
    std::array<SpeakerSwitch, SPEAKER_RECORD_CAPACITY> switches{};
    // Counts past the capacity; the ring's slots and the number kept are both derived from it.
    std::size_t switch_total = 0;
    bool sounding = false;
    int32_t clock_ms = 0;
};

HeadlessMachine machine;

constexpr int16_t QUESTION_MARK = '?';

void headless_ignore_interrupt() {
    machine.interrupt_ignored = true;
}

int16_t headless_read_key() {
    // Pictures are counted when a key is read, so several changes between two reads count as one
    // picture shown.
    if (machine.screen_open && machine.picture != nullptr &&
        machine.picture->change_count != machine.shown_change_count) {
        machine.shown_change_count = machine.picture->change_count;
        ++machine.pictures_shown;
    }
    if (machine.keys.empty()) {
        ++machine.reads_past_script;
        return QUESTION_MARK;
    }
    const int16_t code = machine.keys.front();
    machine.keys.pop_front();
    return code;
}

void headless_write_text(const char* text) {
    machine.output += text;
}
void headless_flush_text() {}

bool headless_open_screen(const IndexedPicture* picture) {
    if (!machine.display_available) return false;
    machine.screen_open = true;
    machine.picture = picture;
    // One less always differs from the current count, even at 0, where it wraps round, so the
    // first read counts the picture.
    machine.shown_change_count = picture->change_count - 1;  // nothing shown yet
    ++machine.screen_opens;
    return true;
}

void headless_close_screen() {
    machine.screen_open = false;
}

void headless_speaker_switched(bool sounding, uint16_t divisor) {
    // Once 4096 switches are in, the next one goes to slot 0 again and overwrites the oldest.
    machine.switches[machine.switch_total % SPEAKER_RECORD_CAPACITY] = {machine.clock_ms, sounding,
                                                                        divisor};
    ++machine.switch_total;
    machine.sounding = sounding;
}

int32_t headless_elapsed_ms() {
    return machine.clock_ms;
}

void headless_pass_time_until(int32_t target_ms) {
    // A target already past is no wait; the clock does not go back here.
    if (target_ms > machine.clock_ms) machine.clock_ms = target_ms;
}

// The entries are matched by position, so their order must follow the fields of PlatformFace.
const PlatformFace HEADLESS_FACE = {
    headless_ignore_interrupt, headless_read_key,    headless_write_text,
    headless_flush_text,       headless_open_screen, headless_close_screen,
    headless_speaker_switched, headless_elapsed_ms,  headless_pass_time_until,
};
}  // namespace

const PlatformFace* headless_platform_face() {
    return &HEADLESS_FACE;
}

void headless_reset() {
    machine.keys.clear();
    machine.reads_past_script = 0;
    machine.output.clear();
    machine.display_available = true;
    machine.screen_open = false;
    machine.picture = nullptr;
    machine.screen_opens = 0;
    machine.pictures_shown = 0;
    machine.shown_change_count = 0;
    machine.interrupt_ignored = false;
    // The old switches stay in the array; a total of 0 is what makes the record empty.
    machine.switch_total = 0;
    machine.sounding = false;
    machine.clock_ms = 0;
    install_platform_face(&HEADLESS_FACE);
}

void headless_push_key(int16_t code) {
    machine.keys.push_back(code);
}
void headless_push_keys(const char* characters) {
    for (const char* c = characters; *c != '\0'; ++c) {
        // Going through unsigned char keeps bytes above 127 as codes 128 to 255 where plain char
        // is signed, instead of negative ones.
        machine.keys.push_back(static_cast<int16_t>(static_cast<unsigned char>(*c)));
    }
}
std::size_t headless_keys_pending() {
    return machine.keys.size();
}
std::size_t headless_reads_past_script() {
    return machine.reads_past_script;
}

const std::string& headless_output() {
    return machine.output;
}

void headless_set_display_available(bool available) {
    // Looked at only when a screen is opened; one already open stays open.
    machine.display_available = available;
}
bool headless_screen_is_open() {
    return machine.screen_open;
}
const IndexedPicture* headless_picture() {
    return machine.picture;
}
int headless_screen_opens() {
    return machine.screen_opens;
}
int headless_pictures_shown() {
    return machine.pictures_shown;
}

bool headless_interrupt_ignored() {
    return machine.interrupt_ignored;
}

std::size_t headless_speaker_switch_total() {
    return machine.switch_total;
}
std::size_t headless_speaker_switch_kept() {
    return machine.switch_total < SPEAKER_RECORD_CAPACITY ? machine.switch_total
                                                          : SPEAKER_RECORD_CAPACITY;
}
SpeakerSwitch headless_speaker_switch(std::size_t index) {
    // With 5000 switches made, 4096 are kept and the oldest is number 904, so index 0 reads slot
    // 904. An index must be below the kept count, or it wraps to another switch.
    const std::size_t first = machine.switch_total - headless_speaker_switch_kept();
    return machine.switches[(first + index) % SPEAKER_RECORD_CAPACITY];
}
bool headless_speaker_sounding() {
    return machine.sounding;
}
void headless_clear_speaker_record() {
    // Whether the speaker sounds and the clock are left as they are.
    machine.switch_total = 0;
}

int32_t headless_clock_ms() {
    return machine.clock_ms;
}
void headless_set_clock_ms(int32_t ms) {
    // Unlike waiting, this can also set the clock back.
    machine.clock_ms = ms;
}
