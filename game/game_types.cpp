#include "game/game_types.h"

#include "game/ads/AdmobScript.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "platform/core/reflection.h"

namespace ll {

void registerGameTypes() {
    auto& r = TypeRegistry::instance();
    r.add<AdmobScript>();
    r.add<GameManager>();
    r.add<TimeManager>();
    r.add<PlayerPositionManager>();
}

} // namespace ll
