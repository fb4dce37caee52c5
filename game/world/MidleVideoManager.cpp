/*
 * Starts a mid-level cutscene when the player drives into a volume, and halts the vehicle for part
 * of it. The entry stores the vehicle's body, and the delayed steps that follow use it to freeze
 * and release the vehicle before the volume destroys itself. Each step schedules the next, so the
 * release can only come after the halt.
 */
#include "game/world/MidleVideoManager.h"

#include "game/frontend/MenuPanels.h"
#include "game/level/SceneTags.h"
#include "platform/host/log.h"
#include "platform/physics/rigid_body.h"

namespace ll {

void MidleVideoManager::reflect(TypeBuilder<MidleVideoManager>& t) {
    t.field("MidleVideo", &MidleVideoManager::MidleVideo)
        .field("StartingVideo", &MidleVideoManager::StartingVideo)
        .state("playerRigidbody", &MidleVideoManager::playerRigidbody)
        .method("stopTheTruck", &MidleVideoManager::stopTheTruck)
        .method("moveTheTruck", &MidleVideoManager::moveTheTruck)
        .method("DestroysceneObject", &MidleVideoManager::DestroysceneObject);
}

void MidleVideoManager::start() { MenuPanels::setActive(*this, MidleVideo, "MidleVideo", false); }

void MidleVideoManager::onTriggerEnter(const Contact& other) {
    const SceneObject entering = other.collider;
    if (!entering.compareTag(SceneTags::Player)) return;
    MenuPanels::setActive(*this, MidleVideo, "MidleVideo", true);
    // Switching the volume off keeps a second collider from starting the sequence again; the steps
    // scheduled below still run.
    object().setActive(false);
    // The body is looked for on the entering collider's own object, which must also carry the tag.
    // Without one the error is logged and the timeline goes on.
    playerRigidbody = entering.getComponent<RigidBody>();
    if (!playerRigidbody)
        Log::error("MidleVideoManager on " + object().path() + ": " + entering.path() +
                   " entered without a RigidBody of its own; the vehicle is not halted");
    invoke("stopTheTruck", kStopDelay);
}

void MidleVideoManager::stopTheTruck() {
    setKinematic(true);
    invoke("moveTheTruck", kHaltLength);
}

// Must follow every halt, since a body left kinematic no longer responds to forces.
void MidleVideoManager::moveTheTruck() {
    setKinematic(false);
    MenuPanels::setActive(*this, StartingVideo, "StartingVideo", false);
    invoke("DestroysceneObject", kDestroyDelay);
}

void MidleVideoManager::DestroysceneObject() { object().destroy(); }

// Without a body (reported at entry) the timeline still runs, so the scene is tidied up as usual.
void MidleVideoManager::setKinematic(bool kinematic) const {
    // The reference is resolved at each call, so an empty one simply skips the change.
    if (RigidBody* body = playerRigidbody.get()) body->setIsKinematic(kinematic);
}

} // namespace ll
