#pragma once
// PlayerPositionManager: makes the shared gameplay scene the running level. It keeps the level's
// props (destroying the other levels' groups), and 0.2 seconds of play after the first frame puts
// the player's vehicle on the level's spawn point and switches the other spawn points off.
// `blockOut` is active from creation until the vehicle is in place. Since the objective panel
// freezes the world, the placement waits for play to begin.
//
// It also owns the process-wide level number that the whole level reads.
#include <cstdint>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class PlayerPositionManager : public Component {
    LL_COMPONENT(PlayerPositionManager)
public:
    // The level number to play or being played (0 to 9; 10 after the last level's "next").
    static int32_t currentLevel;

    static constexpr float kPlacementDelay = 0.2f;

    // One spawn point per level, by level number.
    std::vector<SceneObject> playerPositions;
    // One group of props per level, by level number.
    std::vector<SceneObject> levelItems;
    // Holder of the player's vehicle; its first child is what is placed.
    SceneObject playerHolder;
    SceneObject blockOut;

    static void reflect(TypeBuilder<PlayerPositionManager>& t);

    void awake() override;
    void start() override;

    // Keeps the prop group of level `num` active and destroys every other group.
    void showHideLevelItems(int num);
    // The delayed placement.
    void playerPosition();
    // Puts the vehicle on the spawn point of level `num` and switches the others off.
    void setPlayerPosition(int num);
};

} // namespace ll
