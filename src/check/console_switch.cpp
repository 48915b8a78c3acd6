/*
 * Judges whether Ctrl+Alt+F1 to F12 can leave the session for a text console, from X.Org's
 * configuration or from the compositor's keymap. For X.Org, xorg_files_in_order lists the files,
 * apply_xorg_conf adds one file's text at a time to a shared XorgVtSwitch, and
 * xorg_forbids_vt_switch draws the conclusion, so the order of the texts matters. For a
 * compositor, keymap_switches_consoles compiles the keymap with libxkbcommon and searches it. What
 * could not be read travels as nullopt and ends as CANNOT_TELL, not as closed.
 */
#include "check/console_switch.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cctype>

#include "check/text_lines.h"

namespace {
// ---- X.Org's configuration ----

struct Token {
    std::string text;
    // Tells keywords from names and values: apply_xorg_conf takes keywords only from bare words,
    // and names and values only from quoted ones.
    bool quoted;
};

// X.Org's words: quoted strings, bare words, and comments from # to the end
// of the line.
std::vector<Token> xorg_tokens(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (c == '#') {
            // Stops on the line break itself, which the next round skips as space.
            at = text.find('\n', at);
            if (at == std::string_view::npos) break;
        } else if (c == '"') {
            // A string whose closing quote is missing ends with its line, so the mistake does not
            // swallow the rest of the file.
            std::size_t end = text.find_first_of("\"\n", at + 1);
            if (end == std::string_view::npos) end = text.size();
            tokens.push_back({std::string(text.substr(at + 1, end - at - 1)), true});
            // Steps over the closing quote or line break. For a string cut off by the end of the
            // text this is one past the size, which the loop's condition still stops.
            at = end + 1;
        } else {
            std::size_t end = at;
            // A quote or # also ends a bare word, so Option"x" gives two tokens. The first
            // character is none of these, so each round moves on by at least one.
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   text[end] != '#' && text[end] != '"') {
                ++end;
            }
            tokens.push_back({std::string(text.substr(at, end - at)), false});
            at = end;
        }
    }
    return tokens;
}

// X.Org compares names without case, spaces and underscores.
std::string xorg_name(std::string_view name) {
    std::string normal;
    for (char c : name) {
        if (c == '_' || c == ' ' || c == '\t') continue;
        normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return normal;
}

// Kept in normal form, so that they can be compared directly with names that went through
// xorg_name.
const std::string DONT_VT_SWITCH = xorg_name("DontVTSwitch");
const std::string NO_DONT_VT_SWITCH = xorg_name("NoDontVTSwitch");

// X.Org's booleans; nullopt for a value it refuses.
std::optional<bool> xorg_bool(const std::string& value) {
    const std::string v = xorg_name(value);
    // An empty value means true: an option given by its name alone is switched on.
    if (v.empty() || v == "1" || v == "on" || v == "true" || v == "yes") return true;
    if (v == "0" || v == "off" || v == "false" || v == "no") return false;
    return std::nullopt;
}

// A later ServerFlags section replaces the earlier one whole, even options it does not mention,
// while only the first ServerLayout counts. Since `state` lives on between calls, this holds
// across files too.
void close_section(const std::string& section, const XorgOptions& options, XorgVtSwitch& state) {
    if (section == "serverflags") state.server_flags = options;
    if (section == "serverlayout" && !state.layout_seen) {
        state.layout = options;
        state.layout_seen = true;
    }
}
}  // namespace

// Walks the tokens with the open section as its state. Options are gathered apart and reach
// `state` only at EndSection, so a section cut off by the end of the text changes nothing.
void apply_xorg_conf(std::string_view text, XorgVtSwitch& state) {
    const std::vector<Token> tokens = xorg_tokens(text);
    std::string section;  // empty outside a section
    int subsection_depth = 0;
    XorgOptions options;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A quoted token becomes an empty word, which matches no keyword.
        const std::string word = tokens[i].quoted ? "" : xorg_name(tokens[i].text);
        const bool named = i + 1 < tokens.size() && tokens[i + 1].quoted;
        if (section.empty()) {
            if (word == "section" && named) {
                // The ++i takes the name token as well, so the loop does not meet it again.
                section = xorg_name(tokens[++i].text);
                subsection_depth = 0;
                options = XorgOptions{};
            }
        } else if (word == "subsection") {
            ++subsection_depth;
        } else if (word == "endsubsection") {
            // Held at zero, because a stray EndSubSection would otherwise make the depth negative
            // and the section's later options would be passed over.
            subsection_depth = std::max(0, subsection_depth - 1);
        } else if (word == "endsection") {
            close_section(section, options, state);
            section.clear();
        } else if (word == "option" && named && subsection_depth == 0) {
            // Only options directly in the section get here; those in a subsection belong to that
            // subsection.
            const std::string name = xorg_name(tokens[++i].text);
            std::string value;
            // The value may be left out and then stays empty, which xorg_bool reads as true. When
            // an option is repeated within a section, the last one holds.
            if (i + 1 < tokens.size() && tokens[i + 1].quoted) value = tokens[++i].text;
            if (name == DONT_VT_SWITCH) options.plain = value;
            if (name == NO_DONT_VT_SWITCH) options.negated = value;
        }
    }
}

bool xorg_forbids_vt_switch(const XorgVtSwitch& state) {
    // The layout's options are laid over the flags' before X.Org looks, and
    // it looks for the plain option before the negated one.
    const std::optional<std::string>& plain =
        state.layout.plain ? state.layout.plain : state.server_flags.plain;
    const std::optional<std::string>& negated =
        state.layout.negated ? state.layout.negated : state.server_flags.negated;
    // A plain option settles it alone: with DontVTSwitch "off", a NoDontVTSwitch beside it is not
    // looked at. A value X.Org refuses counts as not forbidding.
    if (plain) return xorg_bool(*plain).value_or(false);
    // Turned round: NoDontVTSwitch "off" forbids the switch, "on" allows it. The fallback is true
    // here so that a refused value again ends as not forbidding.
    if (negated) return !xorg_bool(*negated).value_or(true);
    return false;
}

std::vector<std::string> xorg_files_in_order(const std::optional<std::string>& main_file,
                                             const std::vector<FolderListing>& folders,
                                             const FolderListing& system_folder) {
    std::vector<std::string> files;
    if (main_file) files.push_back(*main_file);
    const auto add_folder = [&files](const FolderListing& listing) {
        std::vector<std::string> names;
        for (const std::string& name : listing.names) {
            // ".conf" is five characters long, so a name needs at least one more before it; hidden
            // files are left out.
            if (name.size() > 5 && name[0] != '.' && ends_with(name, ".conf"))
                names.push_back(name);
        }
        // Sorted by character, not by number: "10-a.conf" comes before "9-b.conf".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) files.push_back(listing.folder + "/" + name);
        return !names.empty();
    };
    // Only the first folder with a usable file counts. A folder without one is passed over, so the
    // next gets its turn.
    for (const FolderListing& listing : folders) {
        if (add_folder(listing)) break;
    }
    // Added whichever folder was used above, and after it, so its ServerFlags replace earlier
    // ones.
    add_folder(system_folder);
    return files;
}

Finding judge_xorg_console_switch(const std::optional<XorgVtSwitch>& state) {
    Finding finding{ROUTE_CONSOLE_SWITCH, Verdict::CANNOT_TELL, "", ""};
    if (!state) {
        finding.why = "The X server's configuration (xorg.conf, xorg.conf.d) could not be read.";
    } else if (xorg_forbids_vt_switch(*state)) {
        finding.verdict = Verdict::CLOSED;
        finding.why = "The X server's configuration forbids it (DontVTSwitch).";
    } else {
        finding.verdict = Verdict::OPEN;
        finding.why =
            "The X server switches to a text console on Ctrl+Alt+F1 to F12. To forbid "
            "it, then start the machine again:";
        finding.command = XORG_NO_VT_SWITCH_COMMAND;
    }
    return finding;
}

// ---- Keymaps ----

std::optional<bool> keymap_switches_consoles(const std::string& keymap_text) {
    // With no include paths the text has to be complete in itself: an include statement in it
    // fails to compile and the answer is nullopt.
    xkb_context* context = xkb_context_new(static_cast<xkb_context_flags>(
        XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context == nullptr) return std::nullopt;
    // A keymap that does not compile is said so in the report, not on the terminal.
    xkb_context_set_log_fn(context, [](xkb_context*, xkb_log_level, const char*, va_list) {});
    xkb_keymap* keymap = xkb_keymap_new_from_string(
        context, keymap_text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::optional<bool> switches;
    if (keymap != nullptr) {
        // Set only once a keymap has compiled, which keeps "no such key" (false) apart from "could
        // not be read" (nullopt).
        switches = false;
        const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
        // Goes through every layout and level of each key, not just the active ones, because the
        // switch keysyms usually sit on a higher level of the function keys, reached with
        // Ctrl+Alt.
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
            for (xkb_layout_index_t layout = 0;
                 layout < xkb_keymap_num_layouts_for_key(keymap, key); ++layout) {
                for (xkb_level_index_t level = 0;
                     level < xkb_keymap_num_levels_for_key(keymap, key, layout); ++level) {
                    // Will point into the keymap's own memory: not to be freed, and valid only
                    // until the keymap is released.
                    const xkb_keysym_t* syms = nullptr;
                    const int count =
                        xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
                    for (int i = 0; i < count; ++i) {
                        // The twelve keysyms are consecutive numbers, so one range test covers
                        // them all.
                        if (syms[i] >= XKB_KEY_XF86Switch_VT_1 &&
                            syms[i] <= XKB_KEY_XF86Switch_VT_12) {
                            switches = true;
                        }
                    }
                }
            }
        }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return switches;
}

// Meant for KWin and sway, as judge_console_switch calls it: a desktop other than sway whose
// keymap switches consoles gets KWin's instructions.
Finding judge_keymap_console_switch(const SessionKind& kind,
                                    const std::optional<bool>& keymap_switches) {
    Finding finding{ROUTE_CONSOLE_SWITCH, Verdict::CANNOT_TELL, "", ""};
    if (!keymap_switches) {
        finding.why = kind.name + " sent no keymap that could be read.";
    } else if (!*keymap_switches) {
        finding.verdict = Verdict::CLOSED;
        finding.why = "No key of " + kind.name +
                      "'s keymap switches consoles (the keyboard option srvrkeys:none).";
    } else if (kind.desktop == Desktop::SWAY) {
        finding.verdict = Verdict::OPEN;
        finding.why =
            "sway switches to a text console on Ctrl+Alt+F1 to F12. To close it, add "
            "this line to sway's config file (~/.config/sway/config):";
        finding.command = SWAY_NO_VT_SWITCH_LINE;
    } else {
        finding.verdict = Verdict::OPEN;
        // These are steps in a settings window, so `command` stays empty and the report prints no
        // command block.
        finding.why =
            "KWin switches to a text console on Ctrl+Alt+F1 to F12. To close it, in System "
            "Settings, Input Devices, Keyboard, Advanced, tick \"Configure keyboard options\", "
            "then under \"Compatibility options\" tick \"Special keys (Ctrl+Alt+<key>) handled "
            "in a server\".";
    }
    return finding;
}

// The verdict stays CANNOT_TELL in each case; only the reason differs.
Finding judge_unknown_console_switch(const SessionKind& kind) {
    Finding finding{ROUTE_CONSOLE_SWITCH, Verdict::CANNOT_TELL, "", ""};
    switch (kind.desktop) {
        case Desktop::OTHER_X11:
            finding.why = "The X server (" + kind.name +
                          ") has no console of its own: what Ctrl+Alt+F1 does depends on the "
                          "desktop that has the machine's keyboard. Run vorta-check there.";
            break;
        default:
            finding.why = "vorta-check does not know how " + kind.name +
                          " switches consoles: see its own documentation.";
            break;
    }
    return finding;
}
