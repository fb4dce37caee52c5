#pragma once
// Ground-plane geometry the traffic's cars and people share: distances and headings measured
// across the ground, ignoring height (a street on a hill is still the same street).
#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace ll::traffic {

constexpr float kWalkerRadius = 0.3f;   // a person's capsule; cars keep clear of it

inline Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
inline float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(flat(a - b)); }
inline Vec3 flatNormal(const Vec3& v) {
    Vec3 f = flat(v);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}
inline Vec3 rightOf(const Vec3& heading) {
    const Vec3 f = flatNormal(heading);
    return Vec3(f.z, 0.0f, -f.x);
}
// Yaw from the heading, pitch from its climb; the model's front is +Z.
inline Quat facing(const Vec3& heading) {
    const Vec3 f = flatNormal(heading);
    const float yaw = std::atan2(f.x, f.z);
    const float len = glm::length(heading);
    const float climb = len > 1e-5f ? std::clamp(heading.y / len, -1.0f, 1.0f) : 0.0f;
    return glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(-std::asin(climb), Vec3(1, 0, 0));
}
// Ground distance from p to the segment a..b.
inline float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = flat(b - a);
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 1e-6f ? std::clamp(glm::dot(flat(p - a), ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(flat(p - a) - ab * t);
}

} // namespace ll::traffic
