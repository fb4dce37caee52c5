/*
 * Defines the two process-wide steering flags, both off at start, and registers their reset with
 * the scenario code as part of reflect(), so that a scenario can put them back.
 */
#include "platform/vehicle/vehicle_settings.h"

#include "platform/scenario/scenario_api.h"

namespace ll {

bool VehicleSettings::useSteeringWheel = false;
bool VehicleSettings::useTilt = false;

void VehicleSettings::reflect(TypeBuilder<VehicleSettings>& t) {
    t.global("useSteeringWheel", &VehicleSettings::useSteeringWheel).global("useTilt", &VehicleSettings::useTilt);
    scenario::registerReset("VehicleSettings", [] { reset(); });
}

void VehicleSettings::reset() {
    useSteeringWheel = false;
    useTilt = false;
}

} // namespace ll
