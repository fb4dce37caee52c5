#pragma once
// CameraDragMove: pans its object (a camera) along the world X axis while the player drags a
// finger or the mouse, measured from where the press began, within world limits.
#include "platform/core/reflection.h"

namespace ll {

class CameraDragMove : public Component {
    LL_COMPONENT(CameraDragMove)
public:
    float dragSpeed = 2.0f;
    Vec3 dragOrigin{0.0f};
    bool cameraDragging = true;
    float outerLeft = -10.0f;
    float outerRight = 10.0f;

    static void reflect(TypeBuilder<CameraDragMove>& t);

    void update() override;
};

} // namespace ll
