#pragma once
// PlayerCollisionDetector: on the player's vehicle, fails the level when the vehicle meets a
// hazard. Water fails it both as a volume the vehicle drives into and as a solid body; a
// pedestrian fails it only by a solid hit (a pedestrian's trigger volume does not). Every new
// hazard contact fails the level again.
#include <array>
#include <string_view>

#include "game/level/SceneTags.h"
#include "platform/core/reflection.h"

namespace ll {

class GameManager;

class PlayerCollisionDetector : public Component {
    LL_COMPONENT(PlayerCollisionDetector)
public:
    // Tags that fail the level on a solid hit, in the order they are tested.
    static constexpr std::array<std::string_view, 3> kCollisionHazards = {SceneTags::Water, SceneTags::FemalePedestrain,
                                                                          SceneTags::Pedestrain};

    Ref<GameManager> mGameManager;

    static void reflect(TypeBuilder<PlayerCollisionDetector>& t);

    void onTriggerEnter(const Contact& other) override;
    void onCollisionEnter(const Contact& other) override;

    void GameFailed();
};

} // namespace ll
