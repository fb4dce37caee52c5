/*
 * Works out a stop's signal from its light objects on each call, storing nothing.
 */
#include "platform/traffic/traffic_stop.h"

namespace ll {

void TrafficStop::reflect(TypeBuilder<TrafficStop>& t) {
    t.field("redWhile", &TrafficStop::redWhile)
        .field("yellowWhile", &TrafficStop::yellowWhile)
        .field("reach", &TrafficStop::reach)
        .property<bool>("red", [](const TrafficStop& s) { return s.isRed(); });
}

// Red is tested first, so it wins over amber; empty references are skipped, and empty lists give
// Go.
TrafficStop::Signal TrafficStop::signal() const {
    for (const SceneObject& o : redWhile)
        if (o && o.activeInHierarchy()) return Signal::Red;
    for (const SceneObject& o : yellowWhile)
        if (o && o.activeInHierarchy()) return Signal::Amber;
    return Signal::Go;
}

} // namespace ll
