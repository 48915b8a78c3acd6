/*
 * Turns what was read from the machine into findings, an exit status and printed text, reading
 * nothing itself. The predicates at the top tell which settings a session needs, and judge_all
 * goes by three of them when it picks its judges. Its findings then go to check_exit_status and
 * report_text; the latter works out the status again, so the closing line agrees with it.
 * wrap_text lays out both the report and the help.
 */
#include "check/check_report.h"

#include "check/text_lines.h"

bool reads_gnome_settings(const SessionKind& kind) {
    return kind.gnome;
}

// Names the same desktops that judge_console_switch sends to judge_gnome_console_switch. The two
// must change together, or that judge is handed an empty list.
bool reads_gnome_switches(const SessionKind& kind) {
    return kind.desktop == Desktop::GNOME_SHELL || kind.desktop == Desktop::MUTTER;
}

bool asks_gnome_permission_store(const SessionKind& kind) {
    return kind.desktop == Desktop::GNOME_SHELL && kind.toy == ToyPath::NATIVE_WAYLAND;
}

bool reads_kde_settings(const SessionKind& kind) {
    return kind.kde;
}

// Goes with the XORG case of judge_console_switch, where a configuration that was not read arrives
// as nullopt and is judged as cannot tell.
bool reads_xorg_configuration(const SessionKind& kind) {
    return kind.desktop == Desktop::XORG;
}

namespace {
Finding judge_console_switch(const CheckLook& look, const SessionKind& kind) {
    switch (kind.desktop) {
        case Desktop::GNOME_SHELL:
        case Desktop::MUTTER:
            return judge_gnome_console_switch(look.gnome_session_switches);
        case Desktop::KWIN:
        case Desktop::SWAY:
            // Without a keyboard there is no keymap to compile; nullopt leads to the same cannot
            // tell as a keymap that does not compile.
            return judge_keymap_console_switch(
                kind, look.session.wayland.keyboard
                          ? keymap_switches_consoles(look.session.wayland.keymap)
                          : std::nullopt);
        case Desktop::XORG:
            return judge_xorg_console_switch(look.xorg);
        default:
            return judge_unknown_console_switch(kind);
    }
}
}  // namespace

// The findings' order is the report's order. With no desktop there are two, SysRq and logind's
// keys; a GNOME session that is not also KDE gets six.
std::vector<Finding> judge_all(const CheckLook& look, const SessionKind& kind) {
    std::vector<Finding> findings;
    findings.push_back(judge_sysrq(look.sysrq, look.cmdline));
    if (kind.desktop != Desktop::NONE) findings.push_back(judge_console_switch(look, kind));
    findings.push_back(judge_logind_keys(look.logind_configured, look.logind_running));
    if (kind.desktop == Desktop::NONE) return findings;  // the machine's own keys only
    // The store's answer is used only if the session also has a seat and shortcuts_inhibit;
    // otherwise judge_shortcuts decides from the session. Either way there is one finding about
    // shortcuts.
    const bool asked = asks_gnome_permission_store(kind) && look.session.wayland.seat &&
                       look.session.wayland.shortcuts_inhibit;
    findings.push_back(asked ? judge_gnome_shortcuts(look.gnome_shortcuts)
                             : judge_shortcuts(kind, look.session));
    if (reads_gnome_settings(kind)) {
        findings.push_back(judge_gnome_power_button(look.gnome_power_button));
        findings.push_back(judge_gnome_touchpad(look.gnome_touchpad));
    }
    if (reads_kde_settings(kind))
        findings.push_back(judge_kde_power_button(look.kde_power_profiles));
    return findings;
}

// A missing desktop outranks the findings: even with SysRq open the status is then 2. CANNOT_TELL
// does not count as open, so closed and unknown findings together give 0.
int check_exit_status(const SessionKind& kind, const std::vector<Finding>& findings) {
    if (kind.desktop == Desktop::NONE) return EXIT_COULD_NOT_LOOK;
    for (const Finding& finding : findings) {
        if (finding.verdict == Verdict::OPEN) return EXIT_SOME_OPEN;
    }
    return EXIT_ALL_CLOSED;
}

// Breaks lines greedily. With an empty `first`, an indent of two spaces and width 7, "aaa bbb cc"
// puts "aaa bbb" (exactly 7) on one line and "  cc" on the next. The result ends in a line break,
// even for an empty text.
std::string wrap_text(const std::string& text, const std::string& first, const std::string& indent,
                      std::size_t width) {
    std::string out;
    std::string line = first;
    // Tells a line holding only its prefix from one with words. The first word follows the prefix
    // without a space and never causes a break, so an overlong word leaves no bare prefix line
    // before it.
    bool line_has_words = false;
    for (const std::string& word : split_list(text, ' ')) {
        if (line_has_words && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
            line_has_words = false;
        }
        if (line_has_words) line += ' ';
        line += word;
        line_has_words = true;
    }
    return out + line + "\n";
}

namespace {
// The verdict's column, as wide as its longest word and two spaces.
const std::string VERDICT_INDENT(13, ' ');

std::string verdict_word(Verdict verdict) {
    switch (verdict) {
        case Verdict::CLOSED:
            return "closed";
        case Verdict::OPEN:
            return "OPEN";
        case Verdict::CANNOT_TELL:
            return "cannot tell";
    }
    return "";
}

// Fills up to 13 columns: "cannot tell" has 11 letters and gets two spaces, "closed" gets seven. A
// word longer than 13 would be cut.
std::string padded(std::string word) {
    word.resize(VERDICT_INDENT.size(), ' ');
    return word;
}

// A command block: set off by empty lines, each line indented by two.
std::string command_block(const std::string& command) {
    std::string block = "\n";
    // Commands are not wrapped, since a break could change what they do; to keep within
    // REPORT_COLUMNS a line may have at most 78 characters. The empty line after the block comes
    // from report_text.
    for (std::string_view line : split_lines(command)) block += "  " + std::string(line) + "\n";
    return block;
}

std::string closing_line(int status, const std::vector<Finding>& findings) {
    int open = 0;
    int unknown = 0;
    for (const Finding& finding : findings) {
        if (finding.verdict == Verdict::OPEN) ++open;
        if (finding.verdict == Verdict::CANNOT_TELL) ++unknown;
    }
    const std::string of = " of the " + std::to_string(findings.size()) + " ways out";
    if (status == EXIT_COULD_NOT_LOOK) {
        return "No desktop answered, so its own ways out were not looked at. Run vorta-check "
               "in a terminal of the desktop where the child will play.";
    }
    // Open ways outrank unknown ones: with one open and two unknown among six, the line says "1 of
    // the 6 ways out is open" and leaves the unknown ones out.
    if (open > 0) {
        return std::to_string(open) + of +
               (open == 1 ? " is open. Close it" : " are open. Close them") +
               " as shown above, then run vorta-check again.";
    }
    if (unknown > 0) {
        return "Every way out vorta-check could see is closed; it could not tell about " +
               std::to_string(unknown) + of + ".";
    }
    return "Every way out vorta-check could see is closed.";
}
}  // namespace

std::string report_text(const CheckLook& look, const SessionKind& kind,
                        const std::vector<Finding>& findings) {
    const std::string hanging(2, ' ');
    std::string text = "vorta-check: what a child's key could still do on this machine.\n\n";
    text += wrap_text(describe_session(kind, look.session), "", hanging, REPORT_COLUMNS);
    text += wrap_text(describe_sound(look.sound), "", hanging, REPORT_COLUMNS);
    for (const Finding& finding : findings) {
        text += "\n";
        // The padded verdict and the indent are equally wide, so the route and the reason below it
        // line up.
        text += wrap_text(finding.route, padded(verdict_word(finding.verdict)), VERDICT_INDENT,
                          REPORT_COLUMNS);
        text += wrap_text(finding.why, VERDICT_INDENT, VERDICT_INDENT, REPORT_COLUMNS);
        if (!finding.command.empty()) text += command_block(finding.command);
    }
    text += "\n" + wrap_text(closing_line(check_exit_status(kind, findings), findings), "", "",
                             REPORT_COLUMNS);
    return text;
}

std::string check_help_text() {
    std::string text = "Usage: vorta-check\n";
    for (const char* paragraph : CHECK_DESCRIPTION) {
        text += "\n" + wrap_text(paragraph, "", "", REPORT_COLUMNS);
    }
    text += "\nExit status:\n";
    for (const ExitStatusMeaning& exit : CHECK_EXIT_STATUSES) {
        // Both prefixes are five columns wide for a one-digit status; a two-digit one would push
        // its first line out of step.
        text += wrap_text(exit.meaning, "  " + std::to_string(exit.status) + "  ", "     ",
                          REPORT_COLUMNS);
    }
    return text;
}
