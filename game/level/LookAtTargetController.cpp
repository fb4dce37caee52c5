/*
 * Turns its object toward a target in the late update, either at once or by a share of the
 * remaining angle each frame.
 */
#include "game/level/LookAtTargetController.h"

#include <algorithm>

#include "platform/time/time.h"

namespace ll {

void LookAtTargetController::reflect(TypeBuilder<LookAtTargetController>& t) {
    t.field("Target", &LookAtTargetController::Target)
        .field("smooth", &LookAtTargetController::smooth)
        .field("damping", &LookAtTargetController::damping);
}

void LookAtTargetController::lateUpdate() {
    if (!Target) return;
    const SceneObject self = object();
    const Vec3 direction = Target.position() - self.position();
    // Standing on the target there is no direction to face: keep the current one.
    if (glm::dot(direction, direction) < 1e-12f) return;
    const Quat facing = lookRotation(direction, Vec3(0.0f, 1.0f, 0.0f));
    if (smooth) {
        // At 0.05 seconds per frame and a damping of 6, the share is 0.3. A frame of 0.25 seconds
        // would give 1.5 and swing past the target, so the share stops at 1.
        const float t = std::clamp(Time::deltaTime() * damping, 0.0f, 1.0f);
        self.setRotation(glm::slerp(self.rotation(), facing, t));
    } else {
        self.setRotation(facing);
    }
}

} // namespace ll
