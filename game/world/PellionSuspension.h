#pragma once
// PellionSuspension: makes a vehicle part ride on a wheel. Every frame the part's own local height
// becomes the wheel's local height plus a fixed offset; its local x and z stay as they are. Each
// height is in its own parent's space.
#include "platform/core/reflection.h"

namespace ll {

class PellionSuspension : public Component {
    LL_COMPONENT(PellionSuspension)
public:
    static constexpr float kOffset = 0.32f;

    SceneObject wheel;    // the wheel whose travel the part follows
    float number = 0.0f;  // the local height last applied

    static void reflect(TypeBuilder<PellionSuspension>& t);

    void update() override;

private:
    bool reported_ = false;   // a missing wheel is reported once, not every frame
};

} // namespace ll
