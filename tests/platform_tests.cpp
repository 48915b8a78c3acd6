#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/platform_face.h"

namespace {
// A program that forgot to install its face ends at its first operation,
// saying so, rather than running on a machine no one sees.
TEST(PlatformDeathTest, AnOperationWithNoFaceInstalledEndsTheProgram) {
    install_platform_face(nullptr);
    EXPECT_DEATH(read_key(), "vorta: read_key: no face of the machine is installed");
    EXPECT_DEATH(speaker_on(795), "vorta: speaker: no face of the machine is installed");
    headless_reset();  // installs the headless face again for the tests after
}
}  // namespace
