/*
 * Builds made-up session looks and checks what the session code concludes from them, so no
 * compositor, X server or sound server has to run. Small builders fill in a SessionLook as if a
 * probe had answered. The tests pass it to classify_session, whose SessionKind then goes, together
 * with the same look, to judge_shortcuts or describe_session. The kind and the look must therefore
 * belong together in each call. Tables of cases carry a label that is printed when an expectation
 * fails.
 */
#include <gtest/gtest.h>

#include "check/session_kind.h"

namespace {
// An empty compositor name stands for a display that answered without its process being
// identified; classification then falls back on current_desktop, as the "ubuntu:GNOME" case shows.
SessionLook wayland(const char* compositor, bool inhibit = true) {
    SessionLook look;
    look.wayland_display = "wayland-0";
    look.wayland.answered = true;
    look.wayland.compositor = compositor;
    look.wayland.seat = true;
    look.wayland.shortcuts_inhibit = inhibit;
    return look;
}

// The parent matters for Xwayland, where it names the compositor behind the server: "Xwayland"
// with parent "sway" classifies as SWAY, not as a plain X11 desktop.
SessionLook x11(const char* server, const char* parent = "") {
    SessionLook look;
    look.x11_display = ":0";
    look.x11.answered = true;
    look.x11.server = server;
    look.x11.server_parent = parent;
    return look;
}

// Takes the look by value, so the caller's stays as it was. Both fields are overwritten: leaving
// out videodriver clears one set earlier.
SessionLook with(SessionLook look, const char* current_desktop, const char* videodriver = "") {
    look.current_desktop = current_desktop;
    look.sdl_videodriver = videodriver;
    return look;
}

// Both displays answer here, so only sdl_videodriver decides the toy's path: native by default,
// Xwayland when it is "x11".
SessionLook wayland_with_xwayland(const char* compositor) {
    SessionLook look = wayland(compositor);
    look.x11_display = ":1";
    look.x11.answered = true;
    look.x11.server = "Xwayland";
    return look;
}

// The gnome and kde flags are expected separately from desktop because they can differ from it:
// GNOME on Xorg is XORG with gnome true, while mutter alone has gnome false.
struct KindCase {
    const char* what;
    SessionLook look;
    Desktop desktop;
    ToyPath toy;
    const char* name;
    bool gnome;
    bool kde;
};

TEST(SessionKind, TheDesktopAndHowTheToyWouldShowThere) {
    SessionLook wayland_gone = x11("Xwayland", "sway");
    wayland_gone.wayland_display = "wayland-1";  // set, but nobody answers there
    const KindCase cases[] = {
        {"GNOME Shell", wayland("gnome-shell"), Desktop::GNOME_SHELL, ToyPath::NATIVE_WAYLAND,
         "GNOME Shell", true, false},
        {"mutter alone", wayland("mutter"), Desktop::MUTTER, ToyPath::NATIVE_WAYLAND, "mutter",
         false, false},
        {"KWin through its wrapper's socket", wayland("kwin_wayland_wr"), Desktop::KWIN,
         ToyPath::NATIVE_WAYLAND, "KWin", false, true},
        {"sway", wayland("sway"), Desktop::SWAY, ToyPath::NATIVE_WAYLAND, "sway", false, false},
        {"no process name: the environment's desktop", with(wayland(""), "sway"), Desktop::SWAY,
         ToyPath::NATIVE_WAYLAND, "sway", false, false},
        {"Ubuntu's GNOME", with(wayland(""), "ubuntu:GNOME"), Desktop::GNOME_SHELL,
         ToyPath::NATIVE_WAYLAND, "GNOME Shell", true, false},
        {"another compositor", wayland("labwc"), Desktop::OTHER_WAYLAND, ToyPath::NATIVE_WAYLAND,
         "labwc", false, false},
        {"asked for x11 on sway", with(wayland_with_xwayland("sway"), "", "x11"), Desktop::SWAY,
         ToyPath::XWAYLAND, "sway", false, false},
        {"Xwayland alone, started by GNOME Shell", x11("Xwayland", "gnome-shell"),
         Desktop::GNOME_SHELL, ToyPath::XWAYLAND, "GNOME Shell", true, false},
        {"WAYLAND_DISPLAY set, nobody there", wayland_gone, Desktop::SWAY, ToyPath::XWAYLAND,
         "sway", false, false},
        {"GNOME on Xorg", with(x11("Xorg"), "GNOME"), Desktop::XORG, ToyPath::X11, "Xorg", true,
         false},
        {"Plasma on Xorg", with(x11("Xorg"), "KDE"), Desktop::XORG, ToyPath::X11, "Xorg", false,
         true},
        {"openbox on Xvfb", x11("Xvfb"), Desktop::OTHER_X11, ToyPath::X11, "Xvfb", false, false},
        {"an X server on another machine", with(x11(""), "GNOME"), Desktop::OTHER_X11, ToyPath::X11,
         "an X server", true, false},
        {"nothing", SessionLook{}, Desktop::NONE, ToyPath::NONE, "", false, false},
    };
    for (const KindCase& c : cases) {
        const SessionKind kind = classify_session(c.look);
        EXPECT_EQ(kind.desktop, c.desktop) << c.what;
        EXPECT_EQ(kind.toy, c.toy) << c.what;
        EXPECT_EQ(kind.name, c.name) << c.what;
        EXPECT_EQ(kind.gnome, c.gnome) << c.what;
        EXPECT_EQ(kind.kde, c.kde) << c.what;
    }
}

TEST(SessionKind, TheXServerIsLookedAtOnlyWhereTheToyWouldUseIt) {
    // The X11 findings are wiped but DISPLAY stays ":1", the state in which the question is asked:
    // before anyone has looked at the X server.
    SessionLook native = wayland_with_xwayland("sway");
    native.x11 = X11Look{};
    EXPECT_FALSE(needs_x11_look(native));
    EXPECT_TRUE(needs_x11_look(with(native, "", "x11")));
    SessionLook wayland_gone = native;
    // WAYLAND_DISPLAY is still set, but without an answer from it the toy would fall back to X11,
    // so the X server has to be looked at.
    wayland_gone.wayland = WaylandLook{};
    EXPECT_TRUE(needs_x11_look(wayland_gone));
    SessionLook x11_only;
    x11_only.x11_display = ":0";
    EXPECT_TRUE(needs_x11_look(x11_only));
    EXPECT_FALSE(needs_x11_look(wayland("sway")));  // no DISPLAY at all
}

// The field said is a fragment to be found within the finding's reason, not the whole text.
struct ShortcutsCase {
    const char* what;
    SessionLook look;
    Verdict expected;
    const char* said;
};

TEST(SessionKind, WhetherTheToyHoldsTheDesktopsShortcuts) {
    // Inhibiting is off here as in the weston case, yet the verdict is CANNOT_TELL instead of
    // OPEN: a missing seat outweighs missing shortcut inhibition.
    SessionLook no_seat = wayland("weston", false);
    no_seat.wayland.seat = false;
    // Gives the same OPEN verdict as sway with "x11" asked for, but different advice: here
    // WAYLAND_DISPLAY is unset, so dropping SDL_VIDEODRIVER would not help.
    SessionLook xwayland_only = x11("Xwayland", "sway");
    const ShortcutsCase cases[] = {
        {"X11", x11("Xorg"), Verdict::CLOSED, "X11 grab"},
        {"sway natively", wayland("sway"), Verdict::CLOSED, "--inhibited"},
        {"KWin natively", wayland("kwin_wayland"), Verdict::CLOSED, "KWin lets a program hold"},
        {"weston", wayland("weston", false), Verdict::OPEN, "no setting closes this"},
        {"no seat", no_seat, Verdict::CANNOT_TELL, "no keyboard"},
        {"KWin through Xwayland", with(wayland_with_xwayland("kwin_wayland"), "", "x11"),
         Verdict::CLOSED, "honours"},
        {"sway through Xwayland, asked for", with(wayland_with_xwayland("sway"), "", "x11"),
         Verdict::OPEN, "without SDL_VIDEODRIVER"},
        {"sway through Xwayland, no WAYLAND_DISPLAY", xwayland_only, Verdict::OPEN,
         "where WAYLAND_DISPLAY is set"},
        {"nothing", SessionLook{}, Verdict::CANNOT_TELL, "could not show"},
    };
    for (const ShortcutsCase& c : cases) {
        const Finding finding = judge_shortcuts(classify_session(c.look), c.look);
        EXPECT_EQ(finding.verdict, c.expected) << c.what;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << c.what << ": " << finding.why;
        // Even an OPEN verdict offers no command to run; the advice is in the reason alone.
        EXPECT_TRUE(finding.command.empty()) << c.what;
    }
}

TEST(SessionKind, TheLinesOnTheDesktopAndTheSound) {
    const SessionLook gnome = wayland("gnome-shell");
    EXPECT_EQ(describe_session(classify_session(gnome), gnome),
              "Desktop: GNOME Shell on Wayland. The toy runs there natively.");
    // The kind's name is "Xorg" here, yet the sentence must lead with GNOME and mention the server
    // in brackets.
    const SessionLook xorg = with(x11("Xorg"), "GNOME");
    EXPECT_EQ(
        describe_session(classify_session(xorg), xorg),
        "Desktop: GNOME on X11 (the X server is Xorg). The toy runs there as an X11 program.");
    EXPECT_NE(
        describe_session(classify_session(SessionLook{}), SessionLook{}).find("none answered"),
        std::string::npos);
    // With both flags true PipeWire is the one named, so the first flag takes precedence;
    // PulseAudio is named only when the first is false.
    EXPECT_NE(describe_sound({true, true}).find("PipeWire answers (also for PulseAudio"),
              std::string::npos);
    EXPECT_NE(describe_sound({false, true}).find("PulseAudio answers"), std::string::npos);
    EXPECT_NE(describe_sound({false, false}).find("no sound server answers"), std::string::npos);
}
}  // namespace
