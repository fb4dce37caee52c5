/*
 * Moves its object towards Target and turns it to face the target's level heading, each by a share
 * of force times step time. With the default force of 5, a 0.02 s step closes a tenth of the
 * remaining gap.
 */
#include "game/controls/FollowTargetCamera.h"

#include <algorithm>

#include "platform/time/time.h"

namespace ll {

void FollowTargetCamera::reflect(TypeBuilder<FollowTargetCamera>& t) {
    t.field("Target", &FollowTargetCamera::Target)
        .field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce)
        .field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
}

Vec3 FollowTargetCamera::levelHeading(const Quat& targetRotation) {
    Vec3 h = targetRotation * Vec3(0.0f, 0.0f, 1.0f);
    h.y = 0.0f;
    const float len = glm::length(h);
    return len > 1e-6f ? h / len : Vec3(0.0f, 0.0f, 1.0f);
}

void FollowTargetCamera::fixedUpdate() {
    if (!Target) return;
    const float dt = Time::deltaTime();
    const Vec3 h = levelHeading(Target.rotation());
    const SceneObject me = object();
    // Without the clamp, a long step or a large force would carry the camera past the target; at a
    // share of 1 it lands exactly on it.
    me.setPosition(glm::mix(me.position(), Target.position(), std::clamp(PositionFolowForce * dt, 0.0f, 1.0f)));
    me.setRotation(glm::slerp(me.rotation(), lookRotation(h), std::clamp(RotationFolowForce * dt, 0.0f, 1.0f)));
}

} // namespace ll
