/*
 * Pins how a single RigidBody moves: gravity, drag, force modes, kinematic switching, teleports,
 * frozen axes, centre of mass and the handling of bad field values. Most tests place one unit box,
 * often with gravity off so that a single effect can be read, run a few steps of 0.02 s and
 * compare with a value worked out by hand. Plain field writes count from the next step, while
 * impulses, velocity changes and teleports are checked before any step runs, so the place of each
 * step call is part of what is tested.
 */
#include <cmath>

#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, FallingBoxLandsOnTheFloorAndComesToRest) {
    floor();
    RigidBody* rb = box("Crate", Vec3(0.0f, 5.0f, 0.0f));
    steps(1);
    // One semi-implicit step of gravity.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);
    // Velocity is updated first and the new value moves the body, so it drops 9.81 * 0.02 * 0.02 =
    // 0.0039. Using the old velocity would give 0 and the exact integral half as much; the
    // tolerance tells these apart.
    EXPECT_NEAR(rb->object().position().y, 5.0f - 9.81f * 0.02f * 0.02f, 1e-5f);
    // The fall of 4.5 takes just under a second, about 48 steps; the rest of the 5 seconds is for
    // settling.
    steps(250);
    EXPECT_NEAR(rb->object().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->object().position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    // Slow is not yet asleep: the body has to stay at rest for a while first.
    steps(200);
    EXPECT_TRUE(rb->isSleeping());
    EXPECT_NEAR(rb->object().position().y, 0.5f, 0.02f);
}

TEST_F(RigidBodyTest, DragDividesTheSpeedEachStep) {
    struct Case { float drag; };
    for (Case c : {Case{0.0f}, Case{1.0f}, Case{5.0f}, Case{40.0f}}) {
        SCOPED_TRACE(c.drag);
        // Removes the previous puck, which would otherwise share the origin with the next one and
        // collide.
        World::instance().reset();
        RigidBody* rb = box("Puck", Vec3(0.0f), Vec3(1.0f), 1.0f, false);
        rb->drag = c.drag;
        rb->angularDrag = c.drag;
        rb->setVelocity(Vec3(10.0f, 0.0f, 0.0f));
        rb->setAngularVelocity(Vec3(0.0f, 2.0f, 0.0f));
        steps(3);
        // Each step divides by 1 + 0.02 * drag. For drag 5 that is 1 / 1.1 three times, 0.751, so
        // 10 becomes 7.51. For drag 40 it is 1 / 1.8 three times, 0.171; multiplying by 1 - 0.02 *
        // drag would give 0.008 instead.
        const float factor = std::pow(1.0f / (1.0f + 0.02f * c.drag), 3.0f);
        EXPECT_NEAR(rb->velocity().x, 10.0f * factor, 1e-3f);
        EXPECT_NEAR(rb->angularVelocity().y, 2.0f * factor, 1e-3f);
    }
}

TEST_F(RigidBodyTest, RelativeForceAndTorqueActInTheBodysOwnFrame) {
    // Turned a quarter right: its forward (+Z) points along world +X, its up stays up.
    RigidBody* rb = box("Heli", Vec3(0.0f, 10.0f, 0.0f), Vec3(1.0f), 2.0f, false);
    // Turned through the object with no step before the forces, which must already act along the
    // new facing.
    rb->object().setRotation(quatFromEulerDegrees(Vec3(0.0f, 90.0f, 0.0f)));
    rb->addRelativeForce(Vec3(0.0f, 0.0f, 3.0f));
    rb->addRelativeForce(Vec3(0.0f, 0.0f, 7.0f));   // forces of one step add up
    steps(1);
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, 10.0f / 2.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_EQ(rb->pendingForce(), Vec3(0.0f));
    steps(1);   // nothing added: the force was cleared after its step
    EXPECT_NEAR(rb->velocity().x, v.x, 1e-6f);

    // Pitched nose-up by a quarter (local up along world -Z... local Y maps to world +Z for -90 about X).
    RigidBody* spinner = box("Spinner", Vec3(5.0f, 10.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    spinner->object().setRotation(quatFromEulerDegrees(Vec3(-90.0f, 0.0f, 0.0f)));
    // Read from the object rather than worked out by hand, so the checks hold whichever way the
    // pitch carries the axis.
    const Vec3 localUpInWorld = spinner->object().up();
    spinner->addRelativeTorque(Vec3(0.0f, 1.0f, 0.0f));
    steps(1);
    const Vec3 w = spinner->angularVelocity();
    EXPECT_GT(glm::dot(w, localUpInWorld), 0.0f);
    // Takes away the part of the spin along the local up axis; what remains must be nothing, so
    // the body turns about that axis alone.
    EXPECT_NEAR(glm::length(w - localUpInWorld * glm::dot(w, localUpInWorld)), 0.0f, 1e-5f);
}

TEST_F(RigidBodyTest, PositiveYawTorqueTurnsTheNoseRight) {
    RigidBody* rb = box("Heli", Vec3(0.0f, 10.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    for (int i = 0; i < 20; ++i) {
        // Torque lasts one step, so it is added before each one. The unit box has an inertia of
        // 1/6, which gives 3 rad/s² and, without drag, about 0.25 rad after 20 steps; the limit of
        // 0.05 leaves ample room.
        rb->addRelativeTorque(Vec3(0.0f, 0.5f, 0.0f));
        steps(1);
    }
    const Vec3 forward = rb->object().forward();
    EXPECT_GT(forward.x, 0.05f);   // right of the original forward (+Z)
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

TEST_F(RigidBodyTest, ForceModesScaleAsDocumented) {
    RigidBody* heavy = box("Heavy", Vec3(0.0f), Vec3(1.0f), 4.0f, false);
    heavy->addForce(Vec3(8.0f, 0.0f, 0.0f), ForceMode::Acceleration);   // mass does not matter
    heavy->addForce(Vec3(0.0f, 0.0f, 8.0f), ForceMode::Impulse);        // at once: 8 / 4
    // Read before any step, since an impulse changes the velocity at once while the acceleration
    // above still waits for its step.
    EXPECT_NEAR(heavy->velocity().z, 2.0f, 1e-5f);
    heavy->addForce(Vec3(0.0f, 1.0f, 0.0f), ForceMode::VelocityChange);
    EXPECT_NEAR(heavy->velocity().y, 1.0f, 1e-5f);
    steps(1);
    // 8 * 0.02 = 0.16. Taken as a plain force it would be divided by the mass of 4 and give only
    // 0.04.
    EXPECT_NEAR(heavy->velocity().x, 8.0f * 0.02f, 1e-4f);
}

TEST_F(RigidBodyTest, MakingABodyKinematicStopsItWhereItIsAndReleasingItStartsFromRest) {
    floor();
    RigidBody* rb = box("Truck", Vec3(0.0f, 3.0f, 0.0f), Vec3(2.0f, 1.0f, 4.0f), 2000.0f);
    rb->setVelocity(Vec3(6.0f, 0.0f, 0.0f));
    steps(5);
    // After 5 steps the truck has dropped only about 0.06, so it is stopped in mid-air, well clear
    // of the floor. That is why the single step after its release can be checked as pure free
    // fall.
    const Vec3 stoppedAt = rb->object().position();
    rb->isKinematic = true;   // as game code writes it; takes effect at the next step
    steps(30);
    EXPECT_EQ(rb->object().position(), stoppedAt);
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
    EXPECT_FALSE(rb->isSleeping());

    rb->setIsKinematic(false);
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));   // from rest, not with the speed it had
    steps(1);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-5f);
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsObjectAndMovePositionGivesItAVelocity) {
    RigidBody* rb = box("Walker", Vec3(0.0f, 1.0f, 0.0f));
    rb->isKinematic = true;
    // Lets the kinematic flag take effect before the object is moved.
    steps(1);
    rb->object().setPosition(Vec3(3.0f, 1.0f, 0.0f));   // code moves it: a jump, no velocity
    steps(1);
    EXPECT_EQ(rb->position(), Vec3(3.0f, 1.0f, 0.0f));
    // Deriving a velocity from this jump would give 3 / 0.02 = 150 m/s, which anything touching
    // the walker would feel.
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-5f);
    rb->movePosition(Vec3(3.1f, 1.0f, 0.0f));
    steps(1);
    EXPECT_NEAR(rb->object().position().x, 3.1f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 0.1f / 0.02f, 1e-2f);
}

TEST_F(RigidBodyTest, MovingTheObjectMovesTheBodyAndKeepsItsVelocity) {
    RigidBody* rb = box("Truck", Vec3(0.0f, 1.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    rb->setVelocity(Vec3(0.0f, 0.0f, 2.0f));
    steps(2);
    rb->object().setPosition(Vec3(50.0f, 1.0f, 0.0f));   // a spawn point
    rb->object().setRotation(quatFromEulerDegrees(Vec3(0.0f, 180.0f, 0.0f)));
    steps(1);
    EXPECT_NEAR(rb->object().position().x, 50.0f, 1e-5f);
    // The new place plus one step of travel, 2 * 0.02 = 0.04. The half turn does not turn the
    // velocity, which stays along world +Z.
    EXPECT_NEAR(rb->object().position().z, 2.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(rb->object().eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-5f);
}

TEST_F(RigidBodyTest, TeleportIsVisibleToQueriesAtOnce) {
    RigidBody* rb = box("Crate", Vec3(0.0f, 1.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    steps(1);
    rb->teleport(Vec3(10.0f, 1.0f, 0.0f));
    // No step between the teleport and the ray. The box's top is at 1 + 0.5 = 1.5, and the second
    // ray checks that the old place is empty.
    RaycastHit hit = Physics::raycast(Vec3(10.0f, 5.0f, 0.0f), Vec3(10.0f, -5.0f, 0.0f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, rb->object());
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    EXPECT_FALSE(Physics::raycast(Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -5.0f, 0.0f)));
}

TEST_F(RigidBodyTest, FieldChangesTakeEffectAtTheNextStep) {
    RigidBody* rb = box("Crate", Vec3(0.0f, 10.0f, 0.0f));
    steps(5);
    rb->useGravity = false;
    // Taken after gravity is switched off but before the next step, so a single further step of
    // gravity would show as a change.
    const float vy = rb->velocity().y;
    steps(5);
    EXPECT_NEAR(rb->velocity().y, vy, 1e-5f);
    rb->mass = 4.0f;
    rb->addForce(Vec3(4.0f, 0.0f, 0.0f));
    steps(1);
    // The new mass must be in force for this same step: 4 / 4 * 0.02 = 0.02, where the old mass of
    // 1 would give 0.08.
    EXPECT_NEAR(rb->velocity().x, 1.0f * 0.02f, 1e-5f);
}

TEST_F(RigidBodyTest, FrozenRotationAxesDoNotTurn) {
    RigidBody* rb = box("Crate", Vec3(0.0f, 10.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    rb->freezeRotationX = true;
    rb->freezeRotationZ = true;
    // An equal torque on all three axes, so the turn about Y proves that it acted and the exact
    // zeros come from the freeze.
    rb->addTorque(Vec3(5.0f, 5.0f, 5.0f));
    steps(1);
    EXPECT_EQ(rb->angularVelocity().x, 0.0f);
    EXPECT_EQ(rb->angularVelocity().z, 0.0f);
    EXPECT_GT(rb->angularVelocity().y, 0.0f);
}

TEST_F(RigidBodyTest, CentreOfMassOffsetMovesTheBalancePoint) {
    // A plank on a narrow post: with the centre of mass over the post's right it tips to the right.
    SceneObject post = object("Post", Vec3(0.0f, 0.5f, 0.0f));
    addBox(post, Vec3(0.2f, 1.0f, 2.0f));
    RigidBody* plank = box("Plank", Vec3(0.0f, 1.1f, 0.0f), Vec3(4.0f, 0.2f, 1.0f));
    // The post is 0.2 wide, so its edge is at x = 0.1. A centre of mass at 1.5 lies far outside
    // it, while the plank's own middle would balance.
    plank->centerOfMass = Vec3(1.5f, 0.0f, 0.0f);
    EXPECT_NEAR(plank->worldCenterOfMass().x, 1.5f, 1e-5f);
    steps(60);
    // Right end down: the plank's right axis points below the horizon.
    EXPECT_LT(plank->object().right().y, -0.05f);
}

TEST_F(RigidBodyTest, BadDesignerValuesAreReportedAndReplaced) {
    RigidBody* rb = box("Crate", Vec3(0.0f, 10.0f, 0.0f));
    rb->mass = 0.0f;
    rb->drag = -1.0f;
    rb->angularDrag = std::nanf("");
    steps(1);
    EXPECT_TRUE(logged("/Crate: RigidBody.mass must be a number above 0"));
    EXPECT_TRUE(logged("/Crate: RigidBody.drag must be a number of at least 0"));
    EXPECT_TRUE(logged("/Crate: RigidBody.angularDrag must be a number of at least 0"));
    // Free fall at the normal rate shows that the replaced values are in use: a drag of -1 would
    // speed the body up to about -0.2002, and a NaN would fail the comparison.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);
    Log::clearCaptured();
    steps(2);
    // Reported once, not every step (a NaN stays a NaN: it is not a new value each step).
    EXPECT_FALSE(logged("RigidBody.mass"));
    EXPECT_FALSE(logged("RigidBody.angularDrag"));
}

} // namespace
} // namespace ll::test
