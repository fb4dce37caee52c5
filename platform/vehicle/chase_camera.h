#pragma once
// ChaseCamera: the driving package's camera. It follows the target it is given from behind and
// above, smoothly: it swings round to the target's heading at `turnSpeed` and closes on its place
// `distance` behind and `height` above at `followSpeed` (both per second, easing), and looks at a
// point `lookHeight` above the target. A target further than `snapDistance` from that place (the
// vehicle was put at its spawn point) is joined at once. With no target it stays where it is.
#include "platform/core/reflection.h"
#include "platform/core/target_follower.h"

namespace ll {

class ChaseCamera : public Component, public TargetFollower {
    LL_COMPONENT(ChaseCamera)
public:
    SceneObject target;
    float distance = 9.0f;
    float height = 3.5f;
    float lookHeight = 1.2f;
    float followSpeed = 5.0f;
    float turnSpeed = 3.0f;
    float snapDistance = 40.0f;

    static void reflect(TypeBuilder<ChaseCamera>& t);

    void setTarget(SceneObject t);
    SceneObject followTarget() const override { return target; }
    void setFollowTarget(SceneObject t) override { setTarget(t); }
    void lateUpdate() override;
    // Puts the camera in its place behind the target now.
    void snap();

private:
    Vec3 place(const Vec3& heading) const;
    Vec3 heading_{0.0f, 0.0f, 1.0f};
    bool placed_ = false;
};

} // namespace ll
