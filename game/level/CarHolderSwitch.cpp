/*
 * Fits the shared gameplay scene to one level at creation. The level number is mapped to a rig
 * number, and that picks one of three set-up methods, which activates its rig, points the
 * followers at it, hangs the traffic spawner under it and destroys what the level doesn't use. An
 * empty field is reported by name and the remaining steps still run.
 */
#include "game/level/CarHolderSwitch.h"

#include <string>

#include "game/frontend/MenuPanels.h"
#include "game/level/PlayerPositionManager.h"
#include "platform/core/target_follower.h"
#include "platform/host/log.h"

namespace ll {

void CarHolderSwitch::reflect(TypeBuilder<CarHolderSwitch>& t) {
    t.field("Player1", &CarHolderSwitch::Player1)
        .field("Player2", &CarHolderSwitch::Player2)
        .field("Player3", &CarHolderSwitch::Player3)
        .field("DrvCamera", &CarHolderSwitch::DrvCamera)
        .field("DrvCanvas", &CarHolderSwitch::DrvCanvas)
        .field("Map", &CarHolderSwitch::Map)
        .field("HelicopterAsset", &CarHolderSwitch::HelicopterAsset)
        .field("trafficSpawner", &CarHolderSwitch::trafficSpawner)
        .method("switchCar", &CarHolderSwitch::switchCar)
        .method("CarPlayer1", &CarHolderSwitch::CarPlayer1)
        .method("CarPlayer2", &CarHolderSwitch::CarPlayer2)
        .method("CarPlayer3", &CarHolderSwitch::CarPlayer3);
}

// Reads the level number just once, so currentLevel has to be set before this component is
// created.
void CarHolderSwitch::awake() { switchCar(PlayerPositionManager::currentLevel); }

// Level 6 maps to rig 2 and runs CarPlayer2; level 10 maps to 0 and falls through to default,
// touching nothing. The choice is one-way: the unused rigs are destroyed, not switched off, so a
// later call can't bring them back.
void CarHolderSwitch::switchCar(int levelNum) {
    switch (rigOf(levelNum)) {
    case 1: CarPlayer1(); break;
    case 2: CarPlayer2(); break;
    case 3: CarPlayer3(); break;
    default: break;
    }
}

void CarHolderSwitch::CarPlayer1() {
    activate(Player1, "Player1");
    follow(DrvCamera, "DrvCamera", Player1);
    follow(Map, "Map", Player1);
    destroy(Player2, "Player2");
    destroy(Player3, "Player3");
    carryTraffic(Player1);
    destroy(HelicopterAsset, "HelicopterAsset");
}

void CarHolderSwitch::CarPlayer2() {
    activate(Player2, "Player2");
    follow(DrvCamera, "DrvCamera", Player2);
    follow(Map, "Map", Player2);
    carryTraffic(Player2);
    destroy(Player1, "Player1");
    destroy(Player3, "Player3");
    destroy(HelicopterAsset, "HelicopterAsset");
}

// The helicopter has its own camera: the chase camera keeps its target, and the helicopter's
// objects stay.
void CarHolderSwitch::CarPlayer3() {
    activate(Player3, "Player3");
    follow(Map, "Map", Player3);
    carryTraffic(Player3);
    destroy(Player1, "Player1");
    destroy(Player2, "Player2");
    destroy(DrvCanvas, "DrvCanvas");
}

void CarHolderSwitch::follow(SceneObject holder, const char* field, SceneObject rig) const {
    if (!holder) {
        reportMissing(field);
        return;
    }
    TargetFollower* follower = TargetFollower::on(holder);
    if (!follower) {
        Log::error("CarHolderSwitch on " + object().path() + ": " + field + " (" + holder.path() +
                   ") has no component that follows a target");
        return;
    }
    follower->setFollowTarget(rig);
}

void CarHolderSwitch::carryTraffic(SceneObject rig) const {
    if (!trafficSpawner) {
        reportMissing("trafficSpawner");
        return;
    }
    if (!rig) return;   // already reported with the rig's own field
    // The parent comes first because a local position is relative to it; zeroing before the move
    // would place the spawner at the old parent's origin.
    trafficSpawner.setParent(rig);
    trafficSpawner.setLocalPosition(Vec3(0.0f));
}

void CarHolderSwitch::activate(SceneObject o, const char* field) const { MenuPanels::setActive(*this, o, field, true); }

void CarHolderSwitch::destroy(SceneObject o, const char* field) const {
    if (o)
        o.destroy();
    else
        reportMissing(field);
}

} // namespace ll
