#pragma once
// TrafficLightSystem: the light cycle of one junction. Of its eight light-state objects exactly
// one is on once the cycle has begun; the even phases last 10 scaled seconds and the odd ones 2,
// so a whole cycle takes 48 s and repeats for as long as the junction exists. Until the first
// switch, 10 s after the first frame, the lights keep the state the scene gave them.
//
// Each phase is one timed routine, which starts the next phase's routine as it ends: there is
// never more than one pending. Entries beyond the eighth are never touched; with fewer than eight
// the missing phases keep their timing but switch nothing (reported once on the first frame).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/time/routine.h"

namespace ll {

class TrafficLightSystem : public Component {
    LL_COMPONENT(TrafficLightSystem)
public:
    static constexpr int kPhases = 8;
    static constexpr int kLongPhase = 10;    // seconds an even phase lasts (and the wait before the first switch)
    static constexpr int kShortPhase = 2;    // seconds an odd phase lasts

    // The phase after `count`, and the seconds the phase `count` lasts.
    static int nextPhase(int count) { return count == kPhases - 1 ? 0 : count + 1; }
    static int phaseLength(int count) { return count % 2 != 0 ? kShortPhase : kLongPhase; }

    std::vector<SceneObject> trafficLights;   // the light states; entries 0 to 7 are used
    int32_t count = 0;                        // the phase the last switch turned on

    static void reflect(TypeBuilder<TrafficLightSystem>& t);

    void start() override;

    // Waits `seconds` scaled seconds, moves to the next phase and starts that phase's routine.
    TimedRoutine Lights(int seconds);

private:
    void setLight(int index, bool on) const;
};

} // namespace ll
