/*
 * Gives test scenes a component that scenarios can steer and observe. reflect publishes its fields
 * and methods by name, so that `call`, `set` and `expect value` can reach them, and many of the
 * methods hand their argument straight to one engine service. The counting methods change `count`
 * first and then refresh the label through showCount, while update gathers readings frame by frame
 * for a later line to check.
 */
#include "platform/scenario/scenario_probe.h"

#include <limits>

#include "platform/audio/audio_listener.h"
#include "platform/core/process_value.h"
#include "platform/core/scene_manager.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/input/input.h"
#include "platform/render/quality.h"
#include "platform/scenario/scenario_api.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"

namespace ll {

// The variable names itself in its own initialiser; it has static storage and already holds zero
// by then, so passing it to processValue is well defined.
int ScenarioProbe::totalIncrements = processValue(ScenarioProbe::totalIncrements, 0);

// The strings are what scenario lines spell, as in `call ScenarioProbe.add 3`, so changing one
// breaks the scripts that use it. The three properties are computed by a function rather than
// stored: with `count` at 4, `doubled` gives 8.
void ScenarioProbe::reflect(TypeBuilder<ScenarioProbe>& t) {
    t.field("label", &ScenarioProbe::label)
        .field("count", &ScenarioProbe::count)
        .field("amount", &ScenarioProbe::amount)
        .field("flag", &ScenarioProbe::flag)
        .field("target", &ScenarioProbe::target)
        .field("targets", &ScenarioProbe::targets)
        .field("counterText", &ScenarioProbe::counterText)
        .field("watchKey", &ScenarioProbe::watchKey)
        .state("updates", &ScenarioProbe::updates)
        .state("elapsed", &ScenarioProbe::elapsed)
        .state("keyHeld", &ScenarioProbe::keyHeld)
        .state("keyPresses", &ScenarioProbe::keyPresses)
        .global("totalIncrements", &ScenarioProbe::totalIncrements)
        .property<int>("doubled", [](const ScenarioProbe& p) { return p.count * 2; })
        .property<std::string>("platform", [](const ScenarioProbe&) { return Host::platform(); })
        .property<bool>("mobile", [](const ScenarioProbe&) { return Host::isMobile(); })
        .method("increment", &ScenarioProbe::increment)
        .method("add", &ScenarioProbe::add)
        .method("setAmount", &ScenarioProbe::setAmount)
        .method("incrementLater", &ScenarioProbe::incrementLater)
        .method("say", &ScenarioProbe::say)
        .method("complain", &ScenarioProbe::complain)
        .method("openLink", &ScenarioProbe::openLink)
        .method("quitGame", &ScenarioProbe::quitGame)
        .method("hideTarget", &ScenarioProbe::hideTarget)
        .method("showTarget", &ScenarioProbe::showTarget)
        .method("destroyTarget", &ScenarioProbe::destroyTarget)
        .method("keepAlive", &ScenarioProbe::keepAlive)
        .method("loadScene", &ScenarioProbe::loadScene)
        .method("loadSceneAsync", &ScenarioProbe::loadSceneAsync)
        .method("setTimeScale", &ScenarioProbe::setTimeScale)
        .method("setQuality", &ScenarioProbe::setQuality)
        .method("setVolume", &ScenarioProbe::setVolume)
        .method("saveCount", &ScenarioProbe::saveCount)
        .method("spoilTransform", &ScenarioProbe::spoilTransform);
}

void ScenarioProbe::showCount() {
    // A probe without a label still counts; only the display is skipped.
    if (counterText) counterText->setText("Count " + std::to_string(count));
}

void ScenarioProbe::increment() {
    ++count;
    ++totalIncrements;
    // Logged after both counters have risen, so the first call on a default probe writes "probe
    // count 1".
    Log::info(label + " count " + std::to_string(count));
    showCount();
}

// Adds without logging and without touching totalIncrements; a negative `n` lowers the count.
void ScenarioProbe::add(int n) {
    count += n;
    showCount();
}

void ScenarioProbe::setAmount(float value) { amount = value; }
void ScenarioProbe::incrementLater(float seconds) { invoke("increment", seconds); }
void ScenarioProbe::say(const std::string& text) { Log::info(text); }
void ScenarioProbe::complain(const std::string& text) { Log::error(text); }
void ScenarioProbe::openLink(const std::string& url) { Host::openURL(url); }
void ScenarioProbe::quitGame() { Host::quit(); }
void ScenarioProbe::hideTarget() { target.setActive(false); }
void ScenarioProbe::showTarget() { target.setActive(true); }
void ScenarioProbe::destroyTarget() { target.destroy(); }
void ScenarioProbe::keepAlive() { object().dontDestroyOnLoad(); }
void ScenarioProbe::loadScene(const std::string& name) { SceneManager::loadScene(name); }
// Keeping the returned handle holds on to the load object until the probe goes away or another
// call replaces it.
void ScenarioProbe::loadSceneAsync(const std::string& name) { load_ = SceneManager::loadSceneAsync(name); }
void ScenarioProbe::setTimeScale(float scale) { Time::setTimeScale(scale); }
void ScenarioProbe::setQuality(int level) { Quality::setLevel(level); }
void ScenarioProbe::setVolume(float volume) { AudioListener::setVolume(volume); }
void ScenarioProbe::saveCount() { ProgressStore::instance().setInt("probeCount", count); }

void ScenarioProbe::spoilTransform() {
    // NaN makes ==, < and <= false against any number, so a test written as `difference <=
    // tolerance` fails for this object however wide the tolerance.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    object().setLocalPosition(Vec3(nan, 0.0f, 0.0f));
    object().setLocalRotation(Quat(1.0f, nan, 0.0f, 0.0f));
}

void ScenarioProbe::start() { Log::info(label + " started"); }

void ScenarioProbe::update() {
    ++updates;
    elapsed += Time::deltaTime();
    if (!watchKey.empty()) {
        // A key held for ten frames keeps keyHeld true throughout but adds one to keyPresses. Once
        // watchKey is emptied, keyHeld stays at its last reading.
        keyHeld = Input::key(watchKey);
        if (Input::keyDown(watchKey)) ++keyPresses;
    }
}

} // namespace ll
