/*
 * Enters the game's component types in the one shared type registry, in a single function that
 * installGame runs before its other steps. A type has to be entered before code looks it up there:
 * the autopilot's live helper, for one, asks the registry for a type and returns an empty list
 * when it gets none, with no error. A new component type therefore needs its header included here
 * and its own add call below.
 */
#include "game/game_types.h"

#include "game/ads/AdmobScript.h"
#include "game/autopilot/Autopilot.h"
#include "game/controls/CameraController.h"
#include "game/controls/ControlChangeAnim.h"
#include "game/controls/ControlPanel.h"
#include "game/controls/FollowTargetCamera.h"
#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HeliRotorController.h"
#include "game/controls/HelicopterController.h"
#include "game/controls/TruckSwitchManager.h"
#include "game/frontend/GameScenesManager.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/ProgressNotice.h"
#include "game/frontend/SocailManager.h"
#include "game/frontend/SplashManager.h"
#include "game/level/CarHolderSwitch.h"
#include "game/level/Checkpoint.h"
#include "game/level/CheckpointController.h"
#include "game/level/DestinationManager.h"
#include "game/level/GameManager.h"
#include "game/level/GoalHint.h"
#include "game/level/LookAtTargetController.h"
#include "game/level/PlayerCollisionDetector.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "game/progress/LevelLockManager.h"
#include "game/progress/SelectionManager.h"
#include "game/progress/vehicleLockManager.h"
#include "game/world/HelicopterMidlelVideoStartManager.h"
#include "game/world/LevelVideoManager.h"
#include "game/world/MidleVideoManager.h"
#include "game/world/MidleVideoStartManager.h"
#include "game/world/PellionSuspension.h"
#include "game/world/TrafficLightSystem.h"
#include "game/world/levelHelicopterVideoManager.h"
#include "platform/core/reflection.h"

namespace ll {

void registerGameTypes() {
    auto& r = TypeRegistry::instance();
    r.add<AdmobScript>();
    r.add<GameManager>();
    r.add<GoalHint>();
    r.add<TimeManager>();
    r.add<PlayerPositionManager>();
    r.add<CarHolderSwitch>();
    // Goal and hazard triggers, checkpoints.
    r.add<DestinationManager>();
    r.add<PlayerCollisionDetector>();
    r.add<Checkpoint>();
    // The autopilot's goal search tries these first and heads for their current checkpoint while
    // that is active. If the type were not registered, the search would find no controllers and
    // fall through to the MidleVideoManager triggers and then the destinations.
    r.add<CheckpointController>();
    r.add<LookAtTargetController>();
    // Scripted world: cutscenes, traffic lights, wheel bob.
    r.add<LevelVideoManager>();
    r.add<levelHelicopterVideoManager>();
    // Second in the autopilot's goal order: an active one is headed for before any active
    // DestinationManager.
    r.add<MidleVideoManager>();
    r.add<MidleVideoStartManager>();
    r.add<HelicopterMidlelVideoStartManager>();
    r.add<TrafficLightSystem>();
    r.add<PellionSuspension>();
    // Front end and progress screens.
    r.add<SplashManager>();
    r.add<GameScenesManager>();
    r.add<LoadingManager>();
    r.add<MusicManager>();
    r.add<SocailManager>();
    r.add<ProgressNotice>();
    r.add<LevelLockManager>();
    r.add<vehicleLockManager>();
    r.add<SelectionManager>();
    r.add<TruckSwitchManager>();
    // Controls and cameras.
    r.add<ControlChangeAnim>();
    r.add<HelicopterController>();
    r.add<HeliRotorController>();
    r.add<HeliControlsMobile>();
    r.add<ControlPanel>();
    r.add<CameraController>();
    r.add<FollowTargetCamera>();
    // Autoplay adds this one in code, to an object it creates once the level has started.
    r.add<Autopilot>();
}

} // namespace ll
