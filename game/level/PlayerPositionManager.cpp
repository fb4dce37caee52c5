/*
 * Fits the shared scene to `currentLevel` in two steps. `start` sorts the prop groups at once and
 * schedules `playerPosition`, which later places the vehicle and lifts `blockOut`. Both steps read
 * `currentLevel` afresh, so it must not change in between, or props and spawn point would belong
 * to different levels.
 */
#include "game/level/PlayerPositionManager.h"

#include <string>

#include "platform/core/process_value.h"
#include "platform/host/log.h"
#include "platform/scenario/scenario_api.h"

namespace ll {

int32_t PlayerPositionManager::currentLevel = processValue(PlayerPositionManager::currentLevel, 0);

void PlayerPositionManager::reflect(TypeBuilder<PlayerPositionManager>& t) {
    t.global("currentLevel", &PlayerPositionManager::currentLevel)
        .field("playerPositions", &PlayerPositionManager::playerPositions)
        .field("levelItems", &PlayerPositionManager::levelItems)
        .field("playerHolder", &PlayerPositionManager::playerHolder)
        .field("blockOut", &PlayerPositionManager::blockOut)
        .method("showHideLevelItems", &PlayerPositionManager::showHideLevelItems)
        .method("playerPosition", &PlayerPositionManager::playerPosition)
        .method("setPlayerPosition", &PlayerPositionManager::setPlayerPosition);
}

void PlayerPositionManager::awake() {
    if (blockOut)
        blockOut.setActive(true);
    else
        reportMissing("blockOut");
}

void PlayerPositionManager::start() {
    showHideLevelItems(currentLevel);
    // The delayed call finds its method by name, so this text must match the one registered in
    // `reflect`.
    invoke("playerPosition", kPlacementDelay);
}

// Destruction is final for this scene. A number without a group, such as 10 with ten groups,
// matches none and destroys them all.
void PlayerPositionManager::showHideLevelItems(int num) {
    for (size_t i = 0; i < levelItems.size(); ++i) {
        SceneObject group = levelItems[i];
        if (!group) continue;   // already gone
        if (static_cast<int>(i) == num)
            group.setActive(true);
        else
            group.destroy();
    }
}

void PlayerPositionManager::playerPosition() {
    setPlayerPosition(currentLevel);
    // Runs whether or not a vehicle was placed, so a missing one does not leave `blockOut` active.
    if (blockOut) blockOut.setActive(false);
}

void PlayerPositionManager::setPlayerPosition(int num) {
    for (size_t i = 0; i < playerPositions.size(); ++i) {
        SceneObject spawn = playerPositions[i];
        if (!spawn) continue;
        if (static_cast<int>(i) != num) {
            spawn.setActive(false);
            continue;
        }
        // Looked up only for the matching spawn point, so an empty holder is reported once and the
        // other spawn points are still switched off.
        SceneObject vehicle =
            (playerHolder && playerHolder.childCount() > 0) ? playerHolder.child(0) : SceneObject();
        if (!vehicle) {
            Log::error("PlayerPositionManager on " + object().path() +
                       ": playerHolder has no vehicle to place (it needs a first child)");
            continue;
        }
        vehicle.setPosition(spawn.position());
        vehicle.setRotation(spawn.rotation());
    }
}

} // namespace ll
