// The ray-wheel vehicle on flat ground, a slope and a ramp: standing, driving, steering, braking,
// the rev limit, the power offsets, and what cutscenes do to it (kinematic, hidden).
#include <cmath>

#include "tests/unit/platform/vehicle/vehicle_test_support.h"

namespace ll::test {
namespace {

// Drives trucks built in code through fixed numbers of 0.02 s physics steps and compares their
// motion with limits worked out from their own settings. A test places a truck, usually lets it
// settle for about a second, sets the pedals with drive() and steps on. That input stays in force
// until the next drive() call, so several tests step in stages under one setting. Results are read
// from the controller, the rigid body or the wheel states, whose order is front pair, then rear
// pair.
float yawOf(SceneObject o) {
    // Measured from +Z towards +X: 0 facing +Z, 90 facing +X, 180 or -180 facing back.
    const Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * 57.2957795f;
}

class DriveTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        floor(400.0f);
    }
};

TEST_F(DriveTest, ParkedTruckSettlesOnItsSpringsAndStandsStill) {
    VehicleController* v = truck(Vec3(0.0f, 0.3f, 0.0f));
    steps(150);
    ASSERT_EQ(v->wheelsOnGround, 4);
    const Vec3 settled = v->object().position();
    // The springs carry 6 t: each sags by a quarter of the weight over its stiffness.
    const float sag = v->mass * 9.81f / 4.0f / v->suspensionStiffness;
    // The wheel centres are 0.5 m above the chassis origin and the radius is 0.5 m, so with
    // unloaded springs the origin is at ground level and the sag takes it below zero.
    EXPECT_NEAR(settled.y, -sag, 0.03f);
    float wander = 0.0f;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        // Keeps the largest distance seen, since a truck that shakes could be back in place at the
        // last step.
        wander = std::max(wander, glm::length(v->object().position() - settled));
    }
    EXPECT_LT(wander, 0.002f) << "a parked truck must not shake";
    // A quarter of the weight is 2.45 times the mass, so the tolerance is about 20 percent of a
    // wheel's load.
    for (const auto& w : v->raycastVehicle()->states()) EXPECT_NEAR(w.load, v->mass * 9.81f / 4.0f, v->mass * 0.5f);
}

TEST_F(DriveTest, ParkedTruckHoldsOnASlope) {
    SceneObject slope = object("Slope", Vec3(0.0f, 3.0f, 40.0f));
    slope.setRotation(quatFromEulerDegrees(Vec3(-10.0f, 0.0f, 0.0f)));   // rises towards +Z
    addBox(slope, Vec3(20.0f, 1.0f, 40.0f));
    VehicleController* v = truck(Vec3(0.0f, 0.0f, 0.0f));
    // The slab's centre is at y 3 and its top half a metre off along the tilted normal, at 3 + 0.5
    // / cos 10 = 3.51 here. The truck starts at that surface with the same tilt, which truck()
    // can't give it because it only takes a yaw.
    v->object().setPosition(Vec3(0.0f, 3.5f + std::tan(10.0f * 0.0174533f) * 0.0f, 40.0f));
    v->object().setRotation(quatFromEulerDegrees(Vec3(-10.0f, 0.0f, 0.0f)));
    steps(150);
    ASSERT_EQ(v->wheelsOnGround, 4);
    const Vec3 parked = v->object().position();
    steps(150);
    EXPECT_LT(glm::length(v->object().position() - parked), 0.02f);
}

TEST_F(DriveTest, GasDrivesStraightAheadAndTheRevLimitSetsTheTopSpeed) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, -300.0f));
    steps(60);
    drive(v, 1.0f);
    steps(250);   // 5 s
    const Vec3 p = v->object().position();
    EXPECT_GT(v->speed, 10.0f);
    EXPECT_GT(p.z, -300.0f + 25.0f);
    EXPECT_NEAR(p.x, 0.0f, 0.3f);
    EXPECT_NEAR(yawOf(v->object()), 0.0f, 1.0f);
    steps(1000);
    // At the limit the engine turns maxRpm: the wheels at maxRpm / gearRatio.
    const float top = v->rpmLimit() / v->gearRatio / 60.0f * 2.0f * 3.14159265f * 0.5f;
    // Revolutions per minute become radians per second, times the 0.5 m wheel radius. For
    // instance, 3000 rpm through a ratio of 10 is 5 wheel turns a second, or 15.7 m/s.
    EXPECT_LT(v->speed, top + 0.3f);
    EXPECT_GT(v->speed, top - 2.5f);
    EXPECT_LE(v->engineRpm, v->rpmLimit() + 1.0f);
}

TEST_F(DriveTest, PowerOffsetsPullHarderAndRaiseTheTopSpeed) {
    VehicleController* normal = truck(Vec3(-20.0f, 0.1f, -300.0f));
    VehicleController* powered = truck(Vec3(20.0f, 0.1f, -300.0f));
    powered->setPowerOffsets(3000.0f, 4000.0f);
    steps(60);
    drive(normal, 1.0f);
    drive(powered, 1.0f);
    steps(200);
    // After 4 s this compares the pull; the 30 s that follow let the difference in top speed show.
    EXPECT_GT(powered->speed, normal->speed * 1.15f);
    steps(1500);
    EXPECT_GT(powered->speed, normal->speed + 8.0f);
}

TEST_F(DriveTest, SteeringTurnsRightAndNarrowsWithSpeed) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, 0.0f));
    steps(60);
    drive(v, 0.4f, 1.0f);
    steps(200);
    EXPECT_GT(yawOf(v->object()), 20.0f) << "positive steering turns towards +X";
    EXPECT_GT(v->object().position().x, 1.0f);
    EXPECT_NEAR(std::fabs(v->steerAngle), v->steerLimitAt(v->speed), 0.5f);
    EXPECT_FLOAT_EQ(v->steerLimitAt(0.0f), v->maxSteerAngle);
    // Past steerNarrowSpeed the limit stays at highSpeedSteerAngle, while at half that speed it is
    // already below the maximum.
    EXPECT_FLOAT_EQ(v->steerLimitAt(v->steerNarrowSpeed * 2.0f), v->highSpeedSteerAngle);
    EXPECT_LT(v->steerLimitAt(v->steerNarrowSpeed * 0.5f), v->maxSteerAngle);
    // A turn at speed stays on its wheels.
    EXPECT_GT(v->object().up().y, 0.9f);
}

TEST_F(DriveTest, BrakeStopsTheTruckThenReversesItFromStandstill) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, -300.0f));
    steps(60);
    drive(v, 1.0f);
    stepsUntil([&] { return v->speed > 15.0f; }, 1000);
    // Without this speed the stopping time and distance below would prove nothing.
    ASSERT_GT(v->speed, 15.0f);
    const float from = v->object().position().z;
    drive(v, 0.0f, 0.0f, 1.0f);
    // Ends just before standstill, because the same pedal held longer starts the truck backwards.
    const int n = stepsUntil([&] { return v->speed < 0.5f; }, 500);
    EXPECT_LT(n, 200) << "a full brake from 15 m/s stops within 4 s";
    const float distance = v->object().position().z - from;
    // Stopping from 15 m/s in 30 m takes an average of 15 * 15 / 60 = 3.75 m/s2, which is also
    // what 4 s requires.
    EXPECT_LT(distance, 30.0f);
    EXPECT_NEAR(v->object().position().x, 0.0f, 0.5f);
    // Held on, the brake pedal now backs the truck up, no faster than maxReverseSpeed.
    steps(300);
    EXPECT_LT(v->speed, -2.0f);
    EXPECT_GT(v->speed, -v->maxReverseSpeed - 0.5f);
    // Gas while rolling backwards brakes first.
    drive(v, 1.0f);
    // A tenth of a second is short enough that the truck is still rolling back, so the gas pedal
    // must show up as braking with no throttle.
    steps(5);
    EXPECT_GT(v->braking, 0.0f);
    EXPECT_FLOAT_EQ(v->throttle, 0.0f);
}

TEST_F(DriveTest, HandbrakeLocksTheRearWheelsAndSlowsTheTruck) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, -300.0f));
    steps(60);
    drive(v, 1.0f);
    stepsUntil([&] { return v->speed > 12.0f; }, 1000);
    drive(v, 0.0f, 0.0f, 0.0f, true);
    steps(2);
    const auto& states = v->raycastVehicle()->states();
    // States 2 and 3 are the rear wheels, the ones truck() marks for the handbrake; the front pair
    // must keep rolling.
    EXPECT_FLOAT_EQ(states[2].spin, 0.0f);
    EXPECT_FLOAT_EQ(states[3].spin, 0.0f);
    EXPECT_NE(states[0].spin, 0.0f);
    const int n = stepsUntil([&] { return v->speed < 0.5f; }, 1000);
    EXPECT_LT(n, 500);
}

TEST_F(DriveTest, ClimbsARampAndComesDownOnItsWheels) {
    // A 4 m high ramp over 16 m (14 degrees), then a plateau.
    SceneObject ramp = object("Ramp", Vec3(0.0f, 0.0f, 20.0f));
    auto* mesh = ramp.addComponent<MeshCollider>();
    mesh->ramp = Vec3(10.0f, 4.0f, 16.0f);
    mesh->refresh();
    SceneObject top = object("Plateau", Vec3(0.0f, 2.0f, 38.0f));
    // The ramp is centred on its object, so it spans z 12 to 28; the plateau starts at 28 with its
    // top at y 4, level with the ramp's upper edge.
    addBox(top, Vec3(10.0f, 4.0f, 20.0f));
    VehicleController* v = truck(Vec3(0.0f, 0.1f, -10.0f));
    steps(60);
    drive(v, 1.0f);
    // At z 32 the rear wheels, 2.45 m behind the origin, are past the ramp's end at 28.
    const int n = stepsUntil([&] { return v->object().position().y > 3.5f && v->object().position().z > 32.0f; }, 1000);
    EXPECT_LT(n, 1000) << "the truck did not reach the plateau; it is at " << v->object().position().y << ", "
                       << v->object().position().z;
    EXPECT_GT(v->object().up().y, 0.9f);
}

TEST_F(DriveTest, AirborneRollAndPitchAreDampedButYawIsNot) {
    // Two trucks thrown off the same way, one without the damping.
    VehicleController* damped = truck(Vec3(-20.0f, 60.0f, 0.0f));
    VehicleController* free = truck(Vec3(20.0f, 60.0f, 0.0f));
    free->airAngularDamping = 0.0f;
    steps(2);
    for (VehicleController* v : {damped, free}) v->object().getComponent<RigidBody>()->setAngularVelocity(Vec3(1.0f, 1.0f, 1.0f));
    // The fall is under 2 m from a height of 60 m.
    steps(25);   // half a second of falling, no wheel on the ground
    ASSERT_EQ(damped->wheelsOnGround, 0);
    // Splits the spin along the truck's own axes: x joins roll (about forward) and pitch (about
    // right), y is yaw (about up). World axes would mix them once the truck has tumbled.
    auto parts = [](VehicleController* v) {
        const Vec3 w = v->object().getComponent<RigidBody>()->angularVelocity();
        const SceneObject o = v->object();
        return Vec2(glm::length(Vec2(glm::dot(w, o.forward()), glm::dot(w, o.right()))), std::fabs(glm::dot(w, o.up())));
    };
    const Vec2 d = parts(damped);
    const Vec2 f = parts(free);
    // Measured against the undamped truck, so losses common to both, such as angularDrag, don't
    // count as damping.
    EXPECT_LT(d.x, 0.5f * f.x) << "roll and pitch spin";
    EXPECT_GT(d.y, 0.6f) << "yaw spin is kept (it started at 1)";
}

TEST_F(DriveTest, WheelRaysPassThroughTheChassisOwnColliders) {
    VehicleController* v = truck(Vec3(0.0f, 0.2f, 0.0f));
    // A skid plate under the chassis, right where the wheel rays run.
    SceneObject plate = object("SkidPlate", Vec3(0.0f, 0.55f, 0.0f), v->object());
    // The plate reaches 1.3 m sideways and 3.5 m lengthwise, covering the wheels at 1.06 and 2.45.
    // A ray stopped by it would report a contact near 0.6 instead of 0.
    addBox(plate, Vec3(2.6f, 0.1f, 7.0f));
    steps(150);
    EXPECT_EQ(v->wheelsOnGround, 4);
    for (const auto& w : v->raycastVehicle()->states()) EXPECT_NEAR(w.contactPoint.y, 0.0f, 0.01f);
}

TEST_F(DriveTest, KinematicTruckGetsNoWheelForcesAndDrivesAgainWhenReleased) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, 0.0f));
    steps(60);
    RigidBody* rb = v->object().getComponent<RigidBody>();
    drive(v, 1.0f);
    steps(50);
    rb->setIsKinematic(true);
    const Vec3 held = v->object().position();
    steps(60);
    EXPECT_LT(glm::length(v->object().position() - held), 1e-4f);
    EXPECT_EQ(v->wheelsOnGround, 0);
    rb->setIsKinematic(false);
    // No new drive() call: the gas set before the hold must still work after the release.
    steps(100);
    EXPECT_GT(v->object().position().z, held.z + 2.0f);
}

TEST_F(DriveTest, HiddenTruckLeavesTheWorldAndDrivesOnWhenShownAgain) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, 0.0f));
    steps(60);
    v->object().setActive(false);
    steps(10);
    // The raycast vehicle is gone while the truck is hidden, so fetch it again after showing the
    // truck instead of keeping a pointer.
    EXPECT_EQ(v->raycastVehicle(), nullptr);
    v->object().setActive(true);
    drive(v, 1.0f);
    steps(100);
    EXPECT_EQ(v->wheelsOnGround, 4);
    EXPECT_GT(v->speed, 3.0f);
}

TEST_F(DriveTest, WheelsFollowTheSpringsTheSteeringAndTheRoad) {
    VehicleController* v = truck(Vec3(0.0f, 0.1f, 0.0f));
    steps(100);
    frames(1, 0.0f);   // a frame step, so the wheels are shown where the physics has them
    SceneObject front = v->object().child(0);
    const VehicleWheel* w = front.getComponent<VehicleWheel>();
    EXPECT_TRUE(w->grounded);
    EXPECT_GT(w->compression, 0.05f);
    // Its centre sits one radius above the road.
    EXPECT_NEAR(front.position().y, 0.5f, 0.02f);
    drive(v, 0.5f, 1.0f);
    steps(60);
    frames(1, 0.0f);
    // The wheel's axle in the truck's frame. Rolling turns the wheel about this axis and leaves it
    // unchanged, so its z part comes from steering alone; 0.2 is about 11.5 degrees.
    const Vec3 axle = glm::inverse(v->object().rotation()) * front.rotation() * Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_GT(std::fabs(axle.z), 0.2f) << "a steered wheel turns with the steering";
    EXPECT_GT(w->spin, 1.0f);
}

TEST_F(DriveTest, TheSameDriveTwiceEndsInTheSamePlace) {
    auto run = [this] {
        // World and physics are both rebuilt, so nothing from the first run can affect the second.
        World::instance().reset();
        Physics::reset();
        floor(400.0f);
        VehicleController* v = truck(Vec3(0.0f, 0.2f, 0.0f));
        steps(30);
        drive(v, 1.0f, 0.6f);
        steps(150);
        drive(v, 0.0f, -1.0f, 1.0f, true);
        steps(100);
        // Returned by value, since the next run's reset removes the truck.
        return std::pair(v->object().position(), v->object().rotation());
    };
    const auto first = run();
    const auto second = run();
    // Exact equality on purpose: a tolerance would hide small differences between the runs.
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

} // namespace
} // namespace ll::test
