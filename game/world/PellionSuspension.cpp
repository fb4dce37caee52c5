/*
 * Copies a wheel's local height, plus a fixed offset, onto the component's own object every frame.
 */
#include "game/world/PellionSuspension.h"

#include "game/frontend/MenuPanels.h"

namespace ll {

void PellionSuspension::reflect(TypeBuilder<PellionSuspension>& t) {
    t.field("wheel", &PellionSuspension::wheel).state("number", &PellionSuspension::number);
}

void PellionSuspension::update() {
    if (!wheel) {
        if (!reported_) MenuPanels::reportMissing(*this, "wheel");
        reported_ = true;
        return;
    }
    // With the wheel at a local height of 0.10 the part goes to 0.42, since the offset is 0.32.
    number = wheel.localPosition().y + kOffset;
    const SceneObject self = object();
    Vec3 p = self.localPosition();
    p.y = number;
    self.setLocalPosition(p);
}

} // namespace ll
