// Every test process registers the engine's and the game's component types before its first
// test, so a test run alone (as CTest does) finds the same types as the whole suite.
#include <gtest/gtest.h>

#include "game/game_types.h"
#include "platform/platform_types.h"

namespace {

class TypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ll::registerPlatformTypes();
        ll::registerGameTypes();
    }
};

[[maybe_unused]] ::testing::Environment* const kTypes = ::testing::AddGlobalTestEnvironment(new TypesEnvironment);

} // namespace
