/*
 * Reads text files and folder listings and turns them into the settings that the check judges. The
 * readers all come down to read_file_under and list_folder_under, which keep a file that is
 * missing apart from one that cannot be read. In the readers that lay several files over each
 * other, a missing file is passed over, while an unreadable one makes the whole result nullopt, so
 * that half a configuration is not judged as if it were all of it. Those readers gather their
 * state in one object, to which the texts are applied one after another, so the order of the files
 * decides the outcome.
 */
#include "check/machine_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// `path` has to start with a slash, since nothing is put between the two parts. One trailing slash
// of the root is cut for that reason: "/tmp/fixture/" and "/proc/cmdline" give
// "/tmp/fixture/proc/cmdline". An empty root means the machine itself, like "/".
std::string under(const std::string& root, const std::string& path) {
    if (root.empty() || root == "/") return path;
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + path;
}

// stat follows symbolic links, so a link to a folder counts as one. Any failure of stat counts as
// no folder.
bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first of the paths that is there, or nullopt; `unreadable` is set
// when the first one there cannot be read.
std::optional<FileText> first_file(const std::string& root, const std::vector<std::string>& paths,
                                   bool& unreadable) {
    for (const std::string& path : paths) {
        FileText file = read_file_under(root, path);
        // An unreadable file also ends the search: it stands before the later ones, and taking one
        // of those instead would give settings that are not in force. The flag is set here but not
        // cleared, so the caller has to start it as false.
        if (file.found == Found::UNREADABLE) unreadable = true;
        if (file.found != Found::MISSING) return file;
    }
    return std::nullopt;
}
}  // namespace

FileText read_file_under(const std::string& root, const std::string& path) {
    const int fd = open(under(root, path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that some part of the path is not a folder, so the file cannot be there
        // either. Other errors, such as EACCES, leave open that it exists, which must not pass for
        // MISSING.
        return {errno == ENOENT || errno == ENOTDIR ? Found::MISSING : Found::UNREADABLE, ""};
    }
    FileText file{Found::READ, ""};
    char buffer[4096];
    // Reads until the end instead of asking for the size first, because files under /proc commonly
    // report a size of 0.
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal broke in before any byte was handed over, so nothing is lost by asking
            // again.
            if (errno == EINTR) continue;
            // Throws away what was gathered so far, so that nobody judges a cut text. A folder
            // ends here too: open accepts it for reading, but read then fails with EISDIR.
            file = {Found::UNREADABLE, ""};
            break;
        }
        file.text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return file;
}

std::optional<std::vector<std::string>> list_folder_under(const std::string& root,
                                                          const std::string& path) {
    DIR* folder = opendir(under(root, path).c_str());
    if (folder == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    // The names come in whatever order the file system gives them; sorting is left to those who
    // use the list.
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return names;
}

FileText read_sysrq(const std::string& root) {
    if (!is_folder(under(root, "/proc/sys/kernel"))) return {Found::UNREADABLE, ""};
    return read_file_under(root, "/proc/sys/kernel/sysrq");
}

FileText read_kernel_cmdline(const std::string& root) {
    return read_file_under(root, "/proc/cmdline");
}

namespace {
// systemd's folders, highest priority first (Debian 12 has /lib as /usr/lib).
const std::vector<std::string> SYSTEMD_FOLDERS = {"/etc/systemd", "/run/systemd",
                                                  "/usr/local/lib/systemd", "/usr/lib/systemd"};

// Folders of drop-ins or configuration files, each as listed; nullopt when
// one cannot be read.
std::optional<std::vector<FolderListing>> list_folders(const std::string& root,
                                                       const std::vector<std::string>& folders) {
    // Every folder gets an entry, an absent one with an empty list of names, so the listings match
    // `folders` in number and order. Priority is carried by that order, and
    // read_xorg_configuration relies on the count when it takes front().
    std::vector<FolderListing> listings;
    for (const std::string& folder : folders) {
        std::optional<std::vector<std::string>> names = list_folder_under(root, folder);
        if (!names) return std::nullopt;
        listings.push_back({folder, std::move(*names)});
    }
    return listings;
}

// Reads the files in order, handing each one's text over; false when one
// cannot be read. A file gone since it was listed counts for nothing.
template <typename Apply>
bool read_in_order(const std::string& root, const std::vector<std::string>& paths, Apply apply) {
    // When this returns false, the texts before the unreadable one have already been applied, so
    // the caller must drop its state and not use it.
    for (const std::string& path : paths) {
        const FileText file = read_file_under(root, path);
        if (file.found == Found::UNREADABLE) return false;
        if (file.found == Found::READ) apply(file.text);
    }
    return true;
}
}  // namespace

std::optional<LogindKeys> read_logind_settings(const std::string& root) {
    std::vector<std::string> mains;
    std::vector<std::string> drop_in_folders;
    // Both lists keep the priority order but are used differently: only the first logind.conf
    // found counts, while drop-ins are gathered from all four folders. So /etc/systemd/logind.conf
    // hides the whole of /usr/lib/systemd/logind.conf, but not the files in
    // /usr/lib/systemd/logind.conf.d.
    for (const std::string& folder : SYSTEMD_FOLDERS) {
        mains.push_back(folder + "/logind.conf");
        drop_in_folders.push_back(folder + "/logind.conf.d");
    }
    bool unreadable = false;
    const std::optional<FileText> main = first_file(root, mains, unreadable);
    const std::optional<std::vector<FolderListing>> listings = list_folders(root, drop_in_folders);
    if (unreadable || !listings) return std::nullopt;
    // Starts from logind's defaults, which stand for each key that no file sets. The main file
    // goes first because drop-ins have to win over it.
    LogindKeys keys;
    if (main) apply_logind_conf(main->text, keys);
    const bool read =
        read_in_order(root, drop_ins_in_order(*listings),
                      [&keys](const std::string& text) { apply_logind_conf(text, keys); });
    if (!read) return std::nullopt;
    return keys;
}

std::optional<XorgVtSwitch> read_xorg_configuration(const std::string& root) {
    // X.Org's search paths on Debian (its prefix is /usr).
    const std::vector<std::string> mains = {"/etc/X11/xorg.conf", "/etc/xorg.conf",
                                            "/usr/etc/X11/xorg.conf", "/usr/lib/X11/xorg.conf"};
    const std::vector<std::string> folders = {"/etc/X11/xorg.conf.d", "/etc/xorg.conf.d",
                                              "/usr/etc/X11/xorg.conf.d",
                                              "/usr/lib/X11/xorg.conf.d"};
    bool unreadable = false;
    const std::optional<FileText> main = first_file(root, mains, unreadable);
    const std::optional<std::vector<FolderListing>> listings = list_folders(root, folders);
    // Listed apart from the others because xorg_files_in_order takes this folder as an argument of
    // its own.
    const std::optional<std::vector<FolderListing>> system =
        list_folders(root, {"/usr/share/X11/xorg.conf.d"});
    if (unreadable || !listings || !system) return std::nullopt;
    XorgVtSwitch state;
    if (main) apply_xorg_conf(main->text, state);
    const std::vector<std::string> files =
        xorg_files_in_order(std::nullopt, *listings, system->front());
    const bool read = read_in_order(
        root, files, [&state](const std::string& text) { apply_xorg_conf(text, state); });
    if (!read) return std::nullopt;
    return state;
}

std::optional<KdeConfig> read_kde_power_profiles(const std::vector<std::string>& config_folders) {
    KdeConfig config;
    // The least important first, so that the user's entries win.
    for (auto folder = config_folders.rbegin(); folder != config_folders.rend(); ++folder) {
        // The folders come from the environment as full paths, so the root is "/" here and the
        // path stays as it is. If no folder has the file, the result is a KdeConfig to which
        // nothing was applied, not nullopt.
        const FileText file = read_file_under("/", *folder + "/powermanagementprofilesrc");
        if (file.found == Found::UNREADABLE) return std::nullopt;
        if (file.found == Found::READ) apply_kde_config(file.text, config);
    }
    return config;
}
