/*
 * Feeds scripted events to the sound device's state machine and checks the steps it asks for;
 * times are plain numbers passed in, so nothing here waits or opens a device. The script helper
 * takes the sound thread's part: it passes on key presses and the outcomes of tries and closes,
 * and joins the answers into one line of text that ends with the next wake time. An outcome
 * belongs after the step that asked for it, opened or failed after a start or open, closed or busy
 * after a close. The last two tests call the functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/decisions/sound_device_state.h"

namespace {
// Scripts and test tables count in milliseconds, the functions under test in microseconds.
constexpr int64_t US_PER_MS = 1000;

// A script of what the sound thread sees, times in ms:
//   "start@0"      the run begins
//   "key@T"        a key press
//   "opened@T"     the try opened the device ("opened-pw@T": on a driver that
//                  goes silent when lost), "failed@T" it did not
//   "closed@T"     the close closed the device, "busy@T" a sound still plays
//   "removed"      the driver said the device went away
//   "sound@T"      a switch (as the shell's latest sound; no step)
//   "callback@T"   a callback (likewise)
//   "time@T"       the thread woke
// The result spells every step asked for: "start", "open", "close?",
// "give-up", and the news "!missing", "!removed", "!silent", "!back"; then
// "wake@T" or "wait" for when the thread is due next.
std::string run(const std::vector<std::string>& script) {
    SoundDevice device{};
    sound_device_reset(device);
    // The sound and callback steps only set these two times. The device sees them at a later time
    // step, and the sound also at a closed or busy step, so a script must follow them with one of
    // those to have an effect.
    int64_t sound_us = 0;
    int64_t callback_us = 0;
    std::string said;
    auto spell = [&said](const SoundStep& step) {
        // The enum values index both arrays, so the words must stay in the order of SoundAction
        // and SoundNews. The action is spelled before the news, as in "give-up !missing".
        const char* actions[] = {"", "start", "open", "close?", "give-up"};
        const char* news[] = {"", "!missing", "!removed", "!silent", "!back"};
        for (const char* word :
             {actions[static_cast<int>(step.action)], news[static_cast<int>(step.news)]}) {
            if (*word == '\0') continue;
            if (!said.empty()) said += ' ';
            said += word;
        }
    };
    for (const std::string& step : script) {
        const std::size_t at = step.find('@');
        // Without an @, find returns npos: substr then takes the whole word and the time becomes
        // 0, which the removed step does not pass on.
        const std::string what = step.substr(0, at);
        const int64_t t_us =
            at == std::string::npos ? 0 : std::stoll(step.substr(at + 1)) * US_PER_MS;
        if (what == "start") {
            spell(sound_device_started(device, t_us));
        } else if (what == "key") {
            // A key also counts as the latest sound, so later time and close steps measure the
            // silence from it.
            sound_us = t_us;
            spell(sound_device_key(device, t_us));
        } else if (what == "opened" || what == "opened-pw" || what == "failed") {
            // Both opened forms count as success; only opened-pw marks the driver as one that goes
            // silent, which turns on the watch over its callbacks.
            spell(sound_device_tried(device, what != "failed", what == "opened-pw", t_us));
        } else if (what == "closed" || what == "busy") {
            spell(sound_device_close_tried(device, what == "closed", t_us, sound_us));
        } else if (what == "removed") {
            spell(sound_device_removed(device));
        } else if (what == "sound") {
            sound_us = t_us;
        } else if (what == "callback") {
            callback_us = t_us;
        } else {
            spell(sound_device_time(device, t_us, sound_us, callback_us));
        }
    }
    const int64_t wake_us = sound_device_wake_at_us(device);
    if (!said.empty()) said += ' ';
    said += wake_us == SOUND_NO_WAKE_US ? "wait" : "wake@" + std::to_string(wake_us / US_PER_MS);
    // A close that found a sound still playing leaves the device open, so the suffix stays after
    // busy and goes after closed.
    return said + (sound_device_is_open(device) ? " (open)" : "");
}

// The trace shows `what` when a case fails; `said` is the whole text that run must return, wake
// time and open suffix included.
struct ScriptCase {
    const char* what;
    std::vector<std::string> script;
    const char* said;
};

void expect_scripts(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.script), c.said);
    }
}
}  // namespace

// The close is due 3000 ms after the latest sound, and the start and a key count as one: opened@10
// still gives wake@3000, and sound@2500 moves it to 5500. A busy close is tried again 100 ms
// later, 3001 giving 3101, and a wake before that, at 3050, changes nothing. With sound@3000 the
// finished close finds a newer sound than the one it was asked for, so closed@3001 answers with an
// open at once.
TEST(SoundDeviceState, TheDeviceOpensForTheRunClosesAfterSilenceAndOpensAgainAtAKey) {
    expect_scripts({
        {"the run begins with a try", {"start@0"}, "start wait"},
        {"opened, it waits for the silence", {"start@0", "opened@10"}, "start wake@3000 (open)"},
        {"a switch keeps it open",
         {"start@0", "opened@10", "sound@2500", "time@3000"},
         "start wake@5500 (open)"},
        {"silent long enough, it closes",
         {"start@0", "opened@10", "time@3000", "closed@3001"},
         "start close? wait"},
        {"a sound still playing out is looked at again",
         {"start@0", "opened@10", "time@3000", "busy@3001"},
         "start close? wake@3101 (open)"},
        {"not before it is due",
         {"start@0", "opened@10", "time@3000", "busy@3001", "time@3050"},
         "start close? wake@3101 (open)"},
        {"a key while it plays out keeps it open",
         {"start@0", "opened@10", "time@3000", "busy@3001", "key@3020"},
         "start close? wake@6020 (open)"},
        {"a key while it closed opens it again",
         {"start@0", "opened@10", "time@3000", "sound@3000", "closed@3001"},
         "start close? open wait"},
        {"a key opens the closed device without starting the driver",
         {"start@0", "opened@10", "time@3000", "closed@3001", "key@9000", "opened@9010"},
         "start close? open wake@12000 (open)"},
        {"a key while it is open asks for nothing",
         {"start@0", "opened@10", "key@500"},
         "start wake@3500 (open)"},
    });
}

// The two seconds run from the failed try: after failed@100 a key at 2000 comes 1900 ms later and
// asks for nothing, while one at 2100 starts the driver again. In the fourth case opened-pw@4120
// gives wake@6620, 2500 ms after the open, because that look at the callbacks falls before the
// close due at 4110 + 3000 = 7110.
TEST(SoundDeviceState, MissingSoundIsSaidOnceAndTriedAgainAtAKeyEveryTwoSeconds) {
    expect_scripts({
        {"no driver at the start", {"start@0", "failed@100"}, "start give-up !missing wait"},
        {"a key too soon after the try",
         {"start@0", "failed@100", "key@2000"},
         "start give-up !missing wait"},
        {"a key two seconds after it tries again, silently",
         {"start@0", "failed@100", "key@2100", "failed@2110"},
         "start give-up !missing start give-up wait"},
        {"the server came up: sound is back",
         {"start@0", "failed@100", "key@2100", "failed@2110", "key@4110", "opened-pw@4120"},
         "start give-up !missing start give-up start !back wake@6620 (open)"},
        {"a closed device that fails to open is missing too",
         {"start@0", "opened@10", "time@3000", "closed@3001", "key@5000", "failed@5010",
          "key@6000"},
         "start close? open give-up !missing wait"},
    });
}

// After a loss the first key need not wait, so key@100 starts the driver at once. If that try
// fails the two seconds apply again: after failed@110, key@1000 is ignored and key@2110 is not.
TEST(SoundDeviceState, ALostDeviceIsGivenUpAndTheNextKeyTriesAtOnce) {
    // Silence takes two looks to count as a loss: after callback@2100 the first is due at 4600,
    // the second 250 ms later at 4850, and a callback in between clears the suspicion. A busy
    // close in between does not, as busy@4501 shows. The wake is the earlier of this look and the
    // close, so sound@1000 gives 4000 although the callbacks would allow 3610 + 2500 = 6110.
    expect_scripts({
        {"the driver says the device went away",
         {"start@0", "opened@10", "removed"},
         "start give-up !removed wait"},
        {"also while it plays out",
         {"start@0", "opened@10", "time@3000", "busy@3001", "removed"},
         "start close? give-up !removed wait"},
        {"a removal of a closed device is no news",
         {"start@0", "opened@10", "time@3000", "closed@3001", "removed"},
         "start close? wait"},
        {"the next key tries at once and the sound is back",
         {"start@0", "opened@10", "removed", "key@100", "opened@110"},
         "start give-up !removed start !back wake@3100 (open)"},
        {"still gone: one line, then every two seconds",
         {"start@0", "opened@10", "removed", "key@100", "failed@110", "key@1000", "key@2110",
          "failed@2120"},
         "start give-up !removed start give-up start give-up wait"},
        {"a driver that goes silent: lost 2.5 s after its last callback, seen so for a moment",
         {"start@0", "opened-pw@10", "sound@2000", "callback@2100", "time@4599", "time@4600",
          "time@4850"},
         "start give-up !silent wait"},
        {"its callbacks keep it",
         {"start@0", "opened-pw@10", "sound@2000", "callback@2100", "time@4599"},
         "start wake@4600 (open)"},
        {"the silence is looked at again a moment later",
         {"start@0", "opened-pw@10", "sound@2000", "callback@2100", "time@4600"},
         "start wake@4850 (open)"},
        {"a stopped process: the callbacks come again after the continue",
         {"start@0", "opened-pw@10", "sound@1000", "callback@1000", "time@3600", "callback@3610",
          "time@3850"},
         "start wake@4000 (open)"},
        {"silence after the open counts from the open",
         {"start@0", "opened-pw@10", "time@2510", "time@2760"},
         "start give-up !silent wait"},
        {"also while a sound plays out that never ends",
         {"start@0", "opened-pw@10", "callback@2000", "time@3010", "busy@3011", "time@4500",
          "busy@4501", "time@4750"},
         "start close? close? give-up !silent wait"},
        {"other drivers are never taken for lost by silence",
         {"start@0", "opened@10", "sound@2000", "time@4600"},
         "start wake@5000 (open)"},
    });
}

TEST(SoundDeviceState, AnOpenDropsOnlySwitchesNoDeviceCouldPlay) {
    SoundDevice device{};
    sound_device_reset(device);
    (void)sound_device_started(device, 0);
    EXPECT_EQ(device.keep_switches_from_us, 0);
    (void)sound_device_tried(device, true, false, 10 * US_PER_MS);
    (void)sound_device_time(device, 3000 * US_PER_MS, 0, 0);
    (void)sound_device_close_tried(device, true, 3001 * US_PER_MS, 0);
    // Closed: a key's open keeps what the key's own sound switches.
    EXPECT_EQ(sound_device_key(device, 9000 * US_PER_MS).action, SoundAction::OPEN);
    // The mark is the key's time and not the 9010 ms at which the device opened, so switches made
    // while it was opening are not older than the mark.
    EXPECT_EQ(device.keep_switches_from_us, 9000 * US_PER_MS);
    (void)sound_device_tried(device, true, false, 9010 * US_PER_MS);
    // A key while the device closed: all in the ring came after the close's
    // look at a silent wave, even the switches made before that key's latest.
    (void)sound_device_time(device, 12000 * US_PER_MS, 9000 * US_PER_MS, 0);
    // The sound time given here, 12000 ms, is newer than the 9000 ms given when the close was
    // asked for; that turns the finished close into an open.
    const SoundStep reopen =
        sound_device_close_tried(device, true, 12001 * US_PER_MS, 12000 * US_PER_MS);
    EXPECT_EQ(reopen.action, SoundAction::OPEN);
    // No time lies below this value, so no switch can be older than the mark.
    EXPECT_EQ(device.keep_switches_from_us, INT64_MIN);
}

TEST(SoundDeviceState, ThePlayOutAtTheEndStopsWhenHeardWhenTooLongOrWhenNothingAsks) {
    struct Case {
        const char* what;
        int64_t now_ms, last_callback_ms;
        bool all_heard, over;
    };
    // Times count from the start of the play-out, passed as 0 below, so -3000 is a callback three
    // seconds before it. A gap of 150 - 49 = 101 ms since the last callback ends the play-out and
    // 150 - 51 = 99 ms does not; at 500 ms even a callback 1 ms old no longer prolongs it.
    const Case cases[] = {
        {"all heard", 10, 9, true, true},
        {"still playing", 200, 195, false, false},
        {"half a second is enough", 500, 499, false, true},
        {"callbacks stopped before it began", 0, -3000, false, true},
        {"callbacks stopped since", 150, 49, false, true},
        {"a callback within the last tenth", 150, 51, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sound_device_play_out_over(0, c.now_ms * US_PER_MS,
                                             c.last_callback_ms * US_PER_MS, c.all_heard),
                  c.over);
    }
    EXPECT_TRUE(sound_device_driver_goes_silent("pipewire"));
    for (const char* other : {"pulseaudio", "alsa", "disk", "dummy", ""}) {
        EXPECT_FALSE(sound_device_driver_goes_silent(other)) << other;
    }
    // A null name is allowed and answers false, so the function has to test for it before
    // comparing text.
    EXPECT_FALSE(sound_device_driver_goes_silent(nullptr));
}
