/*
 * Plays one level without a person, stepping the game in fixed frames and stopping at the first
 * outcome it can read from the GameManager. runAutoplay ties the steps together: load the scene,
 * run one frame, tap the start button, hand over to an Autopilot, then step until the level ends.
 * TimeManager::maxTime is the shared clock: it holds the time left, so it is read before play as
 * the limit and again afterwards as the remainder.
 */
#include "game/autopilot/level_autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/autopilot_support.h"
#include "game/controls/HelicopterController.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "platform/core/scene_manager.h"
#include "platform/input/gamepad.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"
#include "platform/vehicle/vehicle_controller.h"

namespace ll {

bool loadLevel(int level, std::string& error) {
    // Set before the load, so that anything reading the level number while the scene comes up gets
    // this one.
    PlayerPositionManager::currentLevel = level;
    return SceneManager::loadSceneNow("Gameplay", error);
}

void levelFrame() {
    FrameLoop::frame(kAutoplayFrameSeconds);
    SceneManager::processEndOfFrame();
}

// Searches active buttons only. With several matches the last one found wins, as the loops run on.
SceneObject levelStartButton() {
    SceneObject start;
    for (Button* b : autopilot::live<Button>(false))
        for (const ButtonBinding& binding : b->onClick)
            if (binding.method == "readForGame") start = b->object();
    return start;
}

Autopilot& handToAutopilot(const std::string& objectName) {
    return *World::instance().createObject(objectName).addComponent<Autopilot>();
}

Autopilot* startAutopilot(std::string& error) {
    const SceneObject start = levelStartButton();
    if (!start) {
        error = "the objective panel has no button that starts the level";
        return nullptr;
    }
    // Tapped only once a button is known to exist, so the error path leaves no Autopilot object
    // behind.
    ui::tap(start);
    return &handToAutopilot();
}

// Arrival is tested first, so a frame that both arrives and runs out of time counts as Arrived. A
// `maxSeconds` of zero or less runs no frame and gives Unfinished.
AutoplayEnd playLevelToEnd(double maxSeconds, double& played, const std::function<void(double)>& afterFrame) {
    played = 0.0;
    Ref<GameManager> gm = findObjectOfType<GameManager>();
    while (played < maxSeconds) {
        levelFrame();
        played += kAutoplayFrameSeconds;
        // Called ahead of the outcome tests, so the frame that ends the level is reported too.
        if (afterFrame) afterFrame(played);
        // A lost manager is looked up once more; NoGame means that the search found none either.
        if (!gm) gm = findObjectOfType<GameManager>();
        if (!gm) return AutoplayEnd::NoGame;
        if (gm->isPlayerReached) return AutoplayEnd::Arrived;
        if (gm->levelFailedMenu && gm->levelFailedMenu.activeInHierarchy()) return AutoplayEnd::Failed;
        if (gm->timesUp && gm->timesUp.activeInHierarchy()) return AutoplayEnd::TimesUp;
    }
    return AutoplayEnd::Unfinished;
}

// Take this before play starts, because maxTime shrinks: 120 s left gives 180 s.
double autoplayAllowance() { return static_cast<double>(TimeManager::maxTime) + 60.0; }

namespace {

// Where the vehicle is and what the autopilot asks of it, on one line.
void printTrace(double played, const Autopilot& ap) {
    // Helicopters print targetSpeed as `stick`, road vehicles as `want` beside the gamepad axes
    // being fed.
    SceneObject v = World::instance().findWithTag("Player");
    if (v && v.getComponent<HelicopterController>()) {
        auto* hc = v.getComponent<HelicopterController>();
        std::printf("t=%.1f pos=(%.1f %.1f %.1f) yaw=%.0f engine=%.2f ground=%d stick=%.2f goal=%s\n", played,
                    v.position().x, v.position().y, v.position().z, v.eulerAngles().y, hc->EngineForce(),
                    hc->IsOnGround ? 1 : 0, ap.targetSpeed, ap.goalName.c_str());
    } else if (v) {
        auto* vc = v.getComponent<VehicleController>();
        std::printf("t=%.1f pos=(%.1f %.1f %.1f) yaw=%.0f speed=%.1f want=%.1f goal=%s why=%s in=(%.2f %.2f %.2f)\n", played,
                    v.position().x, v.position().y, v.position().z, v.eulerAngles().y, vc ? vc->speed : 0.0f,
                    ap.targetSpeed, ap.goalName.c_str(), ap.reason.c_str(), Gamepad::axis(GamepadAxis::LeftX),
                    Gamepad::axis(GamepadAxis::RightTrigger), Gamepad::axis(GamepadAxis::LeftTrigger));
    }
}

} // namespace

int runAutoplay(int level) {
    std::string error;
    if (!loadLevel(level, error)) {
        std::fprintf(stderr, "autoplay: the gameplay scene did not load: %s\n", error.c_str());
        return 2;
    }
    // Kept now because the clock runs down: a limit of 120 with 45 left reports 75 s of play.
    const float limit = TimeManager::maxTime;
    const double allowance = autoplayAllowance();
    levelFrame();
    Autopilot* pilot = startAutopilot(error);
    if (!pilot) {
        std::fprintf(stderr, "autoplay: %s\n", error.c_str());
        return 2;
    }
    // The trace looks the Autopilot up through its object each time instead of keeping the
    // component pointer across frames.
    const SceneObject driver = pilot->object();
    const bool trace = std::getenv("LL_AUTOPLAY_TRACE") != nullptr;
    double played = 0.0;
    const AutoplayEnd end = playLevelToEnd(allowance, played, [&](double seconds) {
        // True every 30th frame: after 30 frames seconds * 60 is just over 30, which truncates to
        // 30.
        if (trace && static_cast<int>(seconds * 60) % 30 == 0)
            if (const auto* ap = driver.getComponent<Autopilot>()) printTrace(seconds, *ap);
    });
    const GameManager* gm = findObjectOfType<GameManager>();
    const bool complete = end == AutoplayEnd::Arrived && gm;
    const float left = TimeManager::maxTime;
    if (complete) {
        std::printf("level %d: complete in %.1f s of play, %.1f s left of %.0f, %d stars\n", level, limit - left, left,
                    limit, gm->starsRecieved);
    } else {
        std::printf("level %d: failed (%s) after %.1f s of play, %.1f s left of %.0f\n", level,
                    end == AutoplayEnd::Failed ? "hazard" : end == AutoplayEnd::TimesUp ? "time's up" : "no arrival",
                    played, left, limit);
    }
    // Arriving with nothing left on the clock prints as complete but still returns 1.
    return complete && left > 0.0f ? 0 : 1;
}

} // namespace ll
