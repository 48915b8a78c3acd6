/*
 * Judges two ways out below the desktop: the kernel's SysRq key, and logind's handling of the
 * power, sleep and hibernate keys. judge_sysrq works from the text of the kernel's command line
 * and of kernel.sysrq. For logind, drop_ins_in_order gives the order of the drop-in files,
 * apply_logind_conf lays one file's text over a LogindKeys, and judge_logind_keys compares the
 * configured result with what the running logind uses. The table in logind_actions serves both the
 * parser, as the list of accepted values, and the sentences of the findings.
 */
#include "check/kernel_keys.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "check/text_lines.h"

namespace {
// The kernel option that allows every SysRq function whatever kernel.sysrq says.
constexpr std::string_view SYSRQ_ALWAYS_ENABLED = "sysrq_always_enabled";

// A command line that was not read counts as one without the option, and judge_sysrq then goes by
// kernel.sysrq alone.
bool always_enabled(const FileText& cmdline) {
    if (cmdline.found != Found::READ) return false;
    for (const std::string& word : split_list(cmdline.text, ' ')) {
        // Matches the bare word or the word followed by '=', so "sysrq_always_enabled=1" counts
        // and a longer name that merely starts the same does not. The size test comes first and
        // keeps the index in range.
        if (word.rfind(SYSRQ_ALWAYS_ENABLED, 0) == 0 &&
            (word.size() == SYSRQ_ALWAYS_ENABLED.size() ||
             word[SYSRQ_ALWAYS_ENABLED.size()] == '=')) {
            return true;
        }
    }
    return false;
}

// `what` completes the sentence "the kernel would ...", so it has to start with a plain verb.
struct SysrqHarm {
    unsigned bit;
    const char* what;
};
constexpr SysrqHarm SYSRQ_HARMS[] = {
    {SYSRQ_REBOOT, "restart or power off the machine"},
    {SYSRQ_SIGNAL, "end every program"},
    {SYSRQ_KEYBOARD, "end the whole desktop (Alt+SysRq+K)"},
    {SYSRQ_REMOUNT, "make the disks read-only"},
};
}  // namespace

// The order of the tests matters: the boot option overrides kernel.sysrq, so it is judged first
// and a value of 0 cannot hide it.
Finding judge_sysrq(const FileText& sysrq, const FileText& cmdline) {
    Finding finding{ROUTE_SYSRQ, Verdict::CANNOT_TELL, "", ""};
    if (always_enabled(cmdline)) {
        finding.verdict = Verdict::OPEN;
        finding.why =
            "The kernel was started with sysrq_always_enabled, which allows every "
            "function of the key whatever kernel.sysrq says: with Alt+SysRq and a letter "
            "the machine restarts or powers off. Take that word out of the kernel's "
            "boot options (GRUB_CMDLINE_LINUX in /etc/default/grub, then sudo "
            "update-grub) and start the machine again.";
        return finding;
    }
    // A missing file is an answer in itself and has to be caught here; further down its empty text
    // would end as CANNOT_TELL.
    if (sysrq.found == Found::MISSING) {
        finding.verdict = Verdict::CLOSED;
        finding.why = "This kernel has no magic SysRq key.";
        return finding;
    }
    // /proc ends the value with a newline. Without the trim the parse would stop before the end of
    // the text and be taken as a failure.
    const std::string_view text = trim(sysrq.text);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (sysrq.found == Found::UNREADABLE || text.empty() || error != std::errc() ||
        end != text.data() + text.size()) {
        finding.why = "/proc/sys/kernel/sysrq could not be read.";
        return finding;
    }
    const std::string setting = "(kernel.sysrq is " + std::string(text) + ")";
    std::vector<std::string> harms;
    for (const SysrqHarm& harm : SYSRQ_HARMS) {
        // SYSRQ_ALL is compared as a whole value and brings in every harm. Other values are read
        // as masks and add just the harms whose bit they carry.
        if (value == SYSRQ_ALL || (value & harm.bit) != 0) harms.emplace_back(harm.what);
    }
    if (value == 0) {
        finding.verdict = Verdict::CLOSED;
        finding.why = "The key is switched off " + setting + ".";
    } else if (harms.empty()) {
        // Some functions are allowed, but none from SYSRQ_HARMS. A harm left out of that table
        // would therefore be reported as CLOSED.
        finding.verdict = Verdict::CLOSED;
        finding.why = "The key is allowed only what cannot leave the toy " + setting + ".";
    } else {
        finding.verdict = Verdict::OPEN;
        finding.why = "With Alt+SysRq and a letter the kernel would " + join_words(harms) + " " +
                      setting + ". To switch it off now and at every start:";
        finding.command = SYSRQ_OFF_COMMAND;
    }
    return finding;
}

namespace {
// The actions logind.conf accepts for a key (systemd 252), and what each
// does in a parent's words.
const std::map<std::string, std::string, std::less<>>& logind_actions() {
    // std::less<> lets find take a string_view, as apply_logind_conf does, without building a
    // string. An action added here is both accepted by the parser and given its wording.
    static const std::map<std::string, std::string, std::less<>> ACTIONS = {
        {"ignore", "does nothing"},
        {"poweroff", "powers the machine off"},
        {"reboot", "restarts the machine"},
        {"halt", "halts the machine"},
        {"kexec", "restarts the machine"},
        {"suspend", "suspends the machine"},
        {"hibernate", "hibernates the machine"},
        {"hybrid-sleep", "suspends the machine"},
        {"suspend-then-hibernate", "suspends the machine"},
        {"lock", "locks the screen"},
        {"factory-reset", "resets the machine"},
    };
    return ACTIONS;
}

constexpr std::string_view IGNORE = "ignore";

bool ignores_all(const LogindKeys& keys) {
    return keys.power == IGNORE && keys.suspend == IGNORE && keys.hibernate == IGNORE;
}

// Leaves out ignored keys: with power at "poweroff", suspend at "ignore" and hibernate at "lock",
// it names the power key and the hibernate key. judge_logind_keys calls it only when at least one
// key is not ignored, so the list is not empty there.
std::string what_keys_do(const LogindKeys& keys) {
    const std::pair<const char*, const std::string*> named[] = {
        {"the power key", &keys.power},
        {"the sleep key", &keys.suspend},
        {"the hibernate key", &keys.hibernate},
    };
    std::vector<std::string> acts;
    for (const auto& [key, action] : named) {
        if (*action == IGNORE) continue;
        // apply_logind_conf stores only actions from the table; for a LogindKeys filled in another
        // way, an unlisted action is quoted as it stands.
        const auto known = logind_actions().find(*action);
        acts.push_back(
            std::string(key) + " " +
            (known != logind_actions().end() ? known->second : "acts (" + *action + ")"));
    }
    return join_words(acts);
}
}  // namespace

// Changes only the keys this text sets and leaves the rest of `keys` alone, so calling it for one
// file after another lets the later file win.
void apply_logind_conf(std::string_view text, LogindKeys& keys) {
    bool in_login = false;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            // Set anew at each header, so lines before the first header or under another section
            // are skipped.
            in_login = line == "[Login]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_login || equals == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        // An unlisted value is passed over and the earlier one stays: "ignore" followed by
        // "nonsense" leaves "ignore".
        if (logind_actions().find(value) == logind_actions().end()) continue;
        if (key == "HandlePowerKey") keys.power = value;
        if (key == "HandleSuspendKey") keys.suspend = value;
        if (key == "HandleHibernateKey") keys.hibernate = value;
    }
}

// `folders` must come with the strongest first, as emplace keeps the path already stored for a
// name. With 90-a.conf in the first folder, and 50-b.conf and 90-a.conf in the second, the result
// is the second's 50-b.conf, then the first's 90-a.conf.
std::vector<std::string> drop_ins_in_order(const std::vector<FolderListing>& folders) {
    std::map<std::string, std::string> chosen;  // name -> path, in the order of the names
    for (const FolderListing& listing : folders) {
        for (const std::string& name : listing.names) {
            if (name.empty() || name[0] == '.' || !ends_with(name, ".conf")) continue;
            chosen.emplace(name, listing.folder + "/" + name);
        }
    }
    std::vector<std::string> paths;
    paths.reserve(chosen.size());
    for (const auto& [name, path] : chosen) paths.push_back(path);
    return paths;
}

Finding judge_logind_keys(const std::optional<LogindKeys>& configured,
                          const std::optional<LogindKeys>& running) {
    Finding finding{ROUTE_LOGIND_KEYS, Verdict::CANNOT_TELL, "", ""};
    if (!configured && !running) {
        finding.why = "logind's settings (logind.conf and its drop-ins) could not be read.";
        return finding;
    }
    // What the running logind uses decides what the keys do now; the settings stand in when it is
    // not known. The return above makes sure that one of the two is there.
    const LogindKeys& now = running ? *running : *configured;
    const std::string acting =
        "After a switch to a text console logind acts on these keys itself: ";
    if (!ignores_all(now)) {
        finding.verdict = Verdict::OPEN;
        // The extra sentence needs both sources: the settings ignore all three keys while the
        // running logind still acts on at least one.
        finding.why = (configured && running && ignores_all(*configured)
                           ? "Its settings say to ignore them, but logind has not read them yet. "
                           : "") +
                      acting + what_keys_do(now) + ". To make logind ignore them:";
    } else if (configured && !ignores_all(*configured)) {
        // Reached only when `running` is known and ignores all three keys; without it `now` is
        // `configured` itself, and the branch above would have taken this case.
        finding.verdict = Verdict::OPEN;
        finding.why =
            "logind ignores them now, but its settings say otherwise: after the "
            "next start " +
            what_keys_do(*configured) + ". To make logind ignore them for good:";
    } else {
        finding.verdict = Verdict::CLOSED;
        finding.why = "logind ignores the power, sleep and hibernate keys.";
        // Returns here because the command below belongs to the two OPEN cases.
        return finding;
    }
    finding.command = LOGIND_IGNORE_KEYS_COMMAND;
    return finding;
}
