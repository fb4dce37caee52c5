/*
 * Keeps the camera behind a moving target by easing in two stages: first the heading, then the
 * position towards the place worked out from that eased heading. A fresh target or a large gap
 * skips the easing and goes through snap(), which sets the same heading and pose outright, so
 * later frames ease on from there.
 */
#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/time/time.h"

namespace ll {
namespace {

// The target's heading along the ground; `fallback` when it points straight up or down.
Vec3 flatHeading(SceneObject o, const Vec3& fallback) {
    Vec3 h = o.forward();
    h.y = 0.0f;
    const float len = glm::length(h);
    return len > 1e-4f ? h / len : fallback;
}

float easing(float rate, float seconds) { return rate > 0.0f ? 1.0f - std::exp(-rate * seconds) : 1.0f; }

} // namespace

void ChaseCamera::reflect(TypeBuilder<ChaseCamera>& t) {
    t.field("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("followSpeed", &ChaseCamera::followSpeed)
        .field("turnSpeed", &ChaseCamera::turnSpeed)
        .field("snapDistance", &ChaseCamera::snapDistance)
        .method("snap", &ChaseCamera::snap);
}

void ChaseCamera::setTarget(SceneObject t) {
    target = t;
    // Makes the next lateUpdate() snap instead of gliding over from the old target.
    placed_ = false;
}

Vec3 ChaseCamera::place(const Vec3& heading) const {
    return target.position() - heading * distance + Vec3(0.0f, height, 0.0f);
}

void ChaseCamera::snap() {
    if (!target) return;
    heading_ = flatHeading(target, heading_);
    object().setPosition(place(heading_));
    object().setRotation(lookRotation(target.position() + Vec3(0.0f, lookHeight, 0.0f) - object().position()));
    placed_ = true;
}

void ChaseCamera::lateUpdate() {
    if (!target) return;
    const float dt = Time::deltaTime();
    const Vec3 wanted = flatHeading(target, heading_);
    // Measured with the uneased heading: a target turning round on the spot puts that place 18
    // away at the default distance, still under 40, so it is eased.
    if (!placed_ || glm::length(place(wanted) - object().position()) > snapDistance) {
        snap();
        return;
    }
    const Vec3 h = glm::mix(heading_, wanted, easing(turnSpeed, dt));
    heading_ = glm::length(h) > 1e-3f ? glm::normalize(h) : wanted;   // a half turn at once: go straight round
    const Vec3 pos = glm::mix(object().position(), place(heading_), easing(followSpeed, dt));
    object().setPosition(pos);
    object().setRotation(lookRotation(target.position() + Vec3(0.0f, lookHeight, 0.0f) - pos));
}

} // namespace ll
