#include "platform/decisions/power_keys.h"

#include <cstring>

namespace {
// The bus's own answers when nobody owns a name: there is no logind (a
// machine without systemd, a container, a bus of a test).
constexpr const char* NO_SUCH_NAME_ERRORS[] = {
    "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.NameHasNoOwner",
};
// The bus could not start a logind it knows of (org.freedesktop.DBus.Error.
// Spawn.ChildExited, .ServiceNotFound and the like).
constexpr const char* SPAWN_ERRORS_PREFIX = "org.freedesktop.DBus.Error.Spawn.";
}  // namespace

PowerKeysRefusal power_keys_refusal(const char* error_name) {
    if (error_name == nullptr) return PowerKeysRefusal::SAY_IT;
    for (const char* name : NO_SUCH_NAME_ERRORS) {
        if (std::strcmp(error_name, name) == 0) return PowerKeysRefusal::NOTHING_TO_SAY;
    }
    if (std::strncmp(error_name, SPAWN_ERRORS_PREFIX, std::strlen(SPAWN_ERRORS_PREFIX)) == 0) {
        return PowerKeysRefusal::NOTHING_TO_SAY;
    }
    return PowerKeysRefusal::SAY_IT;
}
