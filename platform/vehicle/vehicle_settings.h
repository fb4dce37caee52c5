#pragma once
// VehicleSettings: the driving package's shared settings, one set for the whole process (they
// outlive scene loads). The two flags choose the steering scheme of the on-screen driving
// controls: neither is the left and right buttons, `useSteeringWheel` the on-screen wheel,
// `useTilt` tilting the device. The controls read them every frame.
//
// It is registered as a type so that scenarios and dumps reach the values
// (`expect value VehicleSettings.useTilt false`); it is never placed on an object.
#include "platform/core/reflection.h"

namespace ll {

class VehicleSettings : public Component {
    LL_COMPONENT(VehicleSettings)
public:
    static bool useSteeringWheel;
    static bool useTilt;

    static void reflect(TypeBuilder<VehicleSettings>& t);
};

} // namespace ll
