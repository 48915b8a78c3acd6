/*
 * Decides which SDL video drivers to try and in what order, and answers questions about a driver
 * by its name. A list the user asked for replaces the choice made from the two display variables.
 * The functions read only their arguments and constants, so the same input gives the same answer.
 */
#include "platform/decisions/driver_choice.h"

#include <strings.h>
#include <sys/un.h>

#include <cstring>

namespace {
constexpr const char* WAYLAND_DRIVER = "wayland";
constexpr const char* X11_DRIVER = "x11";
// SDL 2.26's drivers that make windows in memory only.
constexpr const char* DRIVERS_SHOWING_NOTHING[] = {"dummy", "evdev", "offscreen"};
// libwayland's socket when WAYLAND_DISPLAY is not set.
constexpr const char* DEFAULT_WAYLAND_DISPLAY = "wayland-0";

// An OpenGL ES 2 renderer loads less of Mesa than a desktop OpenGL one.
constexpr const char* ANY_TEXTURE_FRAMEBUFFER = "1";
constexpr const char* OWN_FRAMEBUFFER_FIRST[] = {OWN_FRAMEBUFFER, GLES2_TEXTURE_FRAMEBUFFER,
                                                 ANY_TEXTURE_FRAMEBUFFER, nullptr};
// On Wayland the toy draws into buffers of its own: SDL is to make none.
constexpr const char* OWN_BUFFERS_ONLY[] = {OWN_FRAMEBUFFER, nullptr};

bool is_set(const char* value) {
    return value != nullptr && *value != '\0';
}

// A name that does not fit is dropped whole, since a shortened one could name something else.
// `length` leaves out the NUL, so a name as long as the buffer is already too long.
void add(VideoDriverList& list, const char* name, std::size_t length) {
    if (list.count == MAX_VIDEO_DRIVERS || length >= VIDEO_DRIVER_NAME_BYTES) return;
    std::memcpy(list.names[list.count], name, length);
    list.names[list.count][length] = '\0';
    ++list.count;
}
}  // namespace

VideoDriverList choose_video_drivers(const char* asked, const char* wayland_display,
                                     const char* x11_display) {
    VideoDriverList list{};
    if (is_set(asked)) {
        // Empty items are skipped: "x11,,wayland" has items of length 3, 0 and 7 and gives x11,
        // then wayland.
        for (const char* item = asked; *item != '\0';) {
            const char* end = std::strchr(item, ',');
            const std::size_t length = end == nullptr ? std::strlen(item) : end - item;
            if (length > 0) add(list, item, length);
            if (end == nullptr) break;
            item = end + 1;
        }
        // Returns even with an empty list: "," asks for no driver, and the display variables are
        // not consulted instead.
        return list;
    }
    // Wayland goes first, so a session that sets both variables, as with Xwayland, tries X11
    // second.
    if (is_set(wayland_display)) add(list, WAYLAND_DRIVER, std::strlen(WAYLAND_DRIVER));
    if (is_set(x11_display)) add(list, X11_DRIVER, std::strlen(X11_DRIVER));
    return list;
}

const char* why_no_video_driver(const char* asked) {
    return is_set(asked) ? "SDL_VIDEODRIVER names no driver"
                         : "no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set";
}

bool video_driver_is_wayland(const char* name) {
    return strcasecmp(name, WAYLAND_DRIVER) == 0;
}

bool video_driver_is_x11(const char* name) {
    return strcasecmp(name, X11_DRIVER) == 0;
}

bool video_driver_shows_nothing(const char* name) {
    for (const char* invisible : DRIVERS_SHOWING_NOTHING) {
        if (strcasecmp(name, invisible) == 0) return true;
    }
    return false;
}

bool wayland_socket_path_fits(const char* runtime_dir, const char* wayland_display) {
    const char* name = is_set(wayland_display) ? wayland_display : DEFAULT_WAYLAND_DISPLAY;
    std::size_t length = std::strlen(name);
    // An absolute name is the whole path; otherwise the directory and a slash precede it:
    // "/run/user/1000" and "wayland-0" make 14 + 1 + 9 = 24.
    if (name[0] != '/') length += (runtime_dir != nullptr ? std::strlen(runtime_dir) : 0) + 1;
    // Strictly less, because the path's NUL must fit too.
    return length < sizeof(sockaddr_un{}.sun_path);
}

// Both lists end in nullptr, which is where a caller's walk has to stop.
const char* const* window_framebuffer_choices(const char* driver) {
    return video_driver_is_wayland(driver) ? OWN_BUFFERS_ONLY : OWN_FRAMEBUFFER_FIRST;
}

const char* audio_driver_order(bool has_sound_card) {
    return has_sound_card ? "pipewire,pulseaudio,alsa" : "pipewire,pulseaudio";
}
