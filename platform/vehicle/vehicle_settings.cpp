/*
 * Holds the storage of the two steering flags and publishes them to reflection.
 */
#include "platform/vehicle/vehicle_settings.h"

#include "platform/core/process_value.h"
#include "platform/scenario/scenario_api.h"

namespace ll {

bool VehicleSettings::useSteeringWheel = processValue(VehicleSettings::useSteeringWheel, false);
bool VehicleSettings::useTilt = processValue(VehicleSettings::useTilt, false);

void VehicleSettings::reflect(TypeBuilder<VehicleSettings>& t) {
    // Both are static members, so they are registered as globals and need no instance.
    t.global("useSteeringWheel", &VehicleSettings::useSteeringWheel).global("useTilt", &VehicleSettings::useTilt);
}

} // namespace ll
