#pragma once
// TrafficStop: the stop line of one approach to a signalled junction. Its object stands on the
// line, facing the way the traffic it holds drives. It reads the junction's light-state objects
// (whatever switches them: a light cycle, a cutscene, a test): the approach is red while any of
// `redWhile` is active in the hierarchy and amber while any of `yellowWhile` is; otherwise green.
// Cars stop at the line on red, and on amber when they can still stop comfortably.
//
// The road network gives each lane the stop that stands within `reach` metres of the lane's end
// and faces along the lane.
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class TrafficStop : public Component {
    LL_COMPONENT(TrafficStop)
public:
    enum class Signal { Go, Amber, Red };

    std::vector<SceneObject> redWhile;
    std::vector<SceneObject> yellowWhile;
    float reach = 8.0f;

    static void reflect(TypeBuilder<TrafficStop>& t);

    Signal signal() const;
    bool isRed() const { return signal() == Signal::Red; }
};

} // namespace ll
