#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"

// What the kernel and systemd-logind do with keys no desktop sees: the magic
// SysRq key, and the power and sleep keys once a text console has the
// screen. Pure: the callers hand over the files' text.

// ---- Alt+SysRq ----

// kernel.sysrq: 0 off, 1 everything, else a mask of what is allowed
// (the kernel's Documentation/admin-guide/sysrq.rst). The functions a key
// of the child's can leave the toy by, or harm the machine with:
inline constexpr unsigned SYSRQ_ALL = 1;
inline constexpr unsigned SYSRQ_KEYBOARD = 0x4;  // SAK (k) ends all on the console
inline constexpr unsigned SYSRQ_REMOUNT = 0x20;  // u: every disk read-only
inline constexpr unsigned SYSRQ_SIGNAL = 0x40;   // e, i, f: end every program
inline constexpr unsigned SYSRQ_REBOOT = 0x80;   // b, o: reboot, power off
// Log level (0x2), dumps (0x8), sync (0x10) and nicing (0x100) are harmless.

// `sysrq` is /proc/sys/kernel/sysrq (MISSING: a kernel without the key);
// `cmdline` is /proc/cmdline, where sysrq_always_enabled overrides it.
Finding judge_sysrq(const FileText& sysrq, const FileText& cmdline);

// ---- logind's own handling of the keys ----

// The three keys' actions, as logind.conf names them; logind's defaults.
struct LogindKeys {
    std::string power = "poweroff";
    std::string suspend = "suspend";
    std::string hibernate = "hibernate";
};

// One logind.conf or drop-in laid over `keys`: what its [Login] section sets
// (an action logind would not take leaves the key as it was).
void apply_logind_conf(std::string_view text, LogindKeys& keys);

// A folder of drop-ins and the names of the files in it.
struct FolderListing {
    std::string folder;
    std::vector<std::string> names;
};

// The drop-ins systemd reads, in the order it reads them: every *.conf of
// the folders (highest priority first), a name in a higher one hiding the
// same name in lower ones, all in the order of their names.
std::vector<std::string> drop_ins_in_order(const std::vector<FolderListing>& folders);

// What logind's files say (nullopt: one could not be read) and, where
// logind answered on the system bus, what it does now.
Finding judge_logind_keys(const std::optional<LogindKeys>& configured,
                          const std::optional<LogindKeys>& running);
