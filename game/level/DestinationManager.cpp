/*
 * Turns the vehicle's arrival into the end of the level, by two paths that both finish in
 * completeLevel. Entering the trigger switches cameras and schedules the stop and the completion
 * by method name; a solid collision completes directly.
 */
#include "game/level/DestinationManager.h"

#include <string>

#include "game/frontend/MenuPanels.h"
#include "game/level/GameManager.h"
#include "platform/host/log.h"
#include "platform/physics/rigid_body.h"

namespace ll {

void DestinationManager::reflect(TypeBuilder<DestinationManager>& t) {
    t.field("carCamra", &DestinationManager::carCamra)
        .field("DestinationCamra", &DestinationManager::DestinationCamra)
        .field("Tag", &DestinationManager::Tag)
        .state("mGameManager", &DestinationManager::mGameManager)
        .state("playerRigidbody", &DestinationManager::playerRigidbody)
        .method("showFireWorks", &DestinationManager::showFireWorks)
        .method("stopTheTruck", &DestinationManager::stopTheTruck)
        .method("gameComplete", &DestinationManager::gameComplete);
}

void DestinationManager::awake() { MenuPanels::setActive(*this, DestinationCamra, "DestinationCamra", false); }

void DestinationManager::start() { mGameManager = findObjectOfType<GameManager>(); }

void DestinationManager::onTriggerEnter(const Contact& other) {
    const SceneObject arriving = other.collider;
    if (!arriving.compareTag(Tag)) return;
    Log::info("inside the triggerEnter" + arriving.name());
    if (arrived_) return;   // back in after the arrival: the camera, the stop and the completion ran once
    // Set before anything is scheduled, so a second entry can't queue another stop and completion.
    arrived_ = true;
    showFireWorks();
    playerRigidbody = arriving.getComponent<RigidBody>();
    // Both delays count from the entry, not from each other: the stop comes at 1 second and the
    // completion at 3.
    invoke("stopTheTruck", kStopDelay);
    invoke("gameComplete", kCompleteDelay);
}

void DestinationManager::onCollisionEnter(const Contact& other) {
    const SceneObject arriving = other.object();
    if (!arriving.compareTag(Tag)) return;
    Log::info("inside the CollsionEnter" + arriving.name());
    // Doesn't look at arrived_. If the vehicle hits the destination during the 3-second wait, the
    // level completes now and the delayed gameComplete then finds isPlayerReached set in
    // GameManager and does nothing.
    completeLevel();
}

void DestinationManager::showFireWorks() {
    // The new camera goes on before the old one goes off, so there is no moment with both switched
    // off.
    MenuPanels::setActive(*this, DestinationCamra, "DestinationCamra", true);
    MenuPanels::setActive(*this, carCamra, "carCamra", false);
}

// A vehicle without a rigid body of its own (or one gone since) is not stopped.
void DestinationManager::stopTheTruck() {
    if (RigidBody* body = playerRigidbody.get()) body->setIsKinematic(true);
}

void DestinationManager::gameComplete() { completeLevel(); }

void DestinationManager::completeLevel() {
    if (GameManager* game = mGameManager.get())
        game->levelComplete();
    else
        Log::error("DestinationManager on " + object().path() + ": no GameManager in the scene to complete the level");
}

} // namespace ll
