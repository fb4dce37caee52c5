/*
 * Keeps a single shake as its starting strength and the real time it began, and works out the rest
 * from its age on each call. Nothing has to be updated per frame: kick() starts a shake, and
 * apply() asks amount() what is left of it and bends the view by that much.
 */
#include "platform/render/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/time/time.h"

namespace ll {

float CameraShake::strength_ = 0.0f;
double CameraShake::start_ = 0.0;

void CameraShake::kick(float strength) {
    const float s = std::clamp(strength, 0.0f, 1.0f);
    // Compared with what is left now, not with the last kick: 0.2 s after a full kick about 0.30
    // remains, so 0.4 takes over and 0.25 is ignored.
    if (s <= amount()) return;
    strength_ = s;
    start_ = Time::unscaledTime();
}

float CameraShake::amount() {
    if (strength_ <= 0.0f) return 0.0f;
    const double age = std::max(0.0, Time::unscaledTime() - start_);
    const float left = strength_ * static_cast<float>(std::exp(-kDecayPerSecond * age));
    return left < 0.005f ? 0.0f : left;
}

glm::mat4 CameraShake::apply(const glm::mat4& view) {
    const float a = amount();
    if (a <= 0.0f) return view;
    // Squared: a light knock barely moves the picture, a crash throws it about. Sums of sines at
    // unrelated rates read as a jolt rather than a wobble.
    const float k = a * a;
    const float t = static_cast<float>(Time::unscaledTime() - start_);
    const float yaw = std::sin(t * 41.0f) + 0.5f * std::sin(t * 67.0f + 1.3f);
    const float pitch = std::sin(t * 53.0f + 0.7f) + 0.5f * std::sin(t * 89.0f);
    const float roll = std::sin(t * 47.0f + 2.1f);
    // yaw and pitch reach at most 1 + 0.5, so dividing by 1.5 keeps each within kMaxAngle.
    const float deg = glm::radians(kMaxAngle) * k / 1.5f;
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), pitch * deg, Vec3(1, 0, 0));
    m = glm::rotate(m, yaw * deg, Vec3(0, 1, 0));
    m = glm::rotate(m, roll * deg * 0.6f, Vec3(0, 0, 1));
    const Vec3 jolt = Vec3(std::sin(t * 59.0f), std::sin(t * 71.0f + 0.4f), 0.0f) * (kMaxOffset * k);
    return glm::translate(glm::mat4(1.0f), jolt) * m * view;
}

void CameraShake::reset() {
    strength_ = 0.0f;
    start_ = 0.0;
}

} // namespace ll
