#pragma once
#include <optional>
#include <string>
#include <vector>

#include "check/console_switch.h"
#include "check/desktop_settings.h"
#include "check/findings.h"
#include "check/kernel_keys.h"

// Reads the machine's settings files, each under `root`: "/" for the
// machine itself, a folder of fixtures in the tests. Only reads.

FileText read_file_under(const std::string& root, const std::string& path);

// The names in a folder; an empty list for a folder that is not there,
// nullopt for one that cannot be read.
std::optional<std::vector<std::string>> list_folder_under(const std::string& root,
                                                          const std::string& path);

// /proc/sys/kernel/sysrq; UNREADABLE when /proc/sys/kernel itself is not
// there to tell a kernel without the key from no /proc at all.
FileText read_sysrq(const std::string& root);
FileText read_kernel_cmdline(const std::string& root);

// logind.conf (the first of systemd's folders that has one) and its
// drop-ins, as systemd lays them over each other; nullopt when one of them
// cannot be read.
std::optional<LogindKeys> read_logind_settings(const std::string& root);

// xorg.conf and the xorg.conf.d folders, as X.Org reads them.
std::optional<XorgVtSwitch> read_xorg_configuration(const std::string& root);

// powermanagementprofilesrc in each of `config_folders` (the user's first,
// then XDG_CONFIG_DIRS'), laid over each other as KConfig does.
std::optional<KdeConfig> read_kde_power_profiles(const std::vector<std::string>& config_folders);
