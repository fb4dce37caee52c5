#include "game/game_types.h"

#include "game/ads/AdmobScript.h"
#include "platform/core/reflection.h"

namespace ll {

void registerGameTypes() {
    auto& r = TypeRegistry::instance();
    r.add<AdmobScript>();
}

} // namespace ll
