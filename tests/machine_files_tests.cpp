/*
 * Checks the readers of logind, Xorg, kernel and KDE power settings against small file trees built
 * under a temporary folder, so the results do not depend on the settings of the machine running
 * the tests. A case makes a FixtureRoot, fills it with write, makes a file unreadable with block,
 * and then hands root.path, or folders below it, to a reader. The files have to be in place before
 * that call. The cases keep apart a setting that was read, one that is absent, and one that cannot
 * be known because something was unreadable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "check/machine_files.h"

namespace {
// A folder standing in for the machine's root, removed at the end.
struct FixtureRoot {
    std::string path;
    FixtureRoot() {
        // mkdtemp overwrites the six X's in place, so the name has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/vorta-check-root.XXXXXX";
        path = mkdtemp(name);
    }
    ~FixtureRoot() { std::filesystem::remove_all(path); }
    // Two copies would hold the same path, and the first one destroyed would remove the folder
    // under the other.
    FixtureRoot(const FixtureRoot&) = delete;
    FixtureRoot& operator=(const FixtureRoot&) = delete;

    void write(const std::string& file, const std::string& text) const {
        // The name starts with a slash and is joined as text, so "/etc/x" lands below the root.
        // The path type's own / operator would drop the root before an absolute name and write to
        // the real /etc.
        const std::filesystem::path full = path + file;
        std::filesystem::create_directories(full.parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a reader opens it.
        std::ofstream(full) << text;
    }
    // A folder where a file is wanted reads as a file that cannot be read.
    void block(const std::string& file) const { std::filesystem::create_directories(path + file); }
};

const char* const IGNORE_ALL =
    "[Login]\nHandlePowerKey=ignore\nHandleSuspendKey=ignore\nHandleHibernateKey=ignore\n";

TEST(MachineFiles, LogindConfWithAndWithoutDropIns) {
    {
        FixtureRoot root;  // no logind.conf at all: logind's defaults
        const std::optional<LogindKeys> keys = read_logind_settings(root.path);
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->power, "poweroff");
    }
    {
        FixtureRoot root;  // Debian's file, everything commented out
        root.write("/etc/systemd/logind.conf", "[Login]\n#HandlePowerKey=poweroff\n");
        EXPECT_EQ(read_logind_settings(root.path)->power, "poweroff");
    }
    {
        FixtureRoot root;  // the guide's drop-in
        root.write("/etc/systemd/logind.conf", "[Login]\n");
        root.write("/etc/systemd/logind.conf.d/90-keys.conf", IGNORE_ALL);
        const std::optional<LogindKeys> keys = read_logind_settings(root.path);
        EXPECT_EQ(keys->power, "ignore");
        EXPECT_EQ(keys->suspend, "ignore");
        EXPECT_EQ(keys->hibernate, "ignore");
    }
    {
        FixtureRoot root;  // drop-ins over the main file, by name across the folders
        root.write("/etc/systemd/logind.conf", IGNORE_ALL);
        root.write("/usr/lib/systemd/logind.conf.d/10-vendor.conf",
                   "[Login]\nHandlePowerKey=reboot\n");
        root.write("/run/systemd/logind.conf.d/20-run.conf", "[Login]\nHandleSuspendKey=lock\n");
        // The same name in /etc hides the vendor's file.
        root.write("/usr/lib/systemd/logind.conf.d/30-keys.conf",
                   "[Login]\nHandleHibernateKey=halt\n");
        root.write("/etc/systemd/logind.conf.d/30-keys.conf", "");
        // Power comes from 10-vendor.conf, which beats the main file although it lies in /usr/lib,
        // and suspend from 20-run.conf. Hibernate falls back to the main file's "ignore": the
        // empty 30-keys.conf replaces the one that says "halt" and sets nothing itself.
        const std::optional<LogindKeys> keys = read_logind_settings(root.path);
        EXPECT_EQ(keys->power, "reboot");
        EXPECT_EQ(keys->suspend, "lock");
        EXPECT_EQ(keys->hibernate, "ignore");
    }
    {
        FixtureRoot root;  // a drop-in that cannot be read: no answer
        root.write("/etc/systemd/logind.conf", IGNORE_ALL);
        // The main file is still readable and sets all three keys, but the whole result must be
        // empty, because the unreadable drop-in might have changed any of them.
        root.block("/etc/systemd/logind.conf.d/50-odd.conf");
        EXPECT_FALSE(read_logind_settings(root.path));
    }
}

TEST(MachineFiles, XorgConfDWithAndWithoutDontVTSwitch) {
    const char* const FORBID =
        "Section \"ServerFlags\"\n    Option \"DontVTSwitch\" \"true\"\nEndSection\n";
    {
        FixtureRoot root;  // Debian's: an empty folder, the system's files
        root.write("/usr/share/X11/xorg.conf.d/40-libinput.conf",
                   "Section \"InputClass\"\n Identifier \"libinput\"\nEndSection\n");
        // The empty folder must not end the search, or the files under /usr/share would go unread.
        std::filesystem::create_directories(root.path + "/etc/X11/xorg.conf.d");
        const std::optional<XorgVtSwitch> state = read_xorg_configuration(root.path);
        ASSERT_TRUE(state);
        EXPECT_FALSE(xorg_forbids_vt_switch(*state));
    }
    {
        FixtureRoot root;  // the guide's file
        root.write("/etc/X11/xorg.conf.d/90-no-vt-switch.conf", FORBID);
        EXPECT_TRUE(xorg_forbids_vt_switch(*read_xorg_configuration(root.path)));
    }
    {
        FixtureRoot root;  // in xorg.conf, undone by a later file of the folder
        root.write("/etc/X11/xorg.conf", FORBID);
        // This section never names DontVTSwitch, yet the option from xorg.conf no longer holds: a
        // later ServerFlags section replaces the earlier one and is not merged with it.
        root.write("/etc/X11/xorg.conf.d/95-flags.conf",
                   "Section \"ServerFlags\"\n Option \"BlankTime\" \"0\"\nEndSection\n");
        EXPECT_FALSE(xorg_forbids_vt_switch(*read_xorg_configuration(root.path)));
    }
    {
        FixtureRoot root;  // only the first folder with files counts
        // A file with nothing but a remark still makes this the folder that counts, so FORBID in
        // /usr/lib is not looked at.
        root.write("/etc/X11/xorg.conf.d/10-keyboard.conf", "# nothing\n");
        root.write("/usr/lib/X11/xorg.conf.d/90-no-vt-switch.conf", FORBID);
        EXPECT_FALSE(xorg_forbids_vt_switch(*read_xorg_configuration(root.path)));
    }
    {
        FixtureRoot root;
        root.block("/etc/X11/xorg.conf");
        EXPECT_FALSE(read_xorg_configuration(root.path));
    }
}

TEST(MachineFiles, SysrqAndTheKernelsCommandLine) {
    {
        FixtureRoot root;
        root.write("/proc/sys/kernel/sysrq", "438\n");
        root.write("/proc/cmdline", "quiet\n");
        EXPECT_EQ(read_sysrq(root.path).found, Found::READ);
        EXPECT_EQ(read_sysrq(root.path).text, "438\n");
        EXPECT_EQ(read_kernel_cmdline(root.path).text, "quiet\n");
    }
    {
        FixtureRoot root;  // a kernel without the key
        // Writing a neighbouring key creates /proc/sys/kernel, which is what tells a missing key
        // (MISSING) from a missing /proc (UNREADABLE) in the next case.
        root.write("/proc/sys/kernel/ostype", "Linux\n");
        EXPECT_EQ(read_sysrq(root.path).found, Found::MISSING);
    }
    {
        FixtureRoot root;  // no /proc to ask
        EXPECT_EQ(read_sysrq(root.path).found, Found::UNREADABLE);
    }
}

TEST(MachineFiles, PowerDevilsFilesTheUsersWinning) {
    FixtureRoot root;
    root.write("/etc/xdg/powermanagementprofilesrc",
               "[AC][HandleButtonEvents]\npowerButtonAction=16\n"
               "[Battery][HandleButtonEvents]\npowerButtonAction=16\n");
    root.write("/home/.config/powermanagementprofilesrc",
               "[AC][HandleButtonEvents]\npowerButtonAction=0\n");
    // Earlier folders win over later ones. The last one does not exist at this point and is passed
    // over without spoiling the answer.
    const std::vector<std::string> folders = {root.path + "/home/.config", root.path + "/etc/xdg",
                                              root.path + "/nowhere"};
    const std::optional<KdeConfig> config = read_kde_power_profiles(folders);
    ASSERT_TRUE(config);
    // Nested groups are joined with a slash to form the key. The user's file sets only AC, so AC
    // gives 0 and Battery keeps the system's 16.
    EXPECT_EQ(config->at("AC/HandleButtonEvents").at("powerButtonAction"), "0");
    EXPECT_EQ(config->at("Battery/HandleButtonEvents").at("powerButtonAction"), "16");
    // The same folder list now leads to a file that exists but cannot be read, which voids the
    // answer even though the other two files are intact.
    root.block("/nowhere/powermanagementprofilesrc");
    EXPECT_FALSE(read_kde_power_profiles(folders));
}
}  // namespace
