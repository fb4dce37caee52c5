/*
 * Plays the two patient shots of a road level's cutscene and then hands the view back to the
 * driver. The first frame finds the vehicle and hides what must not be seen yet; three chained
 * steps then hide the play view, change shots and restore it. The vehicle reference taken at the
 * start is what the later steps hide and show, so it must be set before they run.
 */
#include "game/world/MidleVideoStartManager.h"

#include "game/frontend/MenuPanels.h"
#include "game/level/SceneTags.h"
#include "platform/host/log.h"

namespace ll {

void MidleVideoStartManager::reflect(TypeBuilder<MidleVideoStartManager>& t) {
    t.field("GoTowardsPatient", &MidleVideoStartManager::GoTowardsPatient)
        .field("CarryPatient", &MidleVideoStartManager::CarryPatient)
        .field("Player", &MidleVideoStartManager::Player)
        .field("DrvCarCamera", &MidleVideoStartManager::DrvCarCamera)
        .field("Accident", &MidleVideoStartManager::Accident)
        .field("previousDestination", &MidleVideoStartManager::previousDestination)
        .field("nextDestination", &MidleVideoStartManager::nextDestination)
        .field("trafficSpwaner", &MidleVideoStartManager::trafficSpwaner)
        .method("Video1Activate", &MidleVideoStartManager::Video1Activate)
        .method("Video2Activate", &MidleVideoStartManager::Video2Activate)
        .method("AmbulanceActivate", &MidleVideoStartManager::AmbulanceActivate);
}

void MidleVideoStartManager::show(SceneObject o, const char* field, bool active) const {
    MenuPanels::setActive(*this, o, field, active);
}

void MidleVideoStartManager::start() {
    // Only an active object can be found, so this comes before the step that hides the vehicle.
    // The field is overwritten even when the search finds nothing.
    Player = World::instance().findWithTag(SceneTags::Player);
    if (!Player) Log::error("MidleVideoStartManager on " + object().path() + ": no active object is tagged Player");
    show(CarryPatient, "CarryPatient", false);
    show(Accident, "Accident", false);
    show(GoTowardsPatient, "GoTowardsPatient", false);
    // The order of this call and the next line does not matter, because the step waits a full
    // second.
    invoke("Video1Activate", kFirstShotDelay);
    show(nextDestination, "nextDestination", false);
}

// Going by the constants, this shot lasts from 1 s to 3.5 s, when the step scheduled below
// replaces it.
void MidleVideoStartManager::Video1Activate() {
    show(trafficSpwaner, "trafficSpwaner", false);
    show(Player, "Player", false);
    show(DrvCarCamera, "DrvCarCamera", false);
    show(GoTowardsPatient, "GoTowardsPatient", true);
    show(CarryPatient, "CarryPatient", false);
    invoke("Video2Activate", kFirstShotLength);
}

// Changes only the shot objects; traffic, vehicle and camera stay hidden from the step before.
void MidleVideoStartManager::Video2Activate() {
    show(GoTowardsPatient, "GoTowardsPatient", false);
    show(CarryPatient, "CarryPatient", true);
    invoke("AmbulanceActivate", kSecondShotLength);
}

// Ends the chain: what Video1Activate hid returns, and the destination objects change over in the
// same step.
void MidleVideoStartManager::AmbulanceActivate() {
    show(CarryPatient, "CarryPatient", false);
    show(Accident, "Accident", true);
    show(Player, "Player", true);
    show(DrvCarCamera, "DrvCarCamera", true);
    show(nextDestination, "nextDestination", true);
    show(previousDestination, "previousDestination", false);
    show(trafficSpwaner, "trafficSpwaner", true);
}

} // namespace ll
