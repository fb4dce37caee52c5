#pragma once
// What the autopilot's parts share: ground-plane geometry, the gamepad stick's dead zone, and the
// live components of a type.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/input/gamepad.h"
#include "platform/physics/collider.h"

namespace ll::autopilot {

// Seconds of asking for speed without moving before the autopilot backs off and plans again.
constexpr float kStuckSeconds = 3.0f;

inline Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

inline Vec3 flatNormal(const Vec3& v) {
    const Vec3 f = flat(v);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}

// Signed angle from `a` to `b` about up, radians, positive turning right (towards +X from +Z).
inline float turnAngle(const Vec3& a, const Vec3& b) {
    const Vec3 fa = flatNormal(a), fb = flatNormal(b);
    const float cross = fa.z * fb.x - fa.x * fb.z;
    return std::atan2(cross, glm::dot(fa, fb));
}

// A gamepad stick value that reads back as `v` past the stick's dead zone.
inline float stickFeed(float v) {
    if (std::fabs(v) < 1e-3f) return 0.0f;
    return std::copysign(Gamepad::kStickDeadZone + (1.0f - Gamepad::kStickDeadZone) * std::min(1.0f, std::fabs(v)), v);
}

// The middle of what has to be entered: the object's box volume, or the object itself.
inline Vec3 volumeCentre(SceneObject o) {
    if (const BoxCollider* b = o.getComponent<BoxCollider>()) return o.transformPoint(b->center);
    return o.position();
}

// The components of type T in the world, the inactive ones too when `includeInactive`.
template <class T>
std::vector<T*> live(bool includeInactive) {
    std::vector<T*> out;
    if (const TypeInfo* t = TypeRegistry::instance().get<T>())
        for (Component* c : World::instance().findComponents(*t, includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
}

} // namespace ll::autopilot
