/*
 * Lets scenarios check sound by comparing the listener volume, or the state an AudioSource holds
 * itself, with what a script line expects. Nothing here asks the device, so the checks also work
 * in headless runs.
 */
#include "platform/audio/audio_scenario.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/scenario/scenario_api.h"

namespace ll {
namespace {

using scenario::Words;

bool playingForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 1, 1, "playing SELECTOR");
    SceneObject o = scenario::requireSelector(w[0].text);
    AudioSource* s = scenario::requireComponent<AudioSource>(o, w[0].text, "AudioSource");
    expected = o.path() + " playing";
    // Paused and stopped sources both fail the check; only this text tells them apart.
    got = s->isPlaying() ? "playing" : (s->isPaused() ? "paused" : "not playing");
    return s->isPlaying();
}

bool pitchForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 3, "pitch SELECTOR VALUE [~TOL]");
    SceneObject o = scenario::requireSelector(w[0].text);
    AudioSource* s = scenario::requireComponent<AudioSource>(o, w[0].text, "AudioSource");
    const double want = scenario::parseNumber(w[1].text);
    expected = o.path() + " pitch " + w[1].text;
    // Compares the pitch brought into range, not the raw field: a field set directly to 5 is
    // checked as 3.
    got = scenario::number(s->effectivePitch());
    return scenario::within(s->effectivePitch(), want, scenario::expectedTolerance(w, 2, want));
}

} // namespace

void registerAudioScenario() {
    scenario::registerExpectation("volume", [](const Words& w, std::string& e, std::string& g) {
        // The volume is read each time the expectation runs, not once at registration.
        return scenario::expectNumber(w, e, g, "volume", AudioListener::volume());
    });
    scenario::registerExpectation("playing", playingForm);
    scenario::registerExpectation("pitch", pitchForm);
}

} // namespace ll
