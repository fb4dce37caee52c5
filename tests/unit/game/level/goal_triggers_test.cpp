// Goal and hazard triggers, the checkpoint route and its pointer: the parts a scenario cannot
// reach easily (a vehicle whose collider sits on a child, gone listeners, a broken route, the
// gradual turn).
#include "game/level/Checkpoint.h"
#include "game/level/CheckpointController.h"
#include "game/level/DestinationManager.h"
#include "game/level/LookAtTargetController.h"
#include "game/level/PlayerCollisionDetector.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

TEST(HazardTags, WaterFailsByVolumeAndHitPedestriansOnlyByHit) {
    struct Case {
        const char* tag;
        bool onTrigger;
        bool onCollision;
    };
    const Case cases[] = {
        {"Water", true, true},
        {"Pedestrain", false, true},
        {"FemalePedestrain", false, true},
        {"water", false, false},        // exact, case included
        {"Pedestrian", false, false},   // the content's spelling, not the dictionary's
        {"Player", false, false},
        {"Untagged", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerCollisionDetector::failsOnTrigger(c.tag), c.onTrigger) << c.tag;
        EXPECT_EQ(PlayerCollisionDetector::failsOnCollision(c.tag), c.onCollision) << c.tag;
    }
}

class DestinationTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        carCamera = object("CarCamera");
        destinationCamera = object("DestinationCamera");
        SceneObject d = object("Destination");
        destination = d.addComponent<DestinationManager>();
        destination->Tag = "Player";
        destination->carCamra = carCamera;
        destination->DestinationCamra = destinationCamera;
        destination->awake();   // fields were set after creation, as a scene file would have them
    }
    DestinationManager* destination = nullptr;
    SceneObject carCamera, destinationCamera;
};

TEST_F(DestinationTest, AVehicleWhoseColliderIsOnAChildIsNotStoppedButStillArrives) {
    EXPECT_FALSE(destinationCamera.activeSelf());
    SceneObject truck = object("Truck");
    RigidBody* body = addBody(truck, 1000.0f, false);
    SceneObject cab = object("Cab", Vec3(0.0f), truck);
    cab.setTag("Player");
    addBox(cab, Vec3(2.0f));

    destination->onTriggerEnter(Contact{cab, truck});
    EXPECT_TRUE(logged("inside the triggerEnterCab"));
    EXPECT_TRUE(destinationCamera.activeSelf());
    EXPECT_FALSE(carCamera.activeSelf());
    EXPECT_FALSE(destination->playerRigidbody);   // the cab has no body of its own

    frames(70);   // past the stop
    EXPECT_FALSE(body->isKinematic);
    frames(120);  // past the completion, with no flow controller in this world
    EXPECT_TRUE(logged("DestinationManager on /Destination: no GameManager in the scene to complete the level"));
}

TEST_F(DestinationTest, TheStopComesOneSecondAfterEntryAndSurvivesTheVehicleGoing) {
    SceneObject truck = object("Truck");
    truck.setTag("Player");
    RigidBody* body = addBody(truck, 1000.0f, false);
    addBox(truck, Vec3(2.0f));
    destination->onTriggerEnter(Contact{truck, truck});
    ASSERT_EQ(destination->playerRigidbody.get(), body);
    frames(59);
    EXPECT_FALSE(body->isKinematic);
    frames(2);
    EXPECT_TRUE(body->isKinematic);

    // Back into the volume after the arrival: the entry is logged and nothing else happens; no
    // second stop or completion is scheduled and the stopped body stays the one held.
    Log::clearCaptured();
    SceneObject other = object("Other");
    other.setTag("Player");
    addBody(other);
    destination->onTriggerEnter(Contact{other, other});
    EXPECT_TRUE(logged("inside the triggerEnterOther"));
    EXPECT_EQ(destination->playerRigidbody.get(), body);
    frames(130);   // past the first arrival's completion
    EXPECT_FALSE(Scheduler::isScheduled(destination, "stopTheTruck"));
    EXPECT_FALSE(Scheduler::isScheduled(destination, "gameComplete"));
}

TEST_F(DestinationTest, AVehicleGoneBeforeTheStopIsNotStopped) {
    SceneObject truck = object("Truck");
    truck.setTag("Player");
    addBody(truck);
    destination->onTriggerEnter(Contact{truck, truck});
    truck.destroy();
    frames(70);
    EXPECT_FALSE(destination->playerRigidbody);
}

TEST_F(DestinationTest, OtherTagsPassWithoutEffect) {
    SceneObject van = object("Van");
    van.setTag("Traffic");
    addBody(van);
    destination->onTriggerEnter(Contact{van, van});
    destination->onCollisionEnter(Contact{van, van});
    EXPECT_TRUE(carCamera.activeSelf());
    EXPECT_FALSE(destinationCamera.activeSelf());
    EXPECT_FALSE(Scheduler::isScheduled(destination, "stopTheTruck"));
    EXPECT_FALSE(Scheduler::isScheduled(destination, "gameComplete"));
    EXPECT_FALSE(logged("inside the"));
}

// --- checkpoints ---------------------------------------------------------------------------------

class CheckpointTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<Checkpoint>();
        TypeRegistry::instance().add<CheckpointController>();
        TypeRegistry::instance().add<LookAtTargetController>();
    }
    static Checkpoint* gate(const std::string& name, const Vec3& p) {
        SceneObject o = World::instance().createObject(name);
        o.setPosition(p);
        return o.addComponent<Checkpoint>();
    }
    static void enter(Checkpoint* c) { c->onTriggerEnter(Contact{}); }
};

TEST_F(CheckpointTest, ListenersPresentAtEntryRunOnceEvenWhenTheyRemoveThemselves) {
    Checkpoint* c = gate("Gate", Vec3(0.0f));
    Recorder* a = make("a");
    Recorder* b = make("b");
    std::vector<std::string> ran;
    c->addActivated(a, [&] {
        ran.push_back("a");
        c->removeActivated(a);
        c->removeActivated(b);
        c->addActivated(a, [&] { ran.push_back("a again"); });
    });
    c->addActivated(b, [&] { ran.push_back("b"); });
    enter(c);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(logged("Activate"));
    ran.clear();
    enter(c);
    EXPECT_EQ(ran, (std::vector<std::string>{"a again"}));
}

TEST_F(CheckpointTest, AListenerWhoseOwnerIsGoneIsNotRun) {
    Checkpoint* c = gate("Gate", Vec3(0.0f));
    Recorder* owner = make("owner");
    int runs = 0;
    c->addActivated(owner, [&] { ++runs; });
    owner->object().destroy();
    frames(1);
    enter(c);
    EXPECT_EQ(runs, 0);
    // Tidying up for any owner also drops the dead ones.
    c->removeActivated(nullptr);
    EXPECT_TRUE(c->CheckpointActivated.empty());
}

TEST_F(CheckpointTest, AnEmptyRouteLeavesThePointerAsDesigned) {
    SceneObject marker = World::instance().createObject("Marker");
    auto* arrow = World::instance().createObject("Arrow").addComponent<LookAtTargetController>();
    arrow->Target = marker;
    World::instance().createObject("Route").addComponent<CheckpointController>()->Arrow = arrow;
    frames(1);
    EXPECT_EQ(arrow->Target, marker);
    EXPECT_TRUE(arrow->object().activeSelf());
}

TEST_F(CheckpointTest, ARouteWithAMissingGateStopsThereAndSaysSo) {
    Checkpoint* first = gate("Gate1", Vec3(0, 0, 10));
    Checkpoint* second = gate("Gate2", Vec3(0, 0, 20));
    Checkpoint* third = gate("Gate3", Vec3(0, 0, 30));
    auto* arrow = World::instance().createObject("Arrow").addComponent<LookAtTargetController>();
    auto* route = World::instance().createObject("Route").addComponent<CheckpointController>();
    route->CheckpointsList = {first, second, third};
    route->Arrow = arrow;
    second->object().destroy();
    frames(1);   // the route starts; the second gate is gone by then
    ASSERT_TRUE(first->object().activeSelf());
    EXPECT_FALSE(third->object().activeSelf());
    EXPECT_EQ(arrow->Target, first->object());

    enter(first);
    EXPECT_FALSE(first->object().activeSelf());
    EXPECT_EQ(route->CheckpointId, 1);
    EXPECT_FALSE(route->CurrentCheckpoint);
    EXPECT_TRUE(logged("CheckpointController on /Route: CheckpointsList[1] is not set; the route stops there"));
    EXPECT_TRUE(first->CheckpointActivated.empty());
    // The old gate is off and no longer listened to: entering it again changes nothing.
    enter(first);
    EXPECT_EQ(route->CheckpointId, 1);
}

// --- the pointer -----------------------------------------------------------------------------------

class PointerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<LookAtTargetController>();
        target = World::instance().createObject("Target");
        target.setPosition(Vec3(10.0f, 0.0f, 0.0f));   // a quarter turn to the right of +Z
        arrow = World::instance().createObject("Arrow").addComponent<LookAtTargetController>();
        arrow->Target = target;
    }
    float turnedDegrees() const {
        const Vec3 f = arrow->object().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    SceneObject target;
    LookAtTargetController* arrow = nullptr;
};

TEST_F(PointerTest, ASmoothTurnCoversFrameTimeTimesDampingOfTheRestEachFrame) {
    frames(1, 0.05f);   // factor 0.05 × 6 = 0.3 of the 90 degrees
    EXPECT_NEAR(turnedDegrees(), 27.0f, 0.05f);
    frames(1, 0.05f);   // 0.3 of the remaining 63
    EXPECT_NEAR(turnedDegrees(), 45.9f, 0.05f);
    // The factor is capped: a damping too large for the frame snaps instead of overshooting.
    arrow->damping = 100.0f;
    frames(1, 0.05f);
    EXPECT_NEAR(turnedDegrees(), 90.0f, 0.01f);
}

TEST_F(PointerTest, WithoutSmoothingItSnapsAndWithNothingToFaceItKeepsItsTurn) {
    arrow->smooth = false;
    frames(1);
    EXPECT_NEAR(turnedDegrees(), 90.0f, 0.01f);
    // Standing on the target: no direction, no change.
    arrow->object().setPosition(target.position());
    frames(1);
    EXPECT_NEAR(turnedDegrees(), 90.0f, 0.01f);
    // The target gone: the pointer stays as it is.
    arrow->object().setPosition(Vec3(0.0f));
    target.destroy();
    frames(2);
    EXPECT_NEAR(turnedDegrees(), 90.0f, 0.01f);
}

} // namespace
} // namespace ll::test
