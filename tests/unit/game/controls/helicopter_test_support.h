#pragma once
// What the helicopter tests share beyond the physics context: the engine's and the game's
// component types, the host and the input axes clean before and after each test, and the parts
// of the helicopter a test flies (set by the fixture that builds or loads it).
#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HelicopterController.h"
#include "game/game_types.h"
#include "platform/host/host.h"
#include "platform/input/axes.h"
#include "platform/platform_types.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {

class HelicopterContext : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
        Host::reset();
        Axes::reset();
    }
    void TearDown() override {
        Host::reset();
        Axes::reset();
        PhysicsTest::TearDown();
    }

    HelicopterController* heli = nullptr;
    RigidBody* body = nullptr;
    HeliControlsMobile* buttons = nullptr;
};

} // namespace ll::test
