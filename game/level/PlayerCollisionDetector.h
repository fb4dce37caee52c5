#pragma once
// PlayerCollisionDetector: on the player's vehicle, fails the level when the vehicle meets a
// hazard. Water fails it both as a volume the vehicle drives into and as a solid body; a
// pedestrian fails it only by a solid hit (a pedestrian's trigger volume does not). Every new
// hazard contact fails the level again. The failed panel's message then says what happened.
#include <array>
#include <string_view>

#include "game/level/SceneTags.h"
#include "platform/core/reflection.h"

namespace ll {

class GameManager;
class TextLabel;

class PlayerCollisionDetector : public Component {
    LL_COMPONENT(PlayerCollisionDetector)
public:
    // Tags that fail the level on a solid hit, in the order they are tested.
    static constexpr std::array<std::string_view, 3> kCollisionHazards = {SceneTags::Water, SceneTags::FemalePedestrain,
                                                                          SceneTags::Pedestrain};

    // Whether an object with this tag fails the level by entering a trigger volume with the
    // vehicle, and by a solid hit (tags compare exactly, case included).
    static bool failsOnTrigger(std::string_view tag) { return tag == SceneTags::Water; }
    static bool failsOnCollision(std::string_view tag);

    // What the failed panel says for each hazard (a level failed by other means keeps the
    // designer's message).
    static constexpr std::string_view kWaterReason = "Your vehicle went into the water.";
    static constexpr std::string_view kPedestrianReason = "You ran into a pedestrian.";
    static std::string_view reasonFor(std::string_view hazardTag);

    Ref<GameManager> mGameManager;
    // The failed panel's message line; may be left empty (a test scene without panels).
    Ref<TextLabel> failedMessage;

    static void reflect(TypeBuilder<PlayerCollisionDetector>& t);

    void onTriggerEnter(const Contact& other) override;
    void onCollisionEnter(const Contact& other) override;

    void GameFailed();
    // Puts the reason on the failed panel, then fails the level.
    void failBecause(std::string_view reason);
};

} // namespace ll
