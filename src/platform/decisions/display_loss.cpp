/*
 * Maps the kind of display and its reported error to a fixed sentence, or to nullptr when there is
 * nothing to report; the strings are literals, so the caller never frees them.
 */
#include "platform/decisions/display_loss.h"

#include <cerrno>

namespace {
constexpr const char* COMPOSITOR_GONE =
    "the desktop has gone (its Wayland compositor ended, crashed or was logged out)";
// The compositor cuts off a client it finds breaking the protocol.
constexpr const char* COMPOSITOR_REFUSED =
    "the desktop's Wayland compositor cut the toy off (it reported a protocol error)";
constexpr const char* X_SERVER_GONE =
    "the desktop has gone (its X server ended, crashed or was logged out)";
}  // namespace

const char* display_loss_reason(DisplayKind kind, int error) {
    switch (kind) {
        case DisplayKind::WAYLAND:
            if (error == 0) return nullptr;
            // EPROTO alone means a protocol error; another failure, such as EPIPE, counts as the
            // desktop having gone.
            return error == EPROTO ? COMPOSITOR_REFUSED : COMPOSITOR_GONE;
        case DisplayKind::X11:
            return X_SERVER_GONE;
        case DisplayKind::NONE:
            break;
    }
    return nullptr;
}
