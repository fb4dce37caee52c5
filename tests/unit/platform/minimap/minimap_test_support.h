#pragma once
// What the minimap tests share beyond the test context: markers placed in the world, and points
// compared to a thousandth of a unit.
#include <string>

#include "platform/minimap/minimap.h"
#include "tests/support/test_context.h"

namespace ll::test {

// A marker of `kind` on a new object `name` at `at`, `order` among the markers of its kind.
inline MinimapMarker* placeMarker(const std::string& name, const Vec3& at, const std::string& kind = "goal", int order = 0) {
    SceneObject o = World::instance().createObject(name);
    o.setPosition(at);
    auto* m = o.addComponent<MinimapMarker>();
    m->kind = kind;
    m->order = order;
    return m;
}

inline void expectNear(const Vec2& got, const Vec2& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

inline void expectNear(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace ll::test
