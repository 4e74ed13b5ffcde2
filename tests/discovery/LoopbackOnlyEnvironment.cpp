// Every test of this suite runs under the network guard, set here rather than
// taken from the program directory's settings file, so that no run of the
// suite (from any folder, with any environment) can send outside loopback.

#include "foundation/SecretSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LoopbackOnlyEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse("LoopbackOnly=1")));
    }
    void TearDown() override { SecretSettings::Install(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new LoopbackOnlyEnvironment);

} // namespace
