#pragma once
// LookAtTargetController: a pointer that faces its target, turning toward it gradually
// (`smooth`, at a rate set by `damping`) or snapping to it. It turns after every other frame step,
// so it faces where the target is at the end of the frame.
#include "platform/core/reflection.h"

namespace ll {

class LookAtTargetController : public Component {
    LL_COMPONENT(LookAtTargetController)
public:
    SceneObject Target;     // what the pointer faces; none: it stays as it is
    bool smooth = true;
    float damping = 6.0f;   // per second: the share of the remaining turn made in a frame is frame time × damping

    static void reflect(TypeBuilder<LookAtTargetController>& t);

    void lateUpdate() override;
};

} // namespace ll
