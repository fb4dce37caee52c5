#include "game/controls/TruckSwitchManager.h"

#include "platform/scenario/scenario_api.h"

namespace ll {

int32_t TruckSwitchManager::SELECTED_TRUCK = 0;

void TruckSwitchManager::reflect(TypeBuilder<TruckSwitchManager>& t) {
    t.global("SELECTED_TRUCK", &TruckSwitchManager::SELECTED_TRUCK);
    scenario::registerReset("TruckSwitchManager", [] { SELECTED_TRUCK = 0; });
}

} // namespace ll
