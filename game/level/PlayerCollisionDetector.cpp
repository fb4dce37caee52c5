#include "game/level/PlayerCollisionDetector.h"

#include "game/frontend/MenuPanels.h"
#include "game/level/GameManager.h"

namespace ll {

void PlayerCollisionDetector::reflect(TypeBuilder<PlayerCollisionDetector>& t) {
    t.field("mGameManager", &PlayerCollisionDetector::mGameManager).method("GameFailed", &PlayerCollisionDetector::GameFailed);
}

void PlayerCollisionDetector::onTriggerEnter(const Contact& other) {
    if (other.collider.compareTag(SceneTags::Water)) GameFailed();
}

void PlayerCollisionDetector::onCollisionEnter(const Contact& other) {
    const SceneObject hit = other.object();
    for (std::string_view tag : kCollisionHazards)
        if (hit.compareTag(tag)) {
            GameFailed();
            return;
        }
}

void PlayerCollisionDetector::GameFailed() {
    if (GameManager* game = mGameManager.get())
        game->levelFailed();
    else
        MenuPanels::reportMissing(*this, "mGameManager");
}

} // namespace ll
