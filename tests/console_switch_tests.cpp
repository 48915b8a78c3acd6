/*
 * Checks how switching to a text console is judged, from X.Org's configuration on one side and
 * from a compositor's keymap on the other. For X.Org the files are put in order, applied one by
 * one to a shared XorgVtSwitch, and that state is then asked whether switching is forbidden. For
 * Wayland a real keymap is compiled with libxkbcommon and searched as text. Both ways end in a
 * Finding, where an empty optional stands for "could not be read" and must give CANNOT_TELL rather
 * than open or closed.
 */
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "check/console_switch.h"

namespace {
struct XorgCase {
    std::vector<const char*> files;  // in the order X.Org reads them
    // What the state must say once the last file has been applied, not after each one.
    bool forbids;
};

TEST(XorgConf, DontVTSwitchAsXorgReadsIt) {
    const char* const FLAGS_ON =
        "Section \"ServerFlags\"\n Option \"DontVTSwitch\" \"true\"\nEndSection\n";
    const char* const FLAGS_OTHER =
        "Section \"ServerFlags\"\n Option \"BlankTime\" \"0\"\nEndSection\n";
    // Names are compared without regard to case, spaces and underscores. An option with no value
    // counts as true, and a value that is no boolean, such as "maybe", forbids nothing. A "No" in
    // front turns the value round, so NoDontVTSwitch "false" forbids the switch. FLAGS_ON followed
    // by FLAGS_OTHER gives false though the second never names the option, because its section
    // replaces the first one whole. With two ServerLayout sections the "0" in the second has no
    // effect.
    const XorgCase cases[] = {
        {{}, false},
        {{FLAGS_ON}, true},
        // The file the parents' guide writes.
        {{"Section \"ServerFlags\"\n    Option \"DontVTSwitch\" \"true\"\nEndSection\n"}, true},
        {{"section \"server_flags\"\n\toption \"dont vt_switch\" \"on\"\nendsection"}, true},
        {{"Section \"ServerFlags\"\n  Option \"DontVTSwitch\"\nEndSection"}, true},  // bare: true
        {{"Section \"ServerFlags\"\n  Option \"DontVTSwitch\" \"off\"\nEndSection"}, false},
        {{"Section \"ServerFlags\"\n  Option \"DontVTSwitch\" \"maybe\"\nEndSection"}, false},
        {{"Section \"ServerFlags\"\n  Option \"NoDontVTSwitch\" \"false\"\nEndSection"}, true},
        {{"Section \"ServerFlags\"\n  Option \"NoDontVTSwitch\"\nEndSection"}, false},
        // The plain option is looked for first.
        {{"Section \"ServerFlags\"\n Option \"NoDontVTSwitch\"\n Option "
          "\"DontVTSwitch\"\nEndSection"},
         true},
        // Commented out, or in another section or a subsection.
        {{"Section \"ServerFlags\"\n# Option \"DontVTSwitch\" \"true\"\nEndSection\n"}, false},
        {{"Section \"Device\"\n Option \"DontVTSwitch\" \"true\"\nEndSection\n"}, false},
        {{"Section \"ServerFlags\"\n SubSection \"x\"\n Option \"DontVTSwitch\"\n EndSubSection\n"
          "EndSection\n"},
         false},
        // A later option of the same name wins; a later ServerFlags section
        // replaces the earlier, even in another file.
        {{"Section \"ServerFlags\"\n Option \"DontVTSwitch\" \"yes\"\n Option \"DontVTSwitch\" "
          "\"no\"\nEndSection"},
         false},
        {{FLAGS_ON, FLAGS_OTHER}, false},
        {{FLAGS_OTHER, FLAGS_ON}, true},
        {{FLAGS_ON, "Section \"InputClass\"\n Option \"XkbLayout\" \"de\"\nEndSection\n"}, true},
        // The first ServerLayout's options win over the flags'.
        {{FLAGS_ON, "Section \"ServerLayout\"\n Option \"DontVTSwitch\" \"false\"\nEndSection\n"},
         false},
        {{FLAGS_OTHER,
          "Section \"ServerLayout\"\n Option \"DontVTSwitch\"\nEndSection\n"
          "Section \"ServerLayout\"\n Option \"DontVTSwitch\" \"0\"\nEndSection\n"},
         true},
    };
    for (const XorgCase& c : cases) {
        // One state gathers a case's files, so they must be applied in order; a new one per case
        // keeps the options of the last case out.
        XorgVtSwitch state;
        std::string all;
        for (const char* file : c.files) {
            apply_xorg_conf(file, state);
            all += std::string(file) + "|";
        }
        EXPECT_EQ(xorg_forbids_vt_switch(state), c.forbids) << all;
    }
}

TEST(XorgConf, FilesInTheOrderXorgReadsThem) {
    // A name counts only if something stands before ".conf" and nothing after it, so the first
    // folder is passed over as if empty. The second is then used, sorted by name, and the third is
    // never reached.
    const std::vector<FolderListing> folders = {
        {"/etc/X11/xorg.conf.d", {"README", ".conf", "old.conf~"}},  // nothing of X.Org's
        {"/etc/xorg.conf.d", {"90-b.conf", "10-a.conf"}},
        {"/usr/etc/X11/xorg.conf.d", {"00-never.conf"}},  // only the first folder with files
    };
    const FolderListing system = {"/usr/share/X11/xorg.conf.d",
                                  {"40-libinput.conf", "10-quirks.conf"}};
    // The main file leads, then the chosen folder, then the system's folder, which is read in
    // addition to the others. The order decides the verdict, since a later section can replace an
    // earlier one.
    const std::vector<std::string> expected = {
        "/etc/X11/xorg.conf",
        "/etc/xorg.conf.d/10-a.conf",
        "/etc/xorg.conf.d/90-b.conf",
        "/usr/share/X11/xorg.conf.d/10-quirks.conf",
        "/usr/share/X11/xorg.conf.d/40-libinput.conf",
    };
    EXPECT_EQ(xorg_files_in_order("/etc/X11/xorg.conf", folders, system), expected);
    // Without a main file and without any names there is nothing to read, and no path is made up.
    EXPECT_EQ(xorg_files_in_order(std::nullopt, {}, {"/usr/share/X11/xorg.conf.d", {}}),
              std::vector<std::string>{});
}

TEST(XorgConf, Verdicts) {
    XorgVtSwitch forbidden;
    apply_xorg_conf("Section \"ServerFlags\"\nOption \"DontVTSwitch\" \"true\"\nEndSection",
                    forbidden);
    EXPECT_EQ(judge_xorg_console_switch(forbidden).verdict, Verdict::CLOSED);
    // A state to which no file was applied is open, as the switch works unless something forbids
    // it; that differs from having no state at all, below.
    const Finding open = judge_xorg_console_switch(XorgVtSwitch{});
    EXPECT_EQ(open.verdict, Verdict::OPEN);
    EXPECT_EQ(open.command, XORG_NO_VT_SWITCH_COMMAND);
    EXPECT_EQ(judge_xorg_console_switch(std::nullopt).verdict, Verdict::CANNOT_TELL);
}

// A keymap as a compositor hands it over: compiled from rules, model,
// layout and options, as text.
std::string keymap_text(const char* layout, const char* options) {
    // The flag keeps the XKB_DEFAULT_ variables of the environment from filling in names, so the
    // keymap doesn't depend on who runs the test. The rules and layouts still come from the
    // keyboard data installed on the machine.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
    const xkb_rule_names names = {"evdev", "pc105", layout, "", options};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    // The caller asserts that the text is not empty, so a layout that can't be compiled fails
    // there and isn't mistaken for a verdict.
    if (!keymap) return "";
    char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string copy = text;
    // The library hands the string over to its caller, who must free it; the copy has to be made
    // before that.
    free(text);
    return copy;
}

struct KeymapCase {
    const char* layout;
    const char* options;
    bool switches;
};

TEST(Keymap, TheOptionSrvrkeysNoneTakesTheConsoleSwitchAway) {
    // The option must work with another layout, with two layouts and behind another option in the
    // list. The rows with unrelated options show that having options at all is not what takes the
    // switch away.
    const KeymapCase cases[] = {
        {"us", "", true},
        {"us", "srvrkeys:none", false},
        {"de", "srvrkeys:none", false},
        {"us,ru", "grp:alt_shift_toggle,srvrkeys:none", false},
        {"us,ru", "grp:alt_shift_toggle", true},
        {"us", "terminate:ctrl_alt_bksp", true},
        {"fr", "caps:escape", true},
    };
    for (const KeymapCase& c : cases) {
        const std::string text = keymap_text(c.layout, c.options);
        ASSERT_FALSE(text.empty()) << c.layout << " " << c.options;
        EXPECT_EQ(keymap_switches_consoles(text), std::optional<bool>(c.switches))
            << c.layout << " " << c.options;
    }
    // A text that is no keymap gives no answer instead of false, since false would be reported as
    // closed.
    EXPECT_EQ(keymap_switches_consoles("xkb_keymap { nonsense"), std::nullopt);
    EXPECT_EQ(keymap_switches_consoles(""), std::nullopt);
}

TEST(Keymap, VerdictsForKWinAndSway) {
    const SessionKind sway{Desktop::SWAY, ToyPath::NATIVE_WAYLAND, "sway", false, false};
    const SessionKind kwin{Desktop::KWIN, ToyPath::NATIVE_WAYLAND, "KWin", false, true};
    // The second argument is the answer of keymap_switches_consoles: true is open, false closed
    // and nothing can't be told. The session only decides the advice, which is a command line for
    // sway and the name of a keyboard setting for KWin.
    const Finding sway_open = judge_keymap_console_switch(sway, true);
    EXPECT_EQ(sway_open.verdict, Verdict::OPEN);
    EXPECT_EQ(sway_open.command, SWAY_NO_VT_SWITCH_LINE);
    const Finding kwin_open = judge_keymap_console_switch(kwin, true);
    EXPECT_EQ(kwin_open.verdict, Verdict::OPEN);
    EXPECT_NE(kwin_open.why.find("Special keys (Ctrl+Alt+<key>) handled in a server"),
              std::string::npos);
    EXPECT_EQ(judge_keymap_console_switch(kwin, false).verdict, Verdict::CLOSED);
    EXPECT_EQ(judge_keymap_console_switch(sway, std::nullopt).verdict, Verdict::CANNOT_TELL);
    // For an X server that is not a known desktop the verdict stays undecided, with no
    // configuration or keymap passed in.
    const SessionKind xvfb{Desktop::OTHER_X11, ToyPath::X11, "Xvfb", false, false};
    EXPECT_EQ(judge_unknown_console_switch(xvfb).verdict, Verdict::CANNOT_TELL);
}
}  // namespace
