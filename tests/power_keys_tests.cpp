#include <gtest/gtest.h>

#include "platform/decisions/power_keys.h"

namespace {
struct RefusalCase {
    const char* error_name;
    PowerKeysRefusal expected;
};

TEST(PowerKeys, OnlyLogindItselfOrTheBusRefusingIsSaid) {
    const RefusalCase cases[] = {
        // No logind on the bus, or none the bus could start: nothing to hold.
        {"org.freedesktop.DBus.Error.ServiceUnknown", PowerKeysRefusal::NOTHING_TO_SAY},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", PowerKeysRefusal::NOTHING_TO_SAY},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", PowerKeysRefusal::NOTHING_TO_SAY},
        {"org.freedesktop.DBus.Error.Spawn.ServiceNotFound", PowerKeysRefusal::NOTHING_TO_SAY},
        // polkit said no, the bus's policy said no, logind took too long.
        {"org.freedesktop.DBus.Error.AccessDenied", PowerKeysRefusal::SAY_IT},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", PowerKeysRefusal::SAY_IT},
        {"org.freedesktop.DBus.Error.NoReply", PowerKeysRefusal::SAY_IT},
        {"org.freedesktop.login1.OperationInProgress", PowerKeysRefusal::SAY_IT},
        // Only the whole prefix counts.
        {"org.freedesktop.DBus.Error.Spawn", PowerKeysRefusal::SAY_IT},
        {"org.freedesktop.DBus.Error.ServiceUnknownish", PowerKeysRefusal::SAY_IT},
        {"", PowerKeysRefusal::SAY_IT},
        {nullptr, PowerKeysRefusal::SAY_IT},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(power_keys_refusal(c.error_name), c.expected)
            << (c.error_name != nullptr ? c.error_name : "(null)");
    }
}
}  // namespace
