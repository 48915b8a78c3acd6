/*
 * Checks how the settings of the magic SysRq key and of logind's power, sleep and hibernate keys
 * are judged. The inputs are literal texts, folder listings and key actions. For SysRq, the
 * sysctl's text and the kernel's command line go in together and a finding comes out. For logind,
 * the tests take the steps one by one: a configuration text changes a set of keys, drop-in files
 * are put in order, and the configured and running keys are judged together. Findings are compared
 * by verdict, by words in their reason and by the command they offer.
 */
#include <gtest/gtest.h>

#include "check/kernel_keys.h"

namespace {
FileText read(const char* text) {
    return {Found::READ, text};
}
// No command line to go by, so the sysctl's value alone decides the verdict.
const FileText NO_CMDLINE{Found::MISSING, ""};

// Words in `said` must be present, but nothing here notices extra ones; what must not be named
// needs a check of its own, as for 128 after the loop.
struct SysrqCase {
    FileText sysrq;
    Verdict expected;
    std::vector<const char*> said;  // each somewhere in the finding's why
};

// 1 stands for everything, while larger values are sums of bits. Any one of 4, 32, 64 or 128 is
// enough for OPEN; 282 is 2 + 8 + 16 + 256, holds none of them and is CLOSED. The text must be a
// number as a whole: reading only the front of "12 apples" would give 8 + 4 and a wrong OPEN
// instead of CANNOT_TELL.
TEST(Sysrq, EachValueOfTheSysctlDecoded) {
    const SysrqCase cases[] = {
        {read("0\n"), Verdict::CLOSED, {"switched off"}},
        {read("1\n"),
         Verdict::OPEN,
         {"restart or power off", "end every program", "end the whole desktop", "read-only"}},
        // Debian's default: 2 | 4 | 16 | 32 | 128 | 256.
        {read("438\n"), Verdict::OPEN, {"restart or power off", "whole desktop", "read-only"}},
        // Ubuntu's: 16 | 32 | 128.
        {read("176"),
         Verdict::OPEN,
         {"restart or power off", "read-only", "(kernel.sysrq is 176)"}},
        {read("128"), Verdict::OPEN, {"restart or power off"}},
        {read("64"), Verdict::OPEN, {"end every program"}},
        {read("4"), Verdict::OPEN, {"end the whole desktop"}},
        {read("32"), Verdict::OPEN, {"read-only"}},
        // Log level, dumps, sync and nicing together leave nothing to escape by.
        {read("282"), Verdict::CLOSED, {"cannot leave the toy", "282"}},
        {read("16"), Verdict::CLOSED, {"cannot leave the toy"}},
        {{Found::MISSING, ""}, Verdict::CLOSED, {"no magic SysRq key"}},
        {{Found::UNREADABLE, ""}, Verdict::CANNOT_TELL, {"could not be read"}},
        {read(""), Verdict::CANNOT_TELL, {"could not be read"}},
        {read("-1"), Verdict::CANNOT_TELL, {"could not be read"}},
        {read("12 apples"), Verdict::CANNOT_TELL, {"could not be read"}},
    };
    for (const SysrqCase& c : cases) {
        const Finding finding = judge_sysrq(c.sysrq, NO_CMDLINE);
        EXPECT_EQ(finding.verdict, c.expected) << c.sysrq.text;
        for (const char* words : c.said) {
            EXPECT_NE(finding.why.find(words), std::string::npos)
                << c.sysrq.text << ": " << finding.why;
        }
        // A command is offered exactly when the verdict is OPEN; CLOSED and CANNOT_TELL both leave
        // it empty.
        EXPECT_EQ(finding.command.empty(), c.expected != Verdict::OPEN) << c.sysrq.text;
    }
    // Reboot and power off only: SAK, kill and remount are not named.
    const Finding reboot_only = judge_sysrq(read("128"), NO_CMDLINE);
    EXPECT_EQ(reboot_only.why.find("program"), std::string::npos);
    EXPECT_EQ(reboot_only.command, SYSRQ_OFF_COMMAND);
}

// The sysctl is 0 throughout, which is CLOSED by itself, so each OPEN comes from the command line.
// The option counts bare or with "=1", but not as part of a longer word.
TEST(Sysrq, AlwaysEnabledOnTheKernelsCommandLineOverridesTheSysctl) {
    const Finding finding = judge_sysrq(
        read("0"), read("BOOT_IMAGE=/vmlinuz root=/dev/sda1 sysrq_always_enabled quiet\n"));
    EXPECT_EQ(finding.verdict, Verdict::OPEN);
    EXPECT_NE(finding.why.find("GRUB_CMDLINE_LINUX"), std::string::npos);
    // The sysctl's command would not close it.
    EXPECT_TRUE(finding.command.empty());
    EXPECT_EQ(judge_sysrq(read("0"), read("sysrq_always_enabled=1")).verdict, Verdict::OPEN);
    // Only the option itself counts.
    EXPECT_EQ(judge_sysrq(read("0"), read("my_sysrq_always_enabled sysrq_always_enabledx")).verdict,
              Verdict::CLOSED);
}

struct LogindCase {
    const char* text;
    LogindKeys expected;
};

// A line that does not count leaves the key as it was: "ignored" is no action, so the power key
// stays at "poweroff". Blanks around sections, keys and values are dropped, both # and ; start a
// comment, and the section's name must match in case. A second [Login] section adds to the first.
TEST(LogindConf, OnlyTheLoginSectionsValidActionsCount) {
    const LogindCase cases[] = {
        {"", {"poweroff", "suspend", "hibernate"}},
        {"[Login]\n#HandlePowerKey=ignore\n", {"poweroff", "suspend", "hibernate"}},
        {"[Login]\nHandlePowerKey=ignore\nHandleSuspendKey=ignore\nHandleHibernateKey=ignore\n",
         {"ignore", "ignore", "ignore"}},
        {"  [Login]  \n  HandlePowerKey =  reboot  \n; HandleSuspendKey=ignore\n",
         {"reboot", "suspend", "hibernate"}},
        // Another section, a misspelt action, a key without a value: nothing.
        {"[Other]\nHandlePowerKey=ignore\n", {"poweroff", "suspend", "hibernate"}},
        {"[Login]\nHandlePowerKey=ignored\nHandleSuspendKey=\n",
         {"poweroff", "suspend", "hibernate"}},
        {"[Login]\nHandlePowerKey=ignore\n[Other]\nHandleSuspendKey=ignore\n[Login]\n"
         "HandleHibernateKey=lock\n",
         {"ignore", "suspend", "lock"}},
        // The last assignment wins.
        {"[Login]\nHandlePowerKey=ignore\nHandlePowerKey=poweroff\n",
         {"poweroff", "suspend", "hibernate"}},
        {"[login]\nHandlePowerKey=ignore\n", {"poweroff", "suspend", "hibernate"}},
    };
    for (const LogindCase& c : cases) {
        // Fresh for each case, since the text changes only the keys it assigns; a shared set would
        // carry one case's actions into the next.
        LogindKeys keys;
        apply_logind_conf(c.text, keys);
        EXPECT_EQ(keys.power, c.expected.power) << c.text;
        EXPECT_EQ(keys.suspend, c.expected.suspend) << c.text;
        EXPECT_EQ(keys.hibernate, c.expected.hibernate) << c.text;
    }
}

// The folders come highest first, but the result is sorted by file name: 10-early.conf leads
// although its folder is second. Folder rank only settles equal names, so 50-a.conf and
// 90-keys.conf are taken from /etc. Names that start with a dot or lack the .conf ending, such as
// README and conf, are left out.
TEST(LogindConf, DropInsByNameTheHigherFolderHidingTheSameName) {
    const std::vector<FolderListing> folders = {
        {"/etc/systemd/logind.conf.d", {"90-keys.conf", "README", ".hidden.conf", "50-a.conf"}},
        {"/run/systemd/logind.conf.d", {"10-early.conf", "90-keys.conf"}},
        {"/usr/lib/systemd/logind.conf.d", {"99-vendor.conf", "50-a.conf", "conf"}},
    };
    const std::vector<std::string> expected = {
        "/run/systemd/logind.conf.d/10-early.conf",
        "/etc/systemd/logind.conf.d/50-a.conf",
        "/etc/systemd/logind.conf.d/90-keys.conf",
        "/usr/lib/systemd/logind.conf.d/99-vendor.conf",
    };
    EXPECT_EQ(drop_ins_in_order(folders), expected);
    EXPECT_TRUE(drop_ins_in_order({}).empty());
}

// `configured` is what the files ask for and `running` what logind does now; an empty optional
// means that side is not known.
struct LogindVerdictCase {
    std::optional<LogindKeys> configured;
    std::optional<LogindKeys> running;
    Verdict expected;
    const char* said;
};

// One acting key on either side is enough for OPEN, as ignoring must hold both now and after the
// next start. An unknown side is left out of the judgement, and only with both unknown is it
// CANNOT_TELL. An action without a phrase of its own is quoted, as in "acts (sleep)".
TEST(LogindKeys, WhatLogindDoesNowAndAfterTheNextStart) {
    const LogindKeys defaults;
    const LogindKeys ignored{"ignore", "ignore", "ignore"};
    // The words expected for this one run from the colon to the full stop, so naming either
    // ignored key as well would fail the case.
    const LogindKeys power_only{"poweroff", "ignore", "ignore"};
    const LogindVerdictCase cases[] = {
        {defaults, std::nullopt, Verdict::OPEN,
         "the power key powers the machine off, the sleep "
         "key suspends the machine and the hibernate key"},
        {power_only, std::nullopt, Verdict::OPEN, "itself: the power key powers the machine off."},
        {ignored, std::nullopt, Verdict::CLOSED, "ignores the power, sleep and hibernate keys"},
        {ignored, ignored, Verdict::CLOSED, "ignores"},
        // Read, but not read again by logind yet.
        {ignored, defaults, Verdict::OPEN, "has not read them yet"},
        // Ignored now, back at the next start.
        {defaults, ignored, Verdict::OPEN, "after the next start the power key"},
        {std::nullopt, ignored, Verdict::CLOSED, "ignores"},
        {std::nullopt, LogindKeys{"ignore", "ignore", "halt"}, Verdict::OPEN,
         "the hibernate key halts the machine"},
        {std::nullopt, LogindKeys{"ignore", "sleep", "ignore"}, Verdict::OPEN, "acts (sleep)"},
        {std::nullopt, std::nullopt, Verdict::CANNOT_TELL, "could not be read"},
    };
    for (const LogindVerdictCase& c : cases) {
        const Finding finding = judge_logind_keys(c.configured, c.running);
        EXPECT_EQ(finding.verdict, c.expected) << c.said;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << finding.why;
        // The same command is expected for every OPEN, whichever keys act and whichever side they
        // were found on.
        EXPECT_EQ(finding.command, c.expected == Verdict::OPEN ? LOGIND_IGNORE_KEYS_COMMAND : "");
    }
}
}  // namespace
