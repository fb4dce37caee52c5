#include "game/level/level_pause.h"

#include <cmath>
#include <string>

#include "game/level/GameManager.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/binding.h"

namespace ll {
namespace {

GameManager* liveGameManager() { return findObjectOfType<GameManager>(); }

bool shown(SceneObject o) { return o && o.activeInHierarchy(); }

// A panel that ends the run or takes the player out of the level is up.
bool runOver(const GameManager& gm) {
    return gm.isPlayerReached || shown(gm.levelFailedMenu) || shown(gm.levelCompleteMenu) ||
           shown(gm.timesUp) || shown(gm.animatedLoading);
}

// As the level's own button does it: by name, through the component's reflected methods.
void callLevel(GameManager& gm, const char* method) {
    ui::callOnObject(gm.object(), GameManager::kTypeName, method, Value());
}

bool paused(const GameManager& gm) { return shown(gm.pauseMenu) && !shown(gm.objectiveMenu) && !runOver(gm); }

} // namespace

bool levelInPlay() {
    const GameManager* gm = liveGameManager();
    if (!gm || gm->isDestroyed()) return false;
    return std::fabs(Time::timeScale() - 1.0f) < 1e-6f && !shown(gm->objectiveMenu) && !shown(gm->pauseMenu) &&
           !runOver(*gm);
}

void onBackground(bool background) {
    if (!background || !levelInPlay()) return;
    Log::info("The game went to the background: the level is paused");
    callLevel(*liveGameManager(), "pauseGame");
}

void installPauseKey() {
    Input::addFrameStep("pause key", [] {
        // A gamepad's Start and Back buttons count from the frame they go down.
        static bool padHeld = false;
        const bool pad = Gamepad::button(GamepadButton::Start) || Gamepad::button(GamepadButton::Back);
        const bool padPressed = pad && !padHeld;
        padHeld = pad;
        if (!Input::keyDown("Escape") && !padPressed) return;
        GameManager* gm = liveGameManager();
        if (!gm || gm->isDestroyed()) return;
        // Escape is "back": the settings panel closes first, then the pause panel resumes play.
        if (shown(gm->SettingManu))
            callLevel(*gm, "SettingBackBtn");
        else if (levelInPlay())
            callLevel(*gm, "pauseGame");
        else if (paused(*gm))
            callLevel(*gm, "resumeGame");
    });
}

} // namespace ll
