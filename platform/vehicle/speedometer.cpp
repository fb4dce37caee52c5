/*
 * Each frame goes from camera to target to controller for the speed, taking a missing link as 0,
 * and rewrites the label only when the rounded number changes.
 */
#include "platform/vehicle/speedometer.h"

#include <cmath>
#include <string>

#include "platform/ui/text_label.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace ll {

void Speedometer::reflect(TypeBuilder<Speedometer>& t) {
    t.field("chaseCamera", &Speedometer::chaseCamera).field("readout", &Speedometer::readout).state("kmh", &Speedometer::kmh);
}

int Speedometer::kmhOf(float metresPerSecond) {
    return static_cast<int>(std::lround(std::fabs(metresPerSecond) * 3.6f));
}

void Speedometer::update() {
    const ll::ChaseCamera* cam = chaseCamera.get();
    const SceneObject vehicle = cam ? cam->target : SceneObject{};
    const VehicleController* vc = vehicle ? vehicle.getComponent<VehicleController>() : nullptr;
    kmh = vc ? kmhOf(vc->speed) : 0;
    // shown_ starts at -1, below any speed kmhOf gives, so the first frame writes even a 0.
    if (kmh == shown_) return;
    shown_ = kmh;
    if (TextLabel* label = readout.get()) label->setText(std::to_string(kmh));
}

} // namespace ll
