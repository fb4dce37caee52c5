#pragma once
// TruckSwitchManager: keeps the truck variant the player picked in the garage carousel when the
// gameplay scene loads. For now it owns only the process-wide choice; the rig switching of the
// gameplay scene comes with the driving controls.
#include <cstdint>

#include "platform/core/reflection.h"

namespace ll {

class TruckSwitchManager : public Component {
    LL_COMPONENT(TruckSwitchManager)
public:
    // The truck variant to drive, 0 to 2; set by the garage carousel, 0 in a new process.
    static int32_t SELECTED_TRUCK;

    static void reflect(TypeBuilder<TruckSwitchManager>& t);
};

} // namespace ll
