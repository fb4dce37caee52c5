/*
 * Keeps a vehicle part at its wheel's height: update() recomputes it from scratch, so nothing
 * accumulates (wheel at 0.5, part at 0.82); without a wheel the part stays put.
 */
#include "game/world/PellionSuspension.h"

namespace ll {

void PellionSuspension::reflect(TypeBuilder<PellionSuspension>& t) {
    t.field("wheel", &PellionSuspension::wheel).state("number", &PellionSuspension::number);
}

void PellionSuspension::update() {
    if (!wheel) {
        if (!reported_) reportMissing("wheel");
        reported_ = true;
        return;
    }
    number = wheel.localPosition().y + kOffset;
    const SceneObject self = object();
    Vec3 p = self.localPosition();
    p.y = number;
    self.setLocalPosition(p);
}

} // namespace ll
