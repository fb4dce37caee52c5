#include "game/game_types.h"

#include "platform/core/reflection.h"

namespace ll {

void registerGameTypes() {
    auto& r = TypeRegistry::instance();
    (void)r;
}

} // namespace ll
