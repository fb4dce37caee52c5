// lookRotation: forward goes where asked, up stays as near the given up as it can.
#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace ll {
namespace {

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(LookRotation, TurnsForwardAlongTheDirectionAndKeepsItLevel) {
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-3, 0, 4}, {0, -2, 20}, {20, -2, 40}, {0.001f, 5, 0}};
    for (const Vec3& d : directions) {
        const Quat q = lookRotation(d);
        expectNear(q * Vec3(0, 0, 1), glm::normalize(d), "forward");
        // The right axis stays horizontal and up keeps pointing upward.
        EXPECT_NEAR((q * Vec3(1, 0, 0)).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vec3(0, 1, 0)).y, 0.0f);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    // Pitch and yaw as the Euler angles read them: looking 20 ahead and 2 down pitches 5.71 degrees.
    const Vec3 e = eulerDegreesFromQuat(lookRotation(Vec3(0, -2, 20)));
    EXPECT_NEAR(e.x, 5.7106f, 1e-3f);
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
}

TEST(LookRotation, StraightUpOrDownAndNowhereAreHandled) {
    for (const Vec3& d : {Vec3(0, 1, 0), Vec3(0, -7, 0)}) {
        const Quat q = lookRotation(d);
        expectNear(q * Vec3(0, 0, 1), glm::normalize(d), "forward along up");
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    const Quat none = lookRotation(Vec3(0.0f));
    expectNear(none * Vec3(0, 0, 1), Vec3(0, 0, 1), "no direction");
}

} // namespace
} // namespace ll
