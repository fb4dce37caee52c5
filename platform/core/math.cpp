/*
 * Converts between Euler degrees and quaternions, and builds a rotation from a direction. Both
 * Euler functions rely on the order Ry * Rx * Rz, so changing it in one breaks the other.
 */
#include "platform/core/math.h"

#include <cmath>

namespace ll {

Quat quatFromEulerDegrees(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// fmod keeps the sign, so -90 is lifted to 270. Results within 1e-4 of 360 become 0, so noise such
// as -0.00001 does not read as 360.
static float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f - 1e-4f) w = 0.0f;
    return w;
}

Vec3 eulerDegreesFromQuat(const Quat& qin) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
    // m = Ry * Rx * Rz; column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At a pitch of 90 degrees up or down, yaw and roll turn about one axis, so roll is fixed
        // at 0 and yaw carries the whole turn.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (!(len > 1e-6f)) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Vec3 f = forward / len;
    Vec3 u = up;
    if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    const Vec3 r = glm::normalize(glm::cross(u, f));
    const glm::mat3 m(r, glm::cross(f, r), f);   // columns: local X, Y, Z in world
    return glm::normalize(glm::quat_cast(m));
}

} // namespace ll
