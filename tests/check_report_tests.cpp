/*
 * Checks the text and the exit status of the desktop check against the parents' guide and against
 * made-up looks at a machine. A CheckLook is filled by hand, classify_session names the session,
 * judge_all turns both into findings, and check_exit_status and report_text are fed from those, so
 * nothing is read from the machine running the tests except the guide's own files. The order of
 * the findings matters, because several checks pick one by its index.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "check/check_report.h"
#include "check/text_lines.h"

namespace {
// The parents' guide: what to do before the child plays, and the desktops.
std::string parents_guide() {
    std::stringstream text;
    for (const char* name : {"/before-the-child-plays.md", "/desktops.md"}) {
        std::ifstream file(std::string(VORTA_DOCS) + name);
        // A file that can't be opened fails the test but doesn't stop it, and its path is shown.
        EXPECT_TRUE(file.good()) << VORTA_DOCS << name;
        text << file.rdbuf();
    }
    return text.str();
}

// Every line of `text` within `width` columns.
void expect_fits(const std::string& text, std::size_t width, const char* what) {
    for (std::string_view line : split_lines(text)) {
        // size() counts bytes, so a character outside ASCII takes up more of the width than the
        // one column it fills.
        EXPECT_LE(line.size(), width) << what << ": " << line;
    }
}

TEST(CheckReport, EveryCommandItPrintsIsTheGuidesAndFits) {
    const std::string text = parents_guide();
    for (const char* command : GUIDE_COMMANDS) {
        // A block of its own there, line for line.
        EXPECT_NE(text.find("\n" + std::string(command)), std::string::npos) << command;
        // Two columns less, because the report indents its commands by two spaces.
        expect_fits(command, REPORT_COLUMNS - 2, command);
    }
}

TEST(CheckReport, WrapsBetweenWords) {
    // The second argument leads the first line and the third the lines after it, and both count
    // towards the width: "> one two" is exactly 9 columns and still fits. A word longer than the
    // width is left unbroken on a line of its own, and an empty text still gives one line with its
    // lead.
    EXPECT_EQ(wrap_text("one two three", "", "", 80), "one two three\n");
    EXPECT_EQ(wrap_text("one two three", "> ", "  ", 9), "> one two\n  three\n");
    EXPECT_EQ(wrap_text("a verylongword b", "", "", 5), "a\nverylongword\nb\n");
    EXPECT_EQ(wrap_text("", "x ", "", 80), "x \n");
}

// The text's words, each line's indent and break a single space.
std::string words(const std::string& text) {
    // Lets a sentence be looked for without knowing where the report wrapped it. Each word is
    // followed by a space, the last one included.
    std::string all;
    for (const std::string& word : split_list(text, ' ')) {
        for (const std::string& part : split_list(word, '\n')) all += part + " ";
    }
    return all;
}

CheckLook gnome_defaults() {
    CheckLook look;
    look.sysrq = {Found::READ, "438\n"};
    look.cmdline = {Found::READ, "quiet"};
    look.logind_configured = LogindKeys{};
    look.session.wayland_display = "wayland-0";
    look.session.wayland = {true, "gnome-shell", true, true, true, ""};
    look.sound = {true, true};
    look.gnome_power_button = {Found::READ, "suspend", {}};
    look.gnome_touchpad = {Found::READ, "enabled", {}};
    // Each of the switch settings holds one key, so none of them is closed; an empty list is what
    // closes them further down.
    look.gnome_session_switches.assign(GNOME_SESSION_SWITCHES,
                                       SettingValue{Found::READ, "", {"<Primary><Alt>F1"}});
    look.gnome_shortcuts = {true, ShortcutsAnswer::Store::NO_ENTRY, {}};
    return look;
}

std::vector<std::string> routes(const std::vector<Finding>& findings) {
    std::vector<std::string> names;
    for (const Finding& finding : findings) names.push_back(finding.route);
    return names;
}

TEST(CheckReport, TheWaysOutOfEachDesktopAndTheExitStatus) {
    CheckLook gnome = gnome_defaults();
    // Used again after the settings change, since the session itself stays the same.
    const SessionKind gnome_kind = classify_session(gnome.session);
    std::vector<Finding> findings = judge_all(gnome, gnome_kind);
    EXPECT_EQ(routes(findings),
              (std::vector<std::string>{ROUTE_SYSRQ, ROUTE_CONSOLE_SWITCH, ROUTE_LOGIND_KEYS,
                                        ROUTE_SHORTCUTS, ROUTE_GNOME_POWER_BUTTON,
                                        ROUTE_GNOME_TOUCHPAD}));
    for (const Finding& finding : findings)
        EXPECT_EQ(finding.verdict, Verdict::OPEN) << finding.route;
    // Index 3 is ROUTE_SHORTCUTS in the list above; no entry in the store means that the question
    // was never put.
    EXPECT_NE(findings[3].why.find("has not asked yet"), std::string::npos);
    EXPECT_EQ(check_exit_status(gnome_kind, findings), EXIT_SOME_OPEN);

    // Everything the guide says done, and the question answered.
    gnome.sysrq = {Found::READ, "0\n"};
    gnome.logind_configured = LogindKeys{"ignore", "ignore", "ignore"};
    gnome.gnome_power_button.text = "nothing";
    gnome.gnome_touchpad.text = "disabled";
    gnome.gnome_session_switches.assign(GNOME_SESSION_SWITCHES, SettingValue{Found::READ, "", {}});
    gnome.gnome_shortcuts = {
        true, ShortcutsAnswer::Store::ANSWERED, {{"vorta.desktop", {"GRANTED"}}}};
    findings = judge_all(gnome, gnome_kind);
    for (const Finding& finding : findings)
        EXPECT_EQ(finding.verdict, Verdict::CLOSED) << finding.route;
    EXPECT_EQ(check_exit_status(gnome_kind, findings), EXIT_ALL_CLOSED);
    // What cannot be told does not open anything.
    gnome.gnome_touchpad = {Found::MISSING, "", {}};
    findings = judge_all(gnome, gnome_kind);
    EXPECT_EQ(findings.back().verdict, Verdict::CANNOT_TELL);
    EXPECT_EQ(check_exit_status(gnome_kind, findings), EXIT_ALL_CLOSED);
    EXPECT_NE(words(report_text(gnome, gnome_kind, findings))
                  .find("is closed; it could not tell about 1 of the 6 ways out."),
              std::string::npos);

    CheckLook kde;
    kde.session.wayland_display = "wayland-0";
    kde.session.wayland = {true, "kwin_wayland", true, true, false, ""};
    kde.kde_power_profiles = KdeConfig{};
    const SessionKind kde_kind = classify_session(kde.session);
    EXPECT_EQ(routes(judge_all(kde, kde_kind)).back(), ROUTE_KDE_POWER_BUTTON);
    // Index 1 is the console switch, as in the list for GNOME.
    EXPECT_EQ(judge_all(kde, kde_kind)[1].verdict, Verdict::CANNOT_TELL);  // no keymap came

    // No desktop: the machine's own keys only, and exit status 2 whatever they say.
    CheckLook none;
    none.sysrq = {Found::READ, "0"};
    none.logind_configured = LogindKeys{"ignore", "ignore", "ignore"};
    const SessionKind none_kind = classify_session(none.session);
    findings = judge_all(none, none_kind);
    EXPECT_EQ(routes(findings), (std::vector<std::string>{ROUTE_SYSRQ, ROUTE_LOGIND_KEYS}));
    // Both routes are closed here, yet the status must not be the one for all closed, as no
    // desktop was there to look at.
    EXPECT_EQ(check_exit_status(none_kind, findings), EXIT_COULD_NOT_LOOK);
}

TEST(CheckReport, ReadsAsVerdictsWithTheCommandsUnderTheOpenOnesWithin80Columns) {
    const CheckLook look = gnome_defaults();
    const SessionKind kind = classify_session(look.session);
    const std::vector<Finding> findings = judge_all(look, kind);
    const std::string text = report_text(look, kind, findings);
    expect_fits(text, REPORT_COLUMNS, "report");
    // Commands and headings are searched in the raw text with their line breaks, as a command must
    // stay on one line to be copied; only the sentence further down goes through words().
    EXPECT_NE(text.find("\nOPEN         Touchpad gestures (GNOME)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  gsettings set org.gnome.desktop.peripherals.touchpad send-events "
                        "'disabled'\n"),
              std::string::npos)
        << text;
    // With its indent of four this line is exactly 80 columns long, so a deeper indent would break
    // the limit.
    EXPECT_NE(text.find("\n    gsettings set org.gnome.mutter.wayland.keybindings "
                        "switch-to-session-$n '[]'\n"),
              std::string::npos);
    EXPECT_NE(words(text).find("6 of the 6 ways out are open."), std::string::npos);
    expect_fits(check_help_text(), REPORT_COLUMNS, "help");
}
}  // namespace
