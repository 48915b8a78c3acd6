#pragma once
#include <cstdint>

// What the sound thread keeps of the audio device: whether a driver runs,
// whether the device is open, when to close it, when to take it for lost and
// when to try again. The shell does what each step asks (start SDL's audio
// driver and open the device, close it, give it all up) and tells the result.
//
// Pure: every time is passed in (microseconds of a monotonic clock), and
// nothing here knows SDL.

// With the speaker silent this long, the device closes: an open device
// streams silence and keeps the toy and the sound server awake for nothing.
inline constexpr int64_t SILENCE_BEFORE_CLOSING_US = 3000000;

// A sound still playing out when that time is up is looked at again after this.
inline constexpr int64_t CLOSING_RETRY_US = 100000;

// SDL 2.26's pipewire driver tells no one when the server goes away: its
// callbacks simply stop. A device without a callback for this long counts as
// lost. It is longer than the up to 1.9 s that PulseAudio's null sink leaves
// between the first two callbacks after an open.
inline constexpr int64_t CALLBACK_SILENCE_MEANS_LOST_US = 2500000;

// A stopped process (SIGSTOP, then SIGCONT) finds its callbacks silent for
// as long as the stop lasted, though its device is still there: they come
// again within a few buffers of the continue. So a silence is taken for a
// loss only when the sound thread, awake, still finds it this much later.
inline constexpr int64_t SILENCE_CONFIRMED_AFTER_US = 250000;

// While nothing answers, a key tries the sound again at most this often, so
// that a missing server costs nothing.
inline constexpr int64_t RETRY_INTERVAL_US = 2000000;

// At the end of the run the last sound plays out, but not for longer than
// this, and not while the callbacks have stopped coming for this long (one
// comes every 10.7 ms while the stream plays).
inline constexpr int64_t LONGEST_PLAY_OUT_US = 500000;
inline constexpr int64_t PLAY_OUT_CALLBACK_SILENCE_US = 100000;

inline constexpr int64_t SOUND_NO_WAKE_US = INT64_MAX;  // wait for a key

enum class SoundPhase : uint8_t {
    NO_DRIVER,  // none runs: none started, or it was stopped after a loss
    TRYING,     // the shell is starting the driver or opening the device
    CLOSED,     // the driver runs, the device is closed
    OPEN,
    CLOSING,  // silent long enough, but the last sound still plays out
};

enum class SoundAction : uint8_t {
    NONE,
    START_AND_OPEN,   // start SDL's audio driver, then open the device
    OPEN,             // the driver runs: open the device
    CLOSE_IF_SILENT,  // close the device if nothing is left to hear
    GIVE_UP,          // close the device, stop the driver, drop the switches
};

// What standard error is to say.
enum class SoundNews : uint8_t {
    NONE,
    MISSING,           // no sound: a try failed
    LOST_REMOVED,      // no sound: the driver said the device went away
    LOST_NO_CALLBACK,  // no sound: the callbacks stopped
    BACK,              // sound again, after one of the above
};

struct SoundStep {
    SoundAction action;
    SoundNews news;
};

struct SoundDevice {
    SoundPhase phase;
    bool watch_callbacks;  // the open driver tells a loss only by silence
    bool silence_said;     // "no sound" said, "sound" not yet
    bool tried;            // a try failed since the sound last played
    int64_t tried_at_us;
    int64_t last_sound_us;     // the latest key or switch
    int64_t last_callback_us;  // or the open
    int64_t close_retry_at_us;
    bool silence_seen;  // the callbacks seemed to have stopped, at silence_seen_at_us
    int64_t silence_seen_at_us;
    // For START_AND_OPEN and OPEN: the switches made before this are stale
    // and dropped first (made while no device could play them).
    int64_t keep_switches_from_us;
};

void sound_device_reset(SoundDevice& device);

// The run begins: the driver starts and the device opens, ready for the
// first key.
SoundStep sound_device_started(SoundDevice& device, int64_t now_us);

// A key was pressed at `now_us`: a closed device opens, and one that is
// missing is tried again unless the last try was too recent.
SoundStep sound_device_key(SoundDevice& device, int64_t now_us);

// The try that START_AND_OPEN or OPEN asked for has ended; `watch_callbacks`
// says whether the driver that opened tells a loss only by silence.
SoundStep sound_device_tried(SoundDevice& device, bool opened, bool watch_callbacks,
                             int64_t now_us);

// CLOSE_IF_SILENT has ended: `closed`, or the device is still open because a
// sound plays out. `last_sound_us` as now: a key in the meantime opens again.
SoundStep sound_device_close_tried(SoundDevice& device, bool closed, int64_t now_us,
                                   int64_t last_sound_us);

// The driver said the open device went away.
SoundStep sound_device_removed(SoundDevice& device);

// The sound thread woke at `now_us` with the latest key or switch and the
// latest callback as given.
SoundStep sound_device_time(SoundDevice& device, int64_t now_us, int64_t last_sound_us,
                            int64_t last_callback_us);

// When sound_device_time is next due: SOUND_NO_WAKE_US while only a key can
// change anything.
int64_t sound_device_wake_at_us(const SoundDevice& device);

// Whether the device is open, so that keys need not wake the sound thread.
bool sound_device_is_open(const SoundDevice& device);

// Whether the play-out at the end of the run, begun at `began_us`, is over.
bool sound_device_play_out_over(int64_t began_us, int64_t now_us, int64_t last_callback_us,
                                bool all_heard);

// Whether SDL's audio driver `driver` tells a lost device only by silence.
bool sound_device_driver_goes_silent(const char* driver);
