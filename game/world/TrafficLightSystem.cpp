/*
 * Cycles a junction's light objects through timed phases, each routine switching the lights once
 * and then starting its successor with the new phase's length.
 */
#include "game/world/TrafficLightSystem.h"

#include <string>

#include "platform/host/log.h"

namespace ll {

void TrafficLightSystem::reflect(TypeBuilder<TrafficLightSystem>& t) {
    t.field("trafficLights", &TrafficLightSystem::trafficLights).state("count", &TrafficLightSystem::count);
}

void TrafficLightSystem::start() {
    if (trafficLights.size() < static_cast<size_t>(kPhases))
        Log::error("TrafficLightSystem on " + object().path() + ": trafficLights holds " +
                   std::to_string(trafficLights.size()) + " light states; the cycle needs " +
                   std::to_string(kPhases) + ", the missing phases switch nothing");
    startRoutine(Lights(kLongPhase));
}

TimedRoutine TrafficLightSystem::Lights(int seconds) {
    co_await WaitSeconds{static_cast<float>(seconds)};
    count = nextPhase(count);
    // The phase just left is the one before `count`, wrapping at the start: going from 7 to 0
    // switches entry 7 off and entry 0 on, then waits 10 seconds.
    setLight(count == 0 ? kPhases - 1 : count - 1, false);
    setLight(count, true);
    startRoutine(Lights(phaseLength(count)));
}

void TrafficLightSystem::setLight(int index, bool on) const {
    // Phases beyond the list's end are skipped here, so a short list is never indexed out of
    // range.
    if (index < 0 || index >= kPhases || index >= static_cast<int>(trafficLights.size())) return;
    if (SceneObject light = trafficLights[index]) light.setActive(on);
}

} // namespace ll
