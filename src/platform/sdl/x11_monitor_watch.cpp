/*
 * Turns the X server's notices of a changed screen layout into a single flag. Starting selects the
 * events on the root window of the given connection; whoever reads that connection passes each
 * event in, and the flag stays raised until it is taken, so a burst of events counts as one
 * change.
 */
#include "platform/sdl/x11_monitor_watch.h"

#include <xcb/randr.h>

namespace {
constexpr uint16_t RANDR_CHANGES = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE;

xcb_window_t root = XCB_NONE;
uint8_t randr_event_base = 0;
bool randr_present = false;
bool changed = false;
}  // namespace

void x11_monitor_watch_start(xcb_connection_t* connection) {
    x11_monitor_watch_stop();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup == nullptr) return;
    root = xcb_setup_roots_iterator(setup).data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // The reply belongs to xcb's cache for the connection and must not be freed.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    randr_present = randr != nullptr && randr->present != 0;
    if (randr_present) {
        // The server assigns extension event numbers at run time: with a base of 89, the two RandR
        // events arrive as 89 and 90.
        randr_event_base = randr->first_event;
        xcb_randr_select_input(connection, root, RANDR_CHANGES);
    }
    xcb_flush(connection);
}

void x11_monitor_watch_stop() {
    root = XCB_NONE;
    randr_present = false;
    changed = false;
}

bool x11_monitor_watch_event(const xcb_generic_event_t* event) {
    if (root == XCB_NONE) return false;
    // The top bit marks events sent by another client; without it, 0x96 becomes 0x16,
    // ConfigureNotify.
    const uint8_t type = event->response_type & ~0x80;
    const bool about_monitors =
        (type == XCB_CONFIGURE_NOTIFY &&
         reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root) ||
        (randr_present && (type == randr_event_base + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                           type == randr_event_base + XCB_RANDR_NOTIFY));
    if (about_monitors) changed = true;
    return about_monitors;
}

bool x11_monitor_watch_take_change() {
    const bool was = changed;
    changed = false;
    return was;
}
