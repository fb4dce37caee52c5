#pragma once
// Vector and rotation types used across the engine and the game.
#define GLM_FORCE_RADIANS
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace ll {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), the usual order for
// vehicles: yaw about up (Y), pitch about right (X), roll about forward (Z).
Quat quatFromEulerDegrees(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), inverse of quatFromEulerDegrees.
Vec3 eulerDegreesFromQuat(const Quat& q);
// The rotation that turns the local forward axis (+Z) along `forward`, keeping local up (+Y) as
// near `up` as it can. A `forward` parallel to `up` turns about another up instead; a zero
// `forward` gives no rotation.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

// A rectangle in screen pixels: top-left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

} // namespace ll
