/*
 * Turns desktop settings that were already read into findings on whether a key, button or gesture
 * can still leave the toy. The GNOME judges take SettingValue or ShortcutsAnswer and share
 * why_unknown for values that could not be read. On the KDE side, apply_kde_config is called once
 * per file on the same KdeConfig, and the merged map then goes to judge_kde_power_button. A judge
 * starts from a preset verdict and moves away from it once the data supports another, so unread or
 * unrecognised input is not reported as CLOSED.
 */
#include "check/desktop_settings.h"

#include <charconv>

#include "check/text_lines.h"

namespace {
// Why a GNOME setting gave no value, or an empty string when it did.
std::string why_unknown(const SettingValue& value, const char* schema) {
    // The schema name appears only in the MISSING sentence. For READ the result is empty, and the
    // judges that preset `why` with it overwrite it on their later branches.
    if (value.found == Found::MISSING) {
        return std::string("GNOME's settings ") + schema + " are not installed here.";
    }
    if (value.found == Found::UNREADABLE) {
        return "GNOME's settings could not be read (no settings backend answered).";
    }
    return "";
}

const char* const POWER_SCHEMA = "org.gnome.settings-daemon.plugins.power";
const char* const TOUCHPAD_SCHEMA = "org.gnome.desktop.peripherals.touchpad";
const char* const KEYBINDINGS_SCHEMA = "org.gnome.mutter.wayland.keybindings";
}  // namespace

// The finding is complete from its first line for a value that was not read: CANNOT_TELL with the
// reason from why_unknown. Past the early return the value is known, and anything but 'nothing'
// counts as OPEN.
Finding judge_gnome_power_button(const SettingValue& action) {
    Finding finding{ROUTE_GNOME_POWER_BUTTON, Verdict::CANNOT_TELL,
                    why_unknown(action, POWER_SCHEMA), ""};
    if (action.found != Found::READ) return finding;
    if (action.text == "nothing") {
        finding.verdict = Verdict::CLOSED;
        finding.why = "GNOME does nothing on the power button.";
        return finding;
    }
    // Fallback wording that quotes the raw value, so an action without a phrase of its own below
    // still gives a true sentence. Each phrase must fit between "GNOME " and " on the power
    // button".
    std::string does = "acts on it (power-button-action is '" + action.text + "')";
    if (action.text == "suspend") does = "suspends the machine";
    if (action.text == "hibernate") does = "hibernates the machine";
    if (action.text == "interactive") {
        does =
            "shows its dialog to power off, which powers the machine off by itself after 60 "
            "seconds";
    }
    finding.verdict = Verdict::OPEN;
    finding.why =
        "Whenever the toy does not hold the keys (before Allow, after Super+Escape), "
        "GNOME " +
        does + " on the power button. To make it do nothing:";
    finding.command = GNOME_POWER_BUTTON_COMMAND;
    return finding;
}

// Only the exact value 'disabled' closes this way. 'disabled-on-external-mouse' stays OPEN,
// because unplugging the mouse brings the gestures back; it just gets an extra sentence in front.
Finding judge_gnome_touchpad(const SettingValue& send_events) {
    Finding finding{ROUTE_GNOME_TOUCHPAD, Verdict::CANNOT_TELL,
                    why_unknown(send_events, TOUCHPAD_SCHEMA), ""};
    if (send_events.found != Found::READ) return finding;
    if (send_events.text == "disabled") {
        finding.verdict = Verdict::CLOSED;
        finding.why = "The touchpad is switched off.";
        return finding;
    }
    finding.verdict = Verdict::OPEN;
    // The conditional yields a plain char pointer, so it is wrapped in std::string to make the +
    // that follows join text.
    finding.why = std::string(send_events.text == "disabled-on-external-mouse"
                                  ? "The touchpad is switched off only while a mouse is "
                                    "plugged in. "
                                  : "") +
                  "Three- and four-finger gestures on the touchpad go to GNOME, and no program "
                  "can hold them back. Switch the touchpad off while the child plays ('enabled' "
                  "instead of 'disabled' switches it on again):";
    finding.command = GNOME_TOUCHPAD_COMMAND;
    return finding;
}

// Counts the shortcuts that have at least one key set. The verdict needs all
// GNOME_SESSION_SWITCHES values: a single unread one, or a list of another length, ends as
// CANNOT_TELL even if others were seen to be set.
Finding judge_gnome_console_switch(const std::vector<SettingValue>& switch_to_session) {
    Finding finding{ROUTE_CONSOLE_SWITCH, Verdict::CANNOT_TELL, "", ""};
    int set = 0;
    for (const SettingValue& binding : switch_to_session) {
        if (binding.found != Found::READ) {
            finding.why = why_unknown(binding, KEYBINDINGS_SCHEMA);
            return finding;
        }
        for (const std::string& keys : binding.strings) {
            // An empty string in the list binds no key, so [''] counts as unset just as [] does.
            // The break counts a shortcut once however many keys it has: ['', '<Control><Alt>F1']
            // adds 1.
            if (!keys.empty()) {
                ++set;
                break;
            }
        }
    }
    // Must come before the test for `set == 0`: an empty vector also leaves `set` at 0 and would
    // otherwise be reported as CLOSED.
    if (switch_to_session.size() != static_cast<std::size_t>(GNOME_SESSION_SWITCHES)) {
        finding.why = "GNOME's shortcuts for it could not all be read.";
    } else if (set == 0) {
        finding.verdict = Verdict::CLOSED;
        finding.why = "GNOME's shortcuts for it are empty.";
    } else {
        finding.verdict = Verdict::OPEN;
        finding.why = "GNOME switches to a text console on Ctrl+Alt+F1 to F12 (" +
                      std::to_string(set) + " of its " + std::to_string(GNOME_SESSION_SWITCHES) +
                      " shortcuts for it are set). To empty them:";
        finding.command = GNOME_CONSOLE_SWITCH_COMMAND;
    }
    return finding;
}

Finding judge_gnome_shortcuts(const ShortcutsAnswer& answer) {
    // OPEN is the starting verdict here, unlike in the other judges: not installed, not asked yet
    // and denied all keep it. Only a silent store and a granted answer change it.
    Finding finding{ROUTE_SHORTCUTS, Verdict::OPEN, "", ""};
    const char* const START_ONCE = "Start vorta once yourself and choose Allow.";
    // Comes before the look into the store, since without an installed desktop entry a stored
    // answer does not count.
    if (!answer.toy_installed) {
        finding.why = std::string("GNOME keeps its answer only for an installed toy (") +
                      TOY_DESKTOP_ID +
                      ", with vorta on the PATH): without one it asks at every start, in front "
                      "of the child. Install the toy (cmake --install, or the .deb), then " +
                      "start vorta once yourself and choose Allow.";
        return finding;
    }
    if (answer.store == ShortcutsAnswer::Store::NONE) {
        finding.verdict = Verdict::CANNOT_TELL;
        finding.why =
            "GNOME's permission store did not answer, so its answer for the toy is "
            "not known.";
        return finding;
    }
    // The lookup is made whatever the store said, but `entry` is dereferenced only after the test
    // against end() below. An ANSWERED store without the toy's id is treated like NO_ENTRY.
    const auto entry = answer.entries.find(TOY_DESKTOP_ID);
    if (answer.store == ShortcutsAnswer::Store::NO_ENTRY || entry == answer.entries.end()) {
        finding.why = std::string(
                          "GNOME has not asked yet whether the toy may hold them: it "
                          "would ask in front of the child, and Escape or Deny there "
                          "refuses for good. ") +
                      START_ONCE;
    } else if (!entry->second.empty() && entry->second[0] == PERMISSION_GRANTED) {
        finding.verdict = Verdict::CLOSED;
        finding.why =
            "GNOME lets the toy hold them (it was answered Allow). Super+Escape gives "
            "them back to the desktop until the toy's next key.";
    } else {
        // Reached for any first word other than PERMISSION_GRANTED, and for an entry with no words
        // at all.
        finding.why =
            "GNOME was answered Deny, so the toy cannot hold them. Forget that answer "
            "(then start vorta once yourself and choose Allow):";
        finding.command = GNOME_FORGET_ANSWER_COMMAND;
    }
    return finding;
}

// ---- KDE Plasma ----

void apply_kde_config(std::string_view text, KdeConfig& config) {
    // Path of the current group, its parts joined by '/'. It is empty until the first header, and
    // entries met while it is empty are skipped.
    std::string group;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // [AC][HandleButtonEvents], maybe with [$i] and the like after it.
            group.clear();
            // Takes one bracketed part per round: "[AC][HandleButtonEvents][$i]" becomes
            // "AC/HandleButtonEvents", the form judge_kde_power_button looks up. Parts starting
            // with '$' are flags, not names. At a bracket that is not closed the walk stops and
            // keeps the parts before it.
            std::size_t at = 0;
            while (at < line.size() && line[at] == '[') {
                const std::size_t end = line.find(']', at);
                if (end == std::string_view::npos) break;
                const std::string_view part = line.substr(at + 1, end - at - 1);
                if (!part.empty() && part[0] != '$') {
                    if (!group.empty()) group += '/';
                    group += part;
                }
                at = end + 1;
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || group.empty()) continue;
        std::string_view key = trim(line.substr(0, equals));
        // A suffix starting with '$' is a flag and is cut off, so "powerButtonAction[$i]" is
        // stored as "powerButtonAction". Any other suffix, as in "Name[de]", drops the line, or a
        // translation would overwrite the plain entry.
        const std::size_t bracket = key.find('[');
        if (bracket != std::string_view::npos) {
            if (key.substr(bracket + 1, 1) != "$") continue;  // a translation
            key = key.substr(0, bracket);
        }
        // Creates the group on its first entry, so a header with nothing under it leaves no trace
        // in the map. Assignment replaces what an earlier line or file set, and the copies keep
        // the map independent of `text`.
        config[group][std::string(key)] = std::string(trim(line.substr(equals + 1)));
    }
}

namespace {
// `group` is the first part of the profile's path in KdeConfig; `name` is how the finding's
// sentence calls it.
struct PowerDevilProfile {
    const char* group;
    const char* name;
};
constexpr PowerDevilProfile PROFILES[] = {
    {"AC", "on AC power"}, {"Battery", "on battery"}, {"LowBattery", "on low battery"}};

// Named because it is used twice: as a value a profile can hold, and as the action assumed for
// each profile when there are no settings.
constexpr unsigned LOGOUT_SCREEN = 16;

// What a powerButtonAction does when it lets the child out, or an empty
// string when it does not; nullopt for a value PowerDevil does not know.
std::optional<std::string> power_button_escape(unsigned action) {
    switch (action) {
        case 0:    // nothing
        case 64:   // the screen off: the next key brings the toy back
        case 128:  // the screen on or off
            return "";
        case 1:
            return "suspends the machine";
        case 2:
            return "hibernates the machine";
        // Worded exactly as for 1, so that profiles set to 1 and to 4 are joined under one phrase
        // by judge_kde_power_button, which compares the texts.
        case 4:
            return "suspends the machine";
        case 8:
            return "powers the machine off";
        case LOGOUT_SCREEN:
            return "shows the logout screen, which logs out by itself after 30 seconds";
        case 32:
            return "locks the screen";
        default:
            return std::nullopt;
    }
}

// Goes into `why`, since this route has no command and the finding's `command` stays empty.
const char* const KDE_HOW_TO_CLOSE =
    " To close it, in System Settings, Power Management, Energy Saving, set \"When power "
    "button pressed\" to \"Do nothing\" (for each of the profiles: on AC power, on battery, "
    "on low battery).";
}  // namespace

// Works out an action for each profile, groups the escaping ones by what they do, then picks the
// verdict in a fixed order: any known escape gives OPEN, else any unknown action gives
// CANNOT_TELL, else CLOSED.
Finding judge_kde_power_button(const std::optional<KdeConfig>& profiles) {
    Finding finding{ROUTE_KDE_POWER_BUTTON, Verdict::CANNOT_TELL, "", ""};
    if (!profiles) {
        finding.why = "PowerDevil's settings (powermanagementprofilesrc) could not be read.";
        return finding;
    }
    bool any_group = false;
    for (const auto& [group, entries] : *profiles) {
        // Groups whose first part is "migration" are not profiles. A map holding nothing else, or
        // nothing at all, counts as having no settings, and the defaults apply.
        if (group.substr(0, group.find('/')) != "migration") any_group = true;
    }
    // What each escaping action does, with the profiles it does it in.
    std::vector<std::pair<std::string, std::vector<std::string>>> escapes;
    bool unknown = false;
    for (const PowerDevilProfile& profile : PROFILES) {
        unsigned action = LOGOUT_SCREEN;
        if (any_group) {
            // Once any group exists, a profile without a powerButtonAction entry does nothing on
            // the button; the logout screen is the default only where there are no settings.
            action = 0;
            const auto buttons = profiles->find(std::string(profile.group) + "/HandleButtonEvents");
            if (buttons != profiles->end() && buttons->second.count("powerButtonAction") != 0) {
                const std::string& text = buttons->second.at("powerButtonAction");
                // The whole text must be a number: "16x" stops short of the end, and "", "-1" or a
                // value too large for unsigned gives an error. Such a profile is marked unknown,
                // and the others are still judged.
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), action);
                if (error != std::errc() || end != text.data() + text.size()) {
                    unknown = true;
                    continue;
                }
            }
        }
        const std::optional<std::string> escape = power_button_escape(action);
        if (!escape) {
            unknown = true;
        } else if (!escape->empty()) {
            // A linear search keeps the phrases in the order of PROFILES. With AC and Battery at 1
            // and LowBattery at 8, `escapes` gets "suspends the machine" with two profiles, then
            // "powers the machine off" with one.
            auto same = escapes.begin();
            while (same != escapes.end() && same->first != *escape) ++same;
            // insert may move the vector's storage, so `same` must take the iterator it returns.
            if (same == escapes.end()) same = escapes.insert(escapes.end(), {*escape, {}});
            same->second.emplace_back(profile.name);
        }
    }
    if (!escapes.empty()) {
        std::vector<std::string> does;
        does.reserve(escapes.size());
        for (const auto& [what, where] : escapes) {
            does.push_back(what + " (" + join_words(where) + ")");
        }
        finding.verdict = Verdict::OPEN;
        finding.why = std::string(any_group ? "On the power button PowerDevil "
                                            : "PowerDevil has no settings yet and takes its "
                                              "defaults: on the power button it ") +
                      join_words(does) + "." + KDE_HOW_TO_CLOSE;
    } else if (unknown) {
        finding.why = "PowerDevil's settings name a power button action vorta-check does not know.";
    } else {
        finding.verdict = Verdict::CLOSED;
        finding.why = "PowerDevil does nothing on the power button that leaves the toy.";
    }
    return finding;
}
