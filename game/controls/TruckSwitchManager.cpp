/*
 * Reduces three truck objects to the one picked by a process-wide index, then runs the power mode
 * and the control-scheme buttons for it. The first frame chooses the truck, works out the added
 * offsets and applies the current power mode, in that order. Later power presses flip one flag,
 * from which both the buttons and the engine offsets are derived.
 */
#include "game/controls/TruckSwitchManager.h"

#include "platform/core/process_value.h"
#include "platform/scenario/scenario_api.h"
#include "platform/vehicle/vehicle_controller.h"

namespace ll {

int32_t TruckSwitchManager::SELECTED_TRUCK = processValue(TruckSwitchManager::SELECTED_TRUCK, 0);

void TruckSwitchManager::reflect(TypeBuilder<TruckSwitchManager>& t) {
    t.global("SELECTED_TRUCK", &TruckSwitchManager::SELECTED_TRUCK)
        .field("p1", &TruckSwitchManager::p1)
        .field("p3", &TruckSwitchManager::p3)
        .field("p4", &TruckSwitchManager::p4)
        .field("CarCam", &TruckSwitchManager::CarCam)
        .field("btn6x", &TruckSwitchManager::btn6x)
        .field("btn4x", &TruckSwitchManager::btn4x)
        .field("streeing", &TruckSwitchManager::streeing)
        .field("btns", &TruckSwitchManager::btns)
        .field("tlit", &TruckSwitchManager::tlit)
        .field("mVehicle", &TruckSwitchManager::mVehicle)
        .state("isPoweredUP", &TruckSwitchManager::isPoweredUP)
        .state("isStreering", &TruckSwitchManager::isStreering)
        .state("defaultEngineTourque", &TruckSwitchManager::defaultEngineTourque)
        .state("defaultEngineRPM", &TruckSwitchManager::defaultEngineRPM)
        .state("defaultTruckSpeed", &TruckSwitchManager::defaultTruckSpeed)
        .state("addedEngineTourque", &TruckSwitchManager::addedEngineTourque)
        .state("addedEngineRPM", &TruckSwitchManager::addedEngineRPM)
        .state("addedTruckSpeed", &TruckSwitchManager::addedTruckSpeed)
        .method("switchManager", &TruckSwitchManager::switchManager)
        .method("nowInP1", &TruckSwitchManager::nowInP1)
        .method("nowInP3", &TruckSwitchManager::nowInP3)
        .method("nowInP4", &TruckSwitchManager::nowInP4)
        .method("useBTNnow", &TruckSwitchManager::useBTNnow)
        .method("useStreeingNow", &TruckSwitchManager::useStreeingNow)
        .method("useTiltNow", &TruckSwitchManager::useTiltNow)
        .method("toggleControls", &TruckSwitchManager::toggleControls)
        .method("changePower", &TruckSwitchManager::changePower)
        .method("toggleGear", &TruckSwitchManager::toggleGear);
}

void TruckSwitchManager::start() {
    switchManager(SELECTED_TRUCK);
    btn4x.setActive(false);   // every truck starts in normal power
    CarCam.setActive(true);
    // The added offsets build on the default offsets, not on the engine's own figures: with
    // defaults of 0 they are 3000 and 4000. They must be set before changePower can use them.
    addedEngineTourque = defaultEngineTourque + 3000.0f;
    addedEngineRPM = defaultEngineRPM + 4000.0f;
    applyPower();
}

// An index outside 0 to 2 does nothing, so all three trucks stay as the scene laid them out.
void TruckSwitchManager::switchManager(int truck) {
    switch (truck) {
        case 0: nowInP1(); break;
        case 1: nowInP3(); break;
        case 2: nowInP4(); break;
        default: break;
    }
}

// The other two trucks are destroyed rather than hidden, so the choice cannot be undone within the
// scene. The same holds for the two methods below.
void TruckSwitchManager::nowInP1() {
    p1.setActive(true);
    p3.destroy();
    p4.destroy();
}

void TruckSwitchManager::nowInP3() {
    p3.setActive(true);
    p1.destroy();
    p4.destroy();
}

void TruckSwitchManager::nowInP4() {
    p4.setActive(true);
    p1.destroy();
    p3.destroy();
}

// The scheme buttons show the scheme that comes next: buttons, steering wheel, tilt, buttons.
void TruckSwitchManager::useBTNnow() {
    streeing.setActive(true);
    btns.setActive(false);
    tlit.setActive(false);
}

void TruckSwitchManager::useStreeingNow() {
    streeing.setActive(false);
    btns.setActive(false);
    tlit.setActive(true);
}

void TruckSwitchManager::useTiltNow() {
    streeing.setActive(false);
    btns.setActive(true);
    tlit.setActive(false);
}

// Switches between two scheme buttons only and leaves tlit as it is. From the initial state, the
// first call hides streeing and shows btns.
void TruckSwitchManager::toggleControls() {
    isStreering = !isStreering;
    streeing.setActive(!isStreering);
    btns.setActive(isStreering);
}

void TruckSwitchManager::changePower() {
    // The flag flips first because the buttons and applyPower both read the new state.
    isPoweredUP = !isPoweredUP;
    btn6x.setActive(!isPoweredUP);
    btn4x.setActive(isPoweredUP);
    applyPower();
}

// The truck drives with a single fixed ratio: the gear button has nothing to change.
void TruckSwitchManager::toggleGear() {}

// An assigned mVehicle wins. Otherwise the search starts at this object and climbs through its
// parents, giving null when none of them has a controller.
VehicleController* TruckSwitchManager::vehicle() const {
    if (VehicleController* v = mVehicle.get()) return v;
    for (SceneObject o = object(); o; o = o.parent())
        if (VehicleController* v = o.getComponent<VehicleController>()) return v;
    return nullptr;
}

// Powered up, the truck gets the added torque and rev limit (a higher top speed with it); in
// normal power the default offsets, none.
void TruckSwitchManager::applyPower() {
    // Passes the full offsets for the mode, not a change from the previous one. With no vehicle
    // found, the power buttons still switch but no engine is affected.
    if (VehicleController* v = vehicle()) {
        if (isPoweredUP) v->setPowerOffsets(addedEngineTourque, addedEngineRPM);
        else v->setPowerOffsets(defaultEngineTourque, defaultEngineRPM);
    }
}

} // namespace ll
