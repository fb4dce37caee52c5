/*
 * Plays a two-shot cutscene in the middle of a helicopter level by switching scene objects on and
 * off. The first frame looks up the player and clears the stage, then three steps run in a chain,
 * each one scheduling the next by name after a fixed delay. The player found at the start is
 * shared by the steps: the first one hides it and the last one brings it back.
 */
#include "game/world/HelicopterMidlelVideoStartManager.h"

#include "game/frontend/MenuPanels.h"
#include "game/level/SceneTags.h"
#include "platform/host/log.h"

namespace ll {

// The method names registered here are the strings that start() and the steps pass to invoke, so a
// rename has to change both.
void HelicopterMidlelVideoStartManager::reflect(TypeBuilder<HelicopterMidlelVideoStartManager>& t) {
    t.field("GoTowardsPatient", &HelicopterMidlelVideoStartManager::GoTowardsPatient)
        .field("CarryPatient", &HelicopterMidlelVideoStartManager::CarryPatient)
        .field("Player", &HelicopterMidlelVideoStartManager::Player)
        .field("Accident", &HelicopterMidlelVideoStartManager::Accident)
        .field("previousDestination", &HelicopterMidlelVideoStartManager::previousDestination)
        .field("nextDestination", &HelicopterMidlelVideoStartManager::nextDestination)
        .field("HelicopterJoyStick", &HelicopterMidlelVideoStartManager::HelicopterJoyStick)
        .method("Video1Activate", &HelicopterMidlelVideoStartManager::Video1Activate)
        .method("Video2Activate", &HelicopterMidlelVideoStartManager::Video2Activate)
        .method("AmbulanceActivate", &HelicopterMidlelVideoStartManager::AmbulanceActivate);
}

void HelicopterMidlelVideoStartManager::show(SceneObject o, const char* field, bool active) const {
    MenuPanels::setActive(*this, o, field, active);
}

void HelicopterMidlelVideoStartManager::start() {
    // The lookup sees active objects only, so it has to happen before Video1Activate hides the
    // player. Its result replaces whatever the scene had put in the field; when nothing is found,
    // the error is logged and the timeline still runs.
    Player = World::instance().findWithTag(SceneTags::Player);
    if (!Player)
        Log::error("HelicopterMidlelVideoStartManager on " + object().path() + ": no active object is tagged Player");
    show(CarryPatient, "CarryPatient", false);
    show(Accident, "Accident", false);
    show(GoTowardsPatient, "GoTowardsPatient", false);
    invoke("Video1Activate", kFirstShotDelay);
    show(nextDestination, "nextDestination", false);
}

void HelicopterMidlelVideoStartManager::Video1Activate() {
    show(Player, "Player", false);
    show(HelicopterJoyStick, "HelicopterJoyStick", false);
    show(GoTowardsPatient, "GoTowardsPatient", true);
    show(CarryPatient, "CarryPatient", false);
    invoke("Video2Activate", kFirstShotLength);
}

void HelicopterMidlelVideoStartManager::Video2Activate() {
    show(GoTowardsPatient, "GoTowardsPatient", false);
    show(CarryPatient, "CarryPatient", true);
    invoke("AmbulanceActivate", kSecondShotLength);
}

// The last step schedules nothing, so the timeline ends here, with the next destination on in
// place of the previous one.
void HelicopterMidlelVideoStartManager::AmbulanceActivate() {
    show(CarryPatient, "CarryPatient", false);
    show(Accident, "Accident", true);
    show(Player, "Player", true);
    show(HelicopterJoyStick, "HelicopterJoyStick", true);
    show(nextDestination, "nextDestination", true);
    show(previousDestination, "previousDestination", false);
}

} // namespace ll
