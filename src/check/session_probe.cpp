/*
 * Finds out which servers stand behind the session's sockets by connecting to them and hanging up
 * again. The socket's peer gives a process id, and /proc turns that into the name of the
 * compositor or X server. Wayland is also spoken to: during the round trips in look_at_wayland,
 * libwayland calls the listeners, which write what they hear into the look or into a
 * WaylandQuestion on that function's stack. For X11 and sound a successful connect is the whole
 * answer. What fails leaves its fields at their defaults, so a look without an answer is a normal
 * result.
 */
#include "check/session_probe.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// ---- Processes behind sockets ----

std::string process_name(pid_t pid) {
    // For a process that is gone, or for the id 0, the file cannot be opened and the name stays
    // empty, which the callers take as unknown.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

pid_t parent_of(pid_t pid) {
    // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold spaces.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Searches from the end because the name may itself hold a ')'. From "12 (a) b) S 7 ..." this
    // leaves " S 7 ...", so the state is S and the parent 7.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream rest(line.substr(name_end + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// The process at the other end of a Unix socket (0: none this process can
// see, as from another pid namespace).
pid_t peer_of(int fd) {
    // For a connected client these are the credentials of the process that called listen on the
    // socket, so a wrapper that makes the socket for its server is what shows up here.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
    return peer.pid;
}

// A connection to a Unix socket at `path` ('@' first: the abstract
// namespace); -1 when nobody answers.
int connect_unix(const std::string& path) {
    sockaddr_un address{};
    // The path must leave room for the closing zero byte: Linux gives sun_path 108 bytes, so 107
    // characters are the most that fit.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t size = sizeof address;
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
        // An abstract name is every byte up to the given size, zeros included, so the full struct
        // size would name another socket. "@/tmp/.X11-unix/X0" has 18 characters, which with the 2
        // bytes before sun_path makes 20.
        size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Connecting tells more than looking for the file: a socket file left behind by a dead server is
// still there but refuses the connection.
bool answers(const std::string& path) {
    const int fd = connect_unix(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// ---- Wayland ----

struct WaylandQuestion {
    // `look` is borrowed from look_at_wayland, which also destroys the `seat` that global binds.
    // The struct has to live as long as events are dispatched, since the listeners hold its
    // address.
    WaylandLook* look;
    wl_seat* seat = nullptr;
    bool seat_has_keyboard = false;
};

// `data` is the WaylandLook itself here, not the WaylandQuestion the other listeners get. The
// descriptor belongs to this function once the event arrives, so it is closed on every path, also
// when the format is not understood or the mapping fails.
void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* look = static_cast<WaylandLook*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The size normally counts the closing zero byte, which strnlen keeps out of the
            // string. It also stops at `size` if there is no zero.
            look->keymap.assign(static_cast<const char*>(text),
                                strnlen(static_cast<const char*>(text), size));
            look->keyboard = true;
            munmap(text, size);
        }
    }
    close(fd);
}
// These do nothing but must be there: libwayland aborts the program when an event arrives whose
// listener entry is null.
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener KEYBOARD_LISTENER = {keymap, enter, leave, key, modifiers, repeat_info};

void capabilities(void* data, wl_seat*, uint32_t what) {
    static_cast<WaylandQuestion*>(data)->seat_has_keyboard =
        (what & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener SEAT_LISTENER = {capabilities, seat_name};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* question = static_cast<WaylandQuestion*>(data);
    // Only the first seat is bound; the keyboard of any further seat is not looked at.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && question->seat == nullptr) {
        question->look->seat = true;
        // Version 1 has all it takes: the capabilities and the keyboard's keymap.
        question->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(question->seat, &SEAT_LISTENER, question);
    }
    // It is enough that the compositor offers this global, so it is noted and not bound.
    if (std::strcmp(interface, "zwp_keyboard_shortcuts_inhibit_manager_v1") == 0) {
        question->look->shortcuts_inhibit = true;
    }
}
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {global, global_remove};
}  // namespace

WaylandLook look_at_wayland(const std::string& wayland_display) {
    WaylandLook look;
    if (wayland_display.empty()) return look;
    wl_display* display = wl_display_connect(wayland_display.c_str());
    if (display == nullptr) return look;
    look.compositor = process_name(peer_of(wl_display_get_fd(display)));
    WaylandQuestion question{&look};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &question);
    // The globals, then the seat's capabilities, then the keyboard's keymap.
    look.answered = wl_display_roundtrip(display) >= 0;
    wl_keyboard* keyboard = nullptr;
    // The seat is bound during the first round trip, so its capabilities can only arrive in a
    // second one. If that one fails, the look still counts as answered, only without a keyboard.
    if (look.answered && question.seat != nullptr && wl_display_roundtrip(display) >= 0 &&
        question.seat_has_keyboard) {
        keyboard = wl_seat_get_keyboard(question.seat);
        wl_keyboard_add_listener(keyboard, &KEYBOARD_LISTENER, &look);
        wl_display_roundtrip(display);
    }
    // The objects go before the display, because destroying them still uses its connection.
    if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
    if (question.seat != nullptr) wl_seat_destroy(question.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return look;
}

X11Look look_at_x11(const std::string& display) {
    X11Look look;
    // [host]:number[.screen]; only "" and "unix" are this machine's sockets.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return look;
    const std::string host = display.substr(0, colon);
    // For ":0.1" the colon is at 0 and the dot at 2, which leaves one character, "0". Without a
    // dot the length comes out huge and substr stops at the end, so ":10" gives "10".
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if ((!host.empty() && host != "unix") || number.empty() ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return look;
    }
    const std::string socket = "/tmp/.X11-unix/X" + number;
    // Tries the abstract socket first and the one in the file system after it, since a server may
    // listen on only one of them.
    int fd = connect_unix("@" + socket);
    if (fd < 0) fd = connect_unix(socket);
    if (fd < 0) return look;
    look.answered = true;
    const pid_t server = peer_of(fd);
    close(fd);
    // Without a visible process the server has still answered; only its name stays empty.
    if (server > 0) {
        look.server = process_name(server);
        if (look.server == "Xwayland") look.server_parent = process_name(parent_of(server));
    }
    return look;
}

SoundLook look_at_sound(const std::string& runtime_dir, const std::string& pipewire_remote,
                        const std::string& pulse_server) {
    SoundLook sound;
    const std::string remote = pipewire_remote.empty() ? "pipewire-0" : pipewire_remote;
    // A remote that starts with a slash is a full path. Any other is a name in the runtime folder,
    // as in /run/user/1000/pipewire-0, and without that folder it counts as not answering.
    sound.pipewire = remote[0] == '/' ? answers(remote)
                                      : !runtime_dir.empty() && answers(runtime_dir + "/" + remote);
    std::string pulse = runtime_dir.empty() ? "" : runtime_dir + "/pulse/native";
    // PULSE_SERVER replaces the usual socket altogether. "unix:/tmp/pulse" loses its first 5
    // characters and is tried as "/tmp/pulse", while a value such as "tcp:host" has no leading
    // slash afterwards and is not tried.
    if (!pulse_server.empty()) {
        pulse = pulse_server.rfind("unix:", 0) == 0 ? pulse_server.substr(5) : pulse_server;
    }
    sound.pulseaudio = !pulse.empty() && pulse[0] == '/' && answers(pulse);
    return sound;
}
