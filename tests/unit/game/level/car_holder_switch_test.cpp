// The rig switch: which rig each level keeps, and what the chase camera and the minimap are
// pointed at (through any component that follows a target).
#include <functional>

#include "game/level/CarHolderSwitch.h"
#include "game/level/PlayerPositionManager.h"
#include "platform/core/target_follower.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Stands in for the driving package's chase camera and for the minimap.
class FakeFollower : public Component, public TargetFollower {
    LL_COMPONENT(FakeFollower)
public:
    static void reflect(TypeBuilder<FakeFollower>&) {}
    SceneObject followTarget() const override { return target; }
    // Counting the calls lets a test tell a follower that was left alone from one that was given a
    // target.
    void setFollowTarget(SceneObject t) override {
        target = t;
        ++calls;
    }
    SceneObject target;
    int calls = 0;
};

TEST(RigTable, EveryLevelNumberMapsToItsRig) {
    // The index is the level and the value its rig: 1 is the truck, 2 the ambulance, 3 the
    // helicopter. Level 9, for example, gives 2.
    const int expected[] = {1, 1, 3, 1, 3, 1, 2, 1, 1, 2};
    for (int level = 0; level < 10; ++level) EXPECT_EQ(CarHolderSwitch::rigOf(level), expected[level]) << level;
    // Numbers outside 0 to 9 give 0, meaning no rig, including both ends of the int range. The
    // smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    for (int level : {-1, 10, 11, -2147483647 - 1, 2147483647}) EXPECT_EQ(CarHolderSwitch::rigOf(level), 0) << level;
}

class RigSwitchTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<FakeFollower>();
        TypeRegistry::instance().add<CarHolderSwitch>();
        auto& w = World::instance();
        truck = w.createObject("Truck");
        ambulance = w.createObject("Ambulance");
        helicopter = w.createObject("Helicopter");
        // The rigs begin switched off, so an active one afterwards was activated by the switch.
        for (SceneObject rig : {truck, ambulance, helicopter}) rig.setActive(false);
        helicopter.setPosition(Vec3(5.0f, 20.0f, -3.0f));
        SceneObject camera = w.createObject("ChaseCamera");
        chase = camera.addComponent<FakeFollower>();
        // The target is written directly and not through setFollowTarget, so calls stays 0 and the
        // test of the helicopter level can expect exactly that.
        chase->target = previous = w.createObject("Previous");
        SceneObject map = w.createObject("Minimap");
        minimap = map.addComponent<FakeFollower>();
        controls = w.createObject("DrivingControls");
        heliObjects = w.createObject("HelicopterObjects");
        spawner = w.createObject("Traffic");
        // The spawner starts away from the origin, so a local position of zero after the switch
        // proves that it was moved onto the rig and not just re-parented.
        spawner.setPosition(Vec3(1.0f, 2.0f, 3.0f));
    }
    void TearDown() override {
        // The level is static and would otherwise carry over into the next test.
        PlayerPositionManager::currentLevel = 0;
        WorldTest::TearDown();
    }
    // `adjust` edits the designer fields before the switch is created.
    CarHolderSwitch* makeSwitch(int level, const std::function<void(CarHolderSwitch&)>& adjust = {}) {
        // The level has to be set before the object is activated, because the switch chooses its
        // rig from it on creation.
        PlayerPositionManager::currentLevel = level;
        SceneObject o = World::instance().createObject("RigSwitch");
        o.setActive(false);   // fields first, creation when activated, as a scene load does
        auto* s = o.addComponent<CarHolderSwitch>();
        s->Player1 = truck;
        s->Player2 = ambulance;
        s->Player3 = helicopter;
        s->DrvCamera = chase->object();
        s->DrvCanvas = controls;
        s->Map = minimap->object();
        s->HelicopterAsset = heliObjects;
        s->trafficSpawner = spawner;
        // It runs after the default fields are filled in, so a test overrides only what it needs,
        // and before activation, while a change still has an effect.
        if (adjust) adjust(*s);
        o.setActive(true);
        frames(1);   // destruction takes effect at the end of the frame
        return s;
    }
    SceneObject truck, ambulance, helicopter, previous, controls, heliObjects, spawner;
    FakeFollower* chase = nullptr;
    FakeFollower* minimap = nullptr;
};

TEST_F(RigSwitchTest, ARoadLevelPointsTheChaseCameraAndTheMinimapAtItsRig) {
    // Level 9 keeps rig 2, the ambulance. The handles of the destroyed objects then test false,
    // while the driving controls stay and the helicopter's objects go.
    makeSwitch(9);
    EXPECT_TRUE(ambulance.activeSelf());
    EXPECT_EQ(chase->target, ambulance);
    EXPECT_EQ(minimap->target, ambulance);
    EXPECT_FALSE(truck);
    EXPECT_FALSE(helicopter);
    EXPECT_FALSE(heliObjects);
    EXPECT_TRUE(controls);
    EXPECT_EQ(spawner.parent(), ambulance);
    EXPECT_EQ(spawner.localPosition(), Vec3(0.0f));
}

TEST_F(RigSwitchTest, AHelicopterLevelLeavesTheChaseCameraAlone) {
    // Level 4 keeps rig 3. The chase camera keeps its earlier target with no call at all, and the
    // driving controls are removed in place of the helicopter's objects.
    makeSwitch(4);
    EXPECT_TRUE(helicopter.activeSelf());
    EXPECT_EQ(chase->calls, 0);
    EXPECT_EQ(chase->target, previous);
    EXPECT_EQ(minimap->target, helicopter);
    EXPECT_FALSE(truck);
    EXPECT_FALSE(ambulance);
    EXPECT_FALSE(controls);
    EXPECT_TRUE(heliObjects);
    EXPECT_EQ(spawner.parent(), helicopter);
    // With a local position of zero under the helicopter, the spawner's world position equals the
    // helicopter's own.
    EXPECT_EQ(spawner.position(), Vec3(5.0f, 20.0f, -3.0f));
}

TEST_F(RigSwitchTest, ALevelWithoutARigChangesNothing) {
    // Level -1 maps to rig 0, so nothing is activated, destroyed, re-parented or pointed anywhere.
    makeSwitch(-1);
    for (SceneObject rig : {truck, ambulance, helicopter}) {
        ASSERT_TRUE(rig);
        EXPECT_FALSE(rig.activeSelf());
    }
    EXPECT_EQ(chase->calls + minimap->calls, 0);
    EXPECT_TRUE(controls);
    EXPECT_TRUE(heliObjects);
    EXPECT_FALSE(spawner.parent());
}

TEST_F(RigSwitchTest, AMissingOrUnfitFollowerIsReportedByFieldAndTheRestStillHappens) {
    SceneObject plain = World::instance().createObject("PlainCamera");
    // Level 0 keeps the truck. One field holds an object without a follower and two are empty;
    // each gets its own report, and the truck is still activated, the other rigs removed and the
    // spawner attached.
    makeSwitch(0, [&](CarHolderSwitch& s) {
        s.DrvCamera = plain;
        s.Map = SceneObject();
        s.HelicopterAsset = SceneObject();
    });
    EXPECT_TRUE(logged("CarHolderSwitch on /RigSwitch: DrvCamera (/PlainCamera) has no component that follows a target"));
    EXPECT_TRUE(logged("CarHolderSwitch on /RigSwitch: Map is not set"));
    EXPECT_TRUE(logged("CarHolderSwitch on /RigSwitch: HelicopterAsset is not set"));
    EXPECT_TRUE(truck.activeSelf());
    EXPECT_FALSE(ambulance);
    EXPECT_FALSE(helicopter);
    EXPECT_EQ(spawner.parent(), truck);
}

} // namespace
} // namespace ll::test
