#include "game/game_types.h"

#include "game/ads/AdmobScript.h"
#include "game/controls/TruckSwitchManager.h"
#include "game/frontend/GameScenesManager.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SocailManager.h"
#include "game/frontend/SplashManager.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "game/progress/LevelLockManager.h"
#include "game/progress/SelectionManager.h"
#include "game/progress/vehicleLockManager.h"
#include "platform/core/reflection.h"

namespace ll {

void registerGameTypes() {
    auto& r = TypeRegistry::instance();
    r.add<AdmobScript>();
    r.add<GameManager>();
    r.add<TimeManager>();
    r.add<PlayerPositionManager>();
    // Front end and progress screens.
    r.add<SplashManager>();
    r.add<GameScenesManager>();
    r.add<LoadingManager>();
    r.add<MusicManager>();
    r.add<SocailManager>();
    r.add<LevelLockManager>();
    r.add<vehicleLockManager>();
    r.add<SelectionManager>();
    r.add<TruckSwitchManager>();
}

} // namespace ll
