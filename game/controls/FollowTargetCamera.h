#pragma once
// FollowTargetCamera: chases a target object every physics step, closing a share of the distance
// and of the turn each step, and always looks level along the target's heading.
#include "platform/core/reflection.h"

namespace ll {

class FollowTargetCamera : public Component {
    LL_COMPONENT(FollowTargetCamera)
public:
    SceneObject Target;   // typically an anchor behind and above the vehicle
    float PositionFolowForce = 5.0f;
    float RotationFolowForce = 5.0f;

    static void reflect(TypeBuilder<FollowTargetCamera>& t);

    void fixedUpdate() override;
    // The level heading of the target: its forward with the height dropped; world forward when
    // the target points straight up or down.
    static Vec3 levelHeading(const Quat& targetRotation);
};

} // namespace ll
