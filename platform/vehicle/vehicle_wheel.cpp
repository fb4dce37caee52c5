/*
 * Publishes a wheel's settings and last-step readings to reflection and stores its rest pose.
 */
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {

void VehicleWheel::reflect(TypeBuilder<VehicleWheel>& t) {
    t.field("radius", &VehicleWheel::radius)
        .field("steer", &VehicleWheel::steer)
        .field("drive", &VehicleWheel::drive)
        .field("handbrake", &VehicleWheel::handbrake)
        .state("grounded", &VehicleWheel::grounded)
        .state("compression", &VehicleWheel::compression)
        .state("spin", &VehicleWheel::spin)
        .state("slip", &VehicleWheel::slip);
}

// Overwrites any earlier pose, so callers check hasRestPose() first, as
// VehicleController::attach() does.
void VehicleWheel::takeRestPose(const Vec3& center, const Quat& rotation) {
    restCenter_ = center;
    restRotation_ = rotation;
    restTaken_ = true;
}

} // namespace ll
