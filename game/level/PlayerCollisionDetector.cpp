/*
 * Filters the vehicle's physics contacts by the other object's tag and passes each match through
 * GameFailed to the game manager. Nothing is remembered between contacts.
 */
#include "game/level/PlayerCollisionDetector.h"

#include "game/frontend/MenuPanels.h"
#include "game/level/GameManager.h"

namespace ll {

void PlayerCollisionDetector::reflect(TypeBuilder<PlayerCollisionDetector>& t) {
    t.field("mGameManager", &PlayerCollisionDetector::mGameManager).method("GameFailed", &PlayerCollisionDetector::GameFailed);
}

bool PlayerCollisionDetector::failsOnCollision(std::string_view tag) {
    for (std::string_view hazard : kCollisionHazards)
        if (tag == hazard) return true;
    return false;
}

void PlayerCollisionDetector::onTriggerEnter(const Contact& other) {
    if (other.collider && failsOnTrigger(other.collider.tag())) GameFailed();
}

void PlayerCollisionDetector::onCollisionEnter(const Contact& other) {
    // The contact's object may be empty, so it is tested before its tag is read; the trigger
    // handler does the same with the collider.
    const SceneObject hit = other.object();
    if (hit && failsOnCollision(hit.tag())) GameFailed();
}

void PlayerCollisionDetector::GameFailed() {
    if (GameManager* game = mGameManager.get())
        game->levelFailed();
    else
        MenuPanels::reportMissing(*this, "mGameManager");
}

} // namespace ll
