#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "check/kernel_keys.h"
#include "check/session_kind.h"

// Ctrl+Alt+F1 to F12: who switches to a text console, and whether its
// settings forbid it. Under Xorg the X server switches unless its option
// DontVTSwitch is on; KWin and sway switch on the keysyms XF86Switch_VT_1
// to 12, which a keymap with the option srvrkeys:none has none of. GNOME
// Shell's own shortcuts are in desktop_settings.h. Pure.

// ---- X.Org's configuration ----

// The values one section gives DontVTSwitch and NoDontVTSwitch ("" for an
// option without one).
struct XorgOptions {
    std::optional<std::string> plain;
    std::optional<std::string> negated;
};

// What the files read so far set: X.Org keeps the ServerFlags section it
// reads last, and the first ServerLayout section, whose options win.
struct XorgVtSwitch {
    XorgOptions server_flags;
    XorgOptions layout;
    bool layout_seen = false;
};

// One xorg.conf or xorg.conf.d file laid over `state`, as X.Org reads it:
// names of sections and options without regard to case, spaces and
// underscores; "NoDontVTSwitch" the same option negated; a bare option true.
void apply_xorg_conf(std::string_view text, XorgVtSwitch& state);

bool xorg_forbids_vt_switch(const XorgVtSwitch& state);

// X.Org's files in the order it reads them: the first configuration file it
// found, the *.conf files of the first configuration folder that has any,
// then those of the system's folder, each folder's in the order of names.
std::vector<std::string> xorg_files_in_order(const std::optional<std::string>& main_file,
                                             const std::vector<FolderListing>& folders,
                                             const FolderListing& system_folder);

// `state` is nullopt when a file could not be read.
Finding judge_xorg_console_switch(const std::optional<XorgVtSwitch>& state);

// ---- The keymap a Wayland compositor hands its programs ----

// Whether a key of the keymap (xkb text, as wl_keyboard.keymap gives it)
// makes one of XF86Switch_VT_1 to 12, at any level of any layout; nullopt
// when the text is no keymap.
std::optional<bool> keymap_switches_consoles(const std::string& keymap_text);

// KWin's and sway's switch; `keymap_switches` is nullopt where the seat
// sent no keymap, or none that compiles.
Finding judge_keymap_console_switch(const SessionKind& kind,
                                    const std::optional<bool>& keymap_switches);

// A desktop whose way of switching is unknown here, or an X server with no
// console of its own (Xvfb, Xephyr, a VNC server).
Finding judge_unknown_console_switch(const SessionKind& kind);
