// The wheel ray: exact on boxes of any size and turn, inside compound bodies too, and blind to
// the chassis it belongs to and to triggers.
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/vehicle/wheel_ray.h"
#include "tests/unit/platform/vehicle/vehicle_test_support.h"

namespace ll::test {
namespace {

class WheelRayTest : public VehicleTest {
protected:
    WheelRayHit down(const Vec3& from, float length = 2.0f, int ignore = -1) {
        return castWheelRay(Physics::bulletWorld(), toBt(from), toBt(from - Vec3(0.0f, length, 0.0f)), ignore);
    }
};

TEST_F(WheelRayTest, GroundBoxesOfAnySizeAreMetExactly) {
    for (float half : {5.0f, 400.0f, 2000.0f, 20000.0f}) {
        SCOPED_TRACE(half);
        World::instance().reset();
        Physics::reset();
        floor(half);
        for (const Vec3& at : {Vec3(0.0f, 0.85f, 0.0f), Vec3(half * 0.9f, 0.85f, -half * 0.7f), Vec3(3.3f, 1.5f, 1.1f)}) {
            for (int i = 0; i < 3; ++i) {   // the same answer every time
                const WheelRayHit hit = down(at);
                ASSERT_TRUE(hit.hit);
                EXPECT_NEAR(hit.point.y(), 0.0f, 1e-4f);
                EXPECT_NEAR(hit.fraction, at.y / 2.0f, 1e-5f);
                EXPECT_NEAR(hit.normal.y(), 1.0f, 1e-5f);
            }
        }
    }
}

TEST_F(WheelRayTest, TurnedBoxesAndCompoundChildren) {
    // A slab tilted 20 degrees about X, its top through the origin's neighbourhood.
    SceneObject slope = object("Slope", Vec3(0.0f, -0.5f, 0.0f));
    slope.setRotation(quatFromEulerDegrees(Vec3(20.0f, 0.0f, 0.0f)));
    addBox(slope, Vec3(50.0f, 1.0f, 50.0f));
    const float tilt = 20.0f * 0.017453292f;
    // The top face: normal (0, cos 20, sin 20), half a metre from the centre (0, -0.5, 0); along the
    // ray straight down at z it is at 0.5 / cos 20 - 0.5 - z tan 20 (it falls towards +Z).
    for (float z : {-3.0f, 0.0f, 4.0f}) {
        const WheelRayHit hit = down(Vec3(0.0f, 3.0f, z), 10.0f);
        ASSERT_TRUE(hit.hit);
        EXPECT_NEAR(hit.point.y(), 0.5f / std::cos(tilt) - 0.5f - z * std::tan(tilt), 1e-4f) << z;
        EXPECT_NEAR(hit.normal.y(), std::cos(tilt), 1e-4f);
        EXPECT_NEAR(hit.normal.z(), std::sin(tilt), 1e-4f);
    }
    // A box that is one child of a dynamic compound body.
    SceneObject crate = object("Crate", Vec3(20.0f, 5.0f, 0.0f));
    addBody(crate, 10.0f, false);
    SceneObject lid = object("Lid", Vec3(0.0f, 1.0f, 0.0f), crate);
    addBox(lid, Vec3(2.0f, 0.2f, 2.0f));
    SceneObject base = object("Base", Vec3(0.0f, -1.0f, 0.0f), crate);
    addBox(base, Vec3(2.0f, 0.2f, 2.0f));
    const WheelRayHit hit = down(Vec3(20.0f, 8.0f, 0.0f), 5.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.y(), 6.1f, 1e-4f) << "the lid, the nearer child";
    EXPECT_TRUE(btRigidBody::upcast(hit.object) != nullptr);
}

TEST_F(WheelRayTest, OtherShapesGoToBulletsOwnTest) {
    SceneObject ramp = object("Ramp", Vec3(0.0f, 0.0f, 0.0f));
    auto* mesh = ramp.addComponent<MeshCollider>();
    mesh->ramp = Vec3(10.0f, 4.0f, 16.0f);
    mesh->refresh();
    const WheelRayHit hit = down(Vec3(0.0f, 10.0f, 4.0f), 20.0f);   // three quarters up the ramp
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.y(), 3.0f, 1e-3f);
    SceneObject ball = object("Ball", Vec3(30.0f, 1.0f, 0.0f));
    ball.addComponent<SphereCollider>()->radius = 1.0f;
    const WheelRayHit top = down(Vec3(30.0f, 5.0f, 0.0f), 10.0f);
    ASSERT_TRUE(top.hit);
    EXPECT_NEAR(top.point.y(), 2.0f, 1e-3f);
}

TEST_F(WheelRayTest, SkipsTheChassisAndTriggers) {
    floor(50.0f);
    SceneObject zone = object("Zone", Vec3(0.0f, 0.5f, 0.0f));
    addBox(zone, Vec3(4.0f, 1.0f, 4.0f), true);
    RigidBody* chassis = box("Chassis", Vec3(10.0f, 0.5f, 0.0f), Vec3(2.0f, 1.0f, 2.0f), 100.0f, false);
    const int owner = Physics::bulletBody(chassis)->getUserIndex2();
    EXPECT_NEAR(down(Vec3(0.0f, 1.5f, 0.0f)).point.y(), 0.0f, 1e-4f) << "through the trigger";
    EXPECT_NEAR(down(Vec3(10.0f, 1.5f, 0.0f)).point.y(), 1.0f, 1e-4f) << "another body's ray meets the chassis";
    EXPECT_NEAR(down(Vec3(10.0f, 1.5f, 0.0f), 2.0f, owner).point.y(), 0.0f, 1e-4f) << "its own ray does not";
    EXPECT_FALSE(down(Vec3(0.0f, 5.0f, 0.0f), 2.0f).hit) << "too short to reach";
}

TEST_F(WheelRayTest, ARayStartingInsideABoxHitsAtOnce) {
    floor(50.0f);
    const WheelRayHit hit = down(Vec3(0.0f, -0.2f, 0.0f));
    ASSERT_TRUE(hit.hit);
    EXPECT_FLOAT_EQ(hit.fraction, 0.0f);
    EXPECT_NEAR(hit.normal.y(), 1.0f, 1e-5f);
}

} // namespace
} // namespace ll::test
