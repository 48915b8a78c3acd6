/*
 * Moves a SoundDevice record through its phases as keys, clock wakes and results of device work
 * come in, and answers with one action for the caller and one piece of news. A try puts the device
 * in TRYING, where keys, removals and time steps change no phase, so the caller has to report the
 * result through sound_device_tried. Once open, sound_device_time moves it between OPEN and
 * CLOSING and watches for a loss, and sound_device_close_tried settles a close.
 * sound_device_wake_at_us works out from the same fields when the next time step is due.
 */
#include "platform/decisions/sound_device_state.h"

#include <cstring>

namespace {
// The driver that posts no SDL_AUDIODEVICEREMOVED (SDL 2.26).
constexpr const char* SILENT_WHEN_LOST_DRIVER = "pipewire";

SoundStep try_open(SoundDevice& device, SoundAction how, int64_t now_us, int64_t keep_from_us) {
    device.phase = SoundPhase::TRYING;
    // The try counts as a sound, so a newly opened device is not found silent and closed again at
    // once.
    device.last_sound_us = now_us;
    device.keep_switches_from_us = keep_from_us;
    return {how, SoundNews::NONE};
}

// The device is given up: the next key tries again at once, since the
// server may already be back.
SoundStep give_up(SoundDevice& device, SoundNews news) {
    device.phase = SoundPhase::NO_DRIVER;
    device.tried = false;
    // The news goes out once per outage: after a loss, failed retries stay quiet until a try
    // succeeds and clears silence_said.
    const bool first = !device.silence_said;
    device.silence_said = true;
    return {SoundAction::GIVE_UP, first ? news : SoundNews::NONE};
}

bool open_or_closing(const SoundDevice& device) {
    return device.phase == SoundPhase::OPEN || device.phase == SoundPhase::CLOSING;
}

// The open itself sets last_callback_us, so a device that never calls back is caught too: opened
// at 10 s, it counts as stopped from 12.5 s.
bool callbacks_stopped(const SoundDevice& device, int64_t now_us) {
    return device.watch_callbacks &&
           now_us - device.last_callback_us >= CALLBACK_SILENCE_MEANS_LOST_US;
}
}  // namespace

void sound_device_reset(SoundDevice& device) {
    // All zero means NO_DRIVER with no failed try, so a key may start the driver at once.
    device = SoundDevice{};
}

SoundStep sound_device_started(SoundDevice& device, int64_t now_us) {
    return try_open(device, SoundAction::START_AND_OPEN, now_us, now_us);
}

SoundStep sound_device_key(SoundDevice& device, int64_t now_us) {
    if (now_us > device.last_sound_us) device.last_sound_us = now_us;
    switch (device.phase) {
        case SoundPhase::NO_DRIVER:
            // After a try that failed at 10 s, a key at 11.5 s is ignored and one at 12 s tries
            // again.
            if (device.tried && now_us - device.tried_at_us < RETRY_INTERVAL_US) break;
            return try_open(device, SoundAction::START_AND_OPEN, now_us, now_us);
        case SoundPhase::CLOSED:
            return try_open(device, SoundAction::OPEN, now_us, now_us);
        case SoundPhase::CLOSING:
            device.phase = SoundPhase::OPEN;  // the new sound keeps it open
            break;
        case SoundPhase::TRYING:
        case SoundPhase::OPEN:
            break;
    }
    return {SoundAction::NONE, SoundNews::NONE};
}

SoundStep sound_device_tried(SoundDevice& device, bool opened, bool watch_callbacks,
                             int64_t now_us) {
    if (device.phase != SoundPhase::TRYING) return {SoundAction::NONE, SoundNews::NONE};
    if (!opened) {
        const SoundStep step = give_up(device, SoundNews::MISSING);
        // Set after give_up, which clears it; the other way round the retry interval would never
        // hold a key back.
        device.tried = true;
        device.tried_at_us = now_us;
        return step;
    }
    device.phase = SoundPhase::OPEN;
    device.watch_callbacks = watch_callbacks;
    device.tried = false;
    // Without this, a callback time left from an earlier open could make the new device look lost
    // at once.
    device.last_callback_us = now_us;
    device.silence_seen = false;
    const bool back = device.silence_said;
    device.silence_said = false;
    return {SoundAction::NONE, back ? SoundNews::BACK : SoundNews::NONE};
}

SoundStep sound_device_close_tried(SoundDevice& device, bool closed, int64_t now_us,
                                   int64_t last_sound_us) {
    // The device may have been given up while the close was under way; its late result must not
    // change the phase then.
    if (!open_or_closing(device)) return {SoundAction::NONE, SoundNews::NONE};
    if (last_sound_us > device.last_sound_us) device.last_sound_us = last_sound_us;
    if (!closed) {
        device.close_retry_at_us = now_us + CLOSING_RETRY_US;
        return {SoundAction::NONE, SoundNews::NONE};
    }
    device.phase = SoundPhase::CLOSED;
    // A key pressed while the device closed did not wake the sound thread:
    // the sound it asks for opens the device again. Every switch still in
    // the ring was made after the device was found silent: all of them are
    // that sound's.
    if (now_us - device.last_sound_us < SILENCE_BEFORE_CLOSING_US) {
        // Passing the key's own time counts the next silence from the key, and INT64_MIN makes no
        // switch stale.
        return try_open(device, SoundAction::OPEN, device.last_sound_us, INT64_MIN);
    }
    return {SoundAction::NONE, SoundNews::NONE};
}

SoundStep sound_device_removed(SoundDevice& device) {
    if (!open_or_closing(device)) return {SoundAction::NONE, SoundNews::NONE};
    return give_up(device, SoundNews::LOST_REMOVED);
}

SoundStep sound_device_time(SoundDevice& device, int64_t now_us, int64_t last_sound_us,
                            int64_t last_callback_us) {
    if (!open_or_closing(device)) return {SoundAction::NONE, SoundNews::NONE};
    if (last_sound_us > device.last_sound_us) device.last_sound_us = last_sound_us;
    // A callback time from before the open is older than the one noted at the open and is passed
    // over.
    if (last_callback_us > device.last_callback_us) device.last_callback_us = last_callback_us;
    if (!callbacks_stopped(device, now_us)) {
        device.silence_seen = false;
    } else if (!device.silence_seen) {
        // A loss takes two wakes: with the last callback at 10 s, a wake at 12.5 s only notes the
        // silence, and one at 12.75 s gives up. A callback in between starts the count afresh.
        device.silence_seen = true;
        device.silence_seen_at_us = now_us;
    } else if (now_us - device.silence_seen_at_us >= SILENCE_CONFIRMED_AFTER_US) {
        return give_up(device, SoundNews::LOST_NO_CALLBACK);
    }
    const bool silent_long = now_us - device.last_sound_us >= SILENCE_BEFORE_CLOSING_US;
    if (!silent_long) {
        // A sound made while the device was closing cancels the close.
        device.phase = SoundPhase::OPEN;
        return {SoundAction::NONE, SoundNews::NONE};
    }
    // After a refused close, wakes that come early for other reasons do not ask again before the
    // retry time.
    if (device.phase == SoundPhase::CLOSING && now_us < device.close_retry_at_us) {
        return {SoundAction::NONE, SoundNews::NONE};
    }
    device.phase = SoundPhase::CLOSING;
    return {SoundAction::CLOSE_IF_SILENT, SoundNews::NONE};
}

int64_t sound_device_wake_at_us(const SoundDevice& device) {
    if (!open_or_closing(device)) return SOUND_NO_WAKE_US;
    // In CLOSING the retry time is current only once sound_device_close_tried has reported a
    // refusal, so report the close before asking for the next wake.
    int64_t wake_at_us = device.phase == SoundPhase::CLOSING
                             ? device.close_retry_at_us
                             : device.last_sound_us + SILENCE_BEFORE_CLOSING_US;
    if (device.watch_callbacks) {
        const int64_t lost_at_us = device.silence_seen
                                       ? device.silence_seen_at_us + SILENCE_CONFIRMED_AFTER_US
                                       : device.last_callback_us + CALLBACK_SILENCE_MEANS_LOST_US;
        // The earlier deadline wins: last sound at 10 s and last callback at 10.2 s give 13 s for
        // closing and 12.7 s for a loss, so the wake is at 12.7 s.
        if (lost_at_us < wake_at_us) wake_at_us = lost_at_us;
    }
    return wake_at_us;
}

bool sound_device_is_open(const SoundDevice& device) {
    // CLOSING counts as open because a key then only turns the phase back to OPEN and asks for no
    // action.
    return open_or_closing(device);
}

bool sound_device_play_out_over(int64_t began_us, int64_t now_us, int64_t last_callback_us,
                                bool all_heard) {
    if (all_heard || now_us - began_us >= LONGEST_PLAY_OUT_US) return true;
    // Callbacks that stopped before the play-out began count from when they stopped.
    return now_us - last_callback_us >= PLAY_OUT_CALLBACK_SILENCE_US;
}

bool sound_device_driver_goes_silent(const char* driver) {
    return driver != nullptr && std::strcmp(driver, SILENT_WHEN_LOST_DRIVER) == 0;
}
