/*
 * Tests the judgements on GNOME and KDE settings by handing them values made up here, so no
 * desktop is asked. The GNOME tests pass setting values or a stored permission answer straight to
 * a judge function, while the KDE tests first parse file text into a KdeConfig and then judge
 * that. What comes back is a Finding: a verdict, the reason in words and, for some open findings,
 * a command. OPEN means that something can still take the user out of the toy or get past it,
 * CLOSED that it cannot, and CANNOT_TELL that the setting could not be judged.
 */
#include <gtest/gtest.h>

#include "check/desktop_settings.h"

namespace {
// Builds a setting that was read and holds a single string. The list in the third member stays
// empty, since only the console-switch shortcuts use it.
SettingValue text(const char* value) {
    return {Found::READ, value, {}};
}
// Both failures must end in CANNOT_TELL, but with different reasons: a missing schema is named in
// the finding, a missing backend is reported as such.
const SettingValue NO_SCHEMA{Found::MISSING, "", {}};
const SettingValue NO_BACKEND{Found::UNREADABLE, "", {}};

struct SettingCase {
    SettingValue value;
    Verdict expected;
    // A piece of the reason, looked up with find(), so the rest of the sentence may be reworded
    // without breaking the test.
    const char* said;
};

TEST(GnomeSettings, PowerButtonAndTouchpad) {
    // An action that is not plainly harmless counts as OPEN: for "reboot" the finding quotes the
    // setting's name and its raw value.
    const SettingCase power[] = {
        {text("nothing"), Verdict::CLOSED, "does nothing"},
        {text("suspend"), Verdict::OPEN, "GNOME suspends the machine on the power button"},
        {text("hibernate"), Verdict::OPEN, "hibernates"},
        {text("interactive"), Verdict::OPEN, "by itself after 60 seconds"},
        {text("reboot"), Verdict::OPEN, "power-button-action is 'reboot'"},
        {NO_SCHEMA, Verdict::CANNOT_TELL,
         "org.gnome.settings-daemon.plugins.power are not installed"},
        {NO_BACKEND, Verdict::CANNOT_TELL, "no settings backend"},
    };
    for (const SettingCase& c : power) {
        const Finding finding = judge_gnome_power_button(c.value);
        EXPECT_EQ(finding.verdict, c.expected) << c.value.text;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << finding.why;
        // A command belongs to an OPEN finding alone. With CLOSED there is nothing to change, and
        // with CANNOT_TELL the command must be empty too.
        EXPECT_EQ(finding.command, c.expected == Verdict::OPEN ? GNOME_POWER_BUTTON_COMMAND : "");
    }
    // Switching the touchpad off only while a mouse is plugged in is still OPEN, because without a
    // mouse the touchpad works.
    const SettingCase touchpad[] = {
        {text("disabled"), Verdict::CLOSED, "switched off"},
        {text("enabled"), Verdict::OPEN, "no program can hold them back"},
        {text("disabled-on-external-mouse"), Verdict::OPEN, "only while a mouse is plugged in"},
        {NO_SCHEMA, Verdict::CANNOT_TELL, "org.gnome.desktop.peripherals.touchpad"},
    };
    for (const SettingCase& c : touchpad) {
        const Finding finding = judge_gnome_touchpad(c.value);
        EXPECT_EQ(finding.verdict, c.expected) << c.value.text;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << finding.why;
        EXPECT_EQ(finding.command, c.expected == Verdict::OPEN ? GNOME_TOUCHPAD_COMMAND : "");
    }
}

// The judge takes one value per session-switch shortcut and needs them all read and all empty for
// CLOSED. A single binding left over opens it, and a single unreadable value makes it undecidable.
TEST(GnomeSettings, ConsoleSwitchClosedOnlyWithEveryShortcutEmpty) {
    const SettingValue empty{Found::READ, "", {}};
    // A list holding one empty string binds no key, so it has to count as empty just as the list
    // without items does.
    const SettingValue empty_string{Found::READ, "", {""}};
    const SettingValue f1{Found::READ, "", {"<Primary><Alt>F1"}};
    std::vector<SettingValue> all_empty(GNOME_SESSION_SWITCHES, empty);
    EXPECT_EQ(judge_gnome_console_switch(all_empty).verdict, Verdict::CLOSED);
    all_empty[3] = empty_string;
    EXPECT_EQ(judge_gnome_console_switch(all_empty).verdict, Verdict::CLOSED);

    // Slot 3 still holds the list with the empty string. The count of 1 expected below therefore
    // also shows that such a slot is not counted as a shortcut.
    std::vector<SettingValue> one_left = all_empty;
    // Index 11 is the last of the twelve, so a loop that stops one short would miss it.
    one_left[11] = SettingValue{Found::READ, "", {"<Super>F12"}};
    const Finding one = judge_gnome_console_switch(one_left);
    EXPECT_EQ(one.verdict, Verdict::OPEN);
    EXPECT_NE(one.why.find("1 of its 12"), std::string::npos) << one.why;
    EXPECT_EQ(one.command, GNOME_CONSOLE_SWITCH_COMMAND);

    const std::vector<SettingValue> defaults(GNOME_SESSION_SWITCHES, f1);
    EXPECT_NE(judge_gnome_console_switch(defaults).why.find("12 of its 12"), std::string::npos);

    std::vector<SettingValue> unreadable = all_empty;
    // Eleven empty shortcuts do not make up for one that could not be read.
    unreadable[0] = NO_SCHEMA;
    EXPECT_EQ(judge_gnome_console_switch(unreadable).verdict, Verdict::CANNOT_TELL);
    // With no values at all, "every shortcut is empty" would hold trivially. The judge must not
    // answer CLOSED from that.
    EXPECT_EQ(judge_gnome_console_switch({}).verdict, Verdict::CANNOT_TELL);
}

struct AnswerCase {
    ShortcutsAnswer answer;
    Verdict expected;
    const char* said;
    // Spelled out for each case, because here OPEN does not imply a command: a stored refusal can
    // be forgotten, but a question not asked yet leaves nothing to undo.
    const char* command;
};

// The installed flag is weighed first: without it even a stored GRANTED is OPEN, and a silent
// store no longer matters. With it, the toy's own entry decides by its first word, so {"yes",
// "GRANTED"} is a refusal.
TEST(GnomeShortcuts, ThePermissionStoresAnswerForTheToy) {
    using Store = ShortcutsAnswer::Store;
    const AnswerCase cases[] = {
        {{true, Store::ANSWERED, {{"vorta.desktop", {"GRANTED"}}}}, Verdict::CLOSED, "Allow", ""},
        {{true, Store::ANSWERED, {{"vorta.desktop", {"DENIED"}}}},
         Verdict::OPEN,
         "Deny",
         GNOME_FORGET_ANSWER_COMMAND},
        // GNOME Shell reads the first word only, and anything else denies.
        {{true, Store::ANSWERED, {{"vorta.desktop", {}}}},
         Verdict::OPEN,
         "Deny",
         GNOME_FORGET_ANSWER_COMMAND},
        {{true, Store::ANSWERED, {{"vorta.desktop", {"yes", "GRANTED"}}}},
         Verdict::OPEN,
         "Deny",
         GNOME_FORGET_ANSWER_COMMAND},
        // Another program's answer, or none stored at all: not asked yet.
        {{true, Store::ANSWERED, {{"org.gnome.Boxes.desktop", {"GRANTED"}}}},
         Verdict::OPEN,
         "has not asked yet",
         ""},
        {{true, Store::NO_ENTRY, {}}, Verdict::OPEN, "has not asked yet", ""},
        {{true, Store::NONE, {}}, Verdict::CANNOT_TELL, "did not answer", ""},
        // Without an installed entry GNOME asks at every start, whatever is stored.
        {{false, Store::ANSWERED, {{"vorta.desktop", {"GRANTED"}}}},
         Verdict::OPEN,
         "asks at every start",
         ""},
        {{false, Store::NONE, {}}, Verdict::OPEN, "asks at every start", ""},
    };
    for (const AnswerCase& c : cases) {
        const Finding finding = judge_gnome_shortcuts(c.answer);
        EXPECT_EQ(finding.verdict, c.expected) << c.said;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << finding.why;
        EXPECT_EQ(finding.command, c.command);
    }
}

// Nested group names are joined with a slash, and the [$i] and [$e] flags are dropped from the
// names. Spaces around a key and its value go, and translated keys such as Name[de], comments and
// lines without "=" are skipped.
TEST(KdeConfig, GroupsKeysAndTheLaterFileWinning) {
    KdeConfig config;
    apply_kde_config(
        "[AC][HandleButtonEvents]\npowerButtonAction=16\nlidAction = 1 \n"
        "# a comment\n[Battery][HandleButtonEvents][$i]\npowerButtonAction=8\n"
        "[General]\nName[de]=Netz\nName[$e]=Mains\nno value line\n",
        config);
    EXPECT_EQ(config["AC/HandleButtonEvents"]["powerButtonAction"], "16");
    EXPECT_EQ(config["AC/HandleButtonEvents"]["lidAction"], "1");
    EXPECT_EQ(config["Battery/HandleButtonEvents"]["powerButtonAction"], "8");
    // Asked before the lookup by [] below, which on a standard map would itself create a missing
    // key.
    EXPECT_EQ(config["General"].count("Name"), 1u);
    EXPECT_EQ(config["General"]["Name"], "Mains");
    // A second file is laid over the first key by key: powerButtonAction changes from 16 to 0,
    // while lidAction, which the second file does not mention, stays 1.
    apply_kde_config("[AC][HandleButtonEvents]\npowerButtonAction=0\n", config);
    EXPECT_EQ(config["AC/HandleButtonEvents"]["powerButtonAction"], "0");
    EXPECT_EQ(config["AC/HandleButtonEvents"]["lidAction"], "1");
}

struct PowerDevilCase {
    const char* file;
    Verdict expected;
    const char* said;
};

// Profiles with the same action share one phrase: AC at 8 and both battery profiles at 1 give
// "powers the machine off (on AC power) and suspends the machine (on battery and on low battery)".
// Having no profile at all means the defaults and is OPEN, whereas a profile that lacks the key
// does nothing.
TEST(KdeConfig, PowerDevilsPowerButtonInEachProfile) {
    const char* const ALL_NOTHING =
        "[AC][HandleButtonEvents]\npowerButtonAction=0\n"
        "[Battery][HandleButtonEvents]\npowerButtonAction=0\n"
        "[LowBattery][HandleButtonEvents]\npowerButtonAction=0\n";
    const PowerDevilCase cases[] = {
        // No profile at all: PowerDevil writes its defaults at its start.
        {"", Verdict::OPEN, "defaults: on the power button it shows the logout screen"},
        {"[migration]\nMigratedProfilesToPlasma514=true\n", Verdict::OPEN, "defaults"},
        {ALL_NOTHING, Verdict::CLOSED, "does nothing"},
        // The profiles as PowerDevil 5.27 writes them at its first start.
        {"[AC]\nicon=battery-charging\n[AC][HandleButtonEvents]\nlidAction=1\npowerButtonAction="
         "16\n"
         "powerDownAction=16\n[Battery][HandleButtonEvents]\npowerButtonAction=16\n"
         "[LowBattery][HandleButtonEvents]\npowerButtonAction=16\n",
         Verdict::OPEN,
         "logs out by itself after 30 seconds (on AC power, on battery and on low battery)"},
        {"[AC][HandleButtonEvents]\npowerButtonAction=8\n[Battery][HandleButtonEvents]\n"
         "powerButtonAction=1\n[LowBattery][HandleButtonEvents]\npowerButtonAction=1\n",
         Verdict::OPEN,
         "powers the machine off (on AC power) and suspends the machine (on battery and on low "
         "battery)"},
        // A profile without the action, or with it but no key: nothing happens.
        {"[AC][DimDisplay]\nidleTime=300000\n[Battery][HandleButtonEvents]\nlidAction=1\n",
         Verdict::CLOSED, "does nothing"},
        // Turning the screen off does not leave the toy.
        {"[AC][HandleButtonEvents]\npowerButtonAction=64\n[Battery][HandleButtonEvents]\n"
         "powerButtonAction=128\n",
         Verdict::CLOSED, "does nothing"},
        {"[LowBattery][HandleButtonEvents]\npowerButtonAction=32\n", Verdict::OPEN,
         "locks the screen (on low battery)"},
        {"[AC][HandleButtonEvents]\npowerButtonAction=1024\n", Verdict::CANNOT_TELL,
         "does not know"},
        {"[AC][HandleButtonEvents]\npowerButtonAction=logout\n", Verdict::CANNOT_TELL,
         "does not know"},
    };
    for (const PowerDevilCase& c : cases) {
        // A fresh config for each case, as apply_kde_config adds to what is there and would carry
        // profiles over from the case before.
        KdeConfig config;
        apply_kde_config(c.file, config);
        const Finding finding = judge_kde_power_button(config);
        EXPECT_EQ(finding.verdict, c.expected) << c.file;
        EXPECT_NE(finding.why.find(c.said), std::string::npos) << finding.why;
        if (c.expected == Verdict::OPEN) {
            // For KDE the remedy is part of the reason, as the name of the setting to change, and
            // each OPEN finding must carry it.
            EXPECT_NE(finding.why.find("\"When power button pressed\" to \"Do nothing\""),
                      std::string::npos);
        }
    }
    // No config at all differs from an empty one: the empty text above is judged OPEN by the
    // defaults, this one cannot be judged.
    EXPECT_EQ(judge_kde_power_button(std::nullopt).verdict, Verdict::CANNOT_TELL);
}
}  // namespace
