/*
 * Runs four registration steps in turn, component types first; the background hook is filed under
 * a name.
 */
#include "game/install_game.h"

#include "game/ads/AdScenarioCommands.h"
#include "game/game_types.h"
#include "game/level/level_pause.h"
#include "platform/engine/engine.h"

namespace ll {

void installGame() {
    registerGameTypes();
    registerAdScenarioCommands();
    installPauseKey();
    Engine::addBackgroundHook("level pause", onBackground);
}

} // namespace ll
