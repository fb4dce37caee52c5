/*
 * Turns contacts into a level failure: each handler filters by tag, `failBecause` writes the
 * reason, and `GameFailed` passes the failure to the game manager.
 */
#include "game/level/PlayerCollisionDetector.h"

#include "game/level/GameManager.h"
#include "platform/ui/text_label.h"

namespace ll {

void PlayerCollisionDetector::reflect(TypeBuilder<PlayerCollisionDetector>& t) {
    t.field("mGameManager", &PlayerCollisionDetector::mGameManager)
        .field("failedMessage", &PlayerCollisionDetector::failedMessage)
        .method("GameFailed", &PlayerCollisionDetector::GameFailed);
}

// Every tag other than water gets the pedestrian text, so callers must test for a hazard first, as
// both contact handlers do.
std::string_view PlayerCollisionDetector::reasonFor(std::string_view hazardTag) {
    return hazardTag == SceneTags::Water ? kWaterReason : kPedestrianReason;
}

bool PlayerCollisionDetector::failsOnCollision(std::string_view tag) {
    for (std::string_view hazard : kCollisionHazards)
        if (tag == hazard) return true;
    return false;
}

void PlayerCollisionDetector::onTriggerEnter(const Contact& other) {
    if (other.collider && failsOnTrigger(other.collider.tag())) failBecause(reasonFor(other.collider.tag()));
}

// Reads the tag of the contact's object, whereas the trigger handler reads the tag of the collider
// itself.
void PlayerCollisionDetector::onCollisionEnter(const Contact& other) {
    const SceneObject hit = other.object();
    if (hit && failsOnCollision(hit.tag())) failBecause(reasonFor(hit.tag()));
}

// A missing label only skips the message; the level still fails.
void PlayerCollisionDetector::failBecause(std::string_view reason) {
    if (TextLabel* message = failedMessage.get()) message->setText(std::string(reason));
    GameFailed();
}

void PlayerCollisionDetector::GameFailed() {
    if (GameManager* game = mGameManager.get())
        game->levelFailed();
    else
        reportMissing("mGameManager");
}

} // namespace ll
