// The autopilot giving way: to the traffic's cars and the people on the carriageway in its path,
// to red and amber lights at the stop lines on its route; and edging past a car that waits for it
// as long as it waits for the car.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/autopilot_support.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/traffic/traffic_stop.h"

namespace ll {

using namespace autopilot;

void Autopilot::giveWay(const Vec3& pos, float here, float halfLength, float speed, float dt, float& want, std::string& why) {
    auto stopWithin = [&](float metres, const std::string& reason) {
        const float v = metres <= 0.0f ? 0.0f : std::sqrt(2.0f * braking * metres);
        if (v < want) {
            want = v;
            why = reason;
        }
    };
    if (!traffic_) traffic_ = findObjectOfType<TrafficSpawner>(true);
    if (!network_) network_ = findObjectOfType<RoadNetwork>(true);
    if (const TrafficSpawner* traffic = traffic_.get(); traffic && traffic->isActiveAndEnabled()) {
        struct Thing { Vec3 p; float clearance, half; std::string name; };
        std::vector<Thing> things;
        for (const auto& c : traffic->cars()) things.push_back({c.object.position(), 3.0f, 2.3f, c.object.name()});
        // People count once they are on the carriageway (a crossing, or stepping off the kerb);
        // those on the pavement beside the path are passed.
        RoadNetwork* net = network_.get();
        for (SceneObject p : traffic->pedestrians()) {
            if (glm::length(flat(p.position() - pos)) > 60.0f) continue;
            float off = 0.0f;
            if (net) net->nearestLane(p.position(), Vec3(0.0f), nullptr, &off);
            if (!net || off < 2.6f) things.push_back({p.position(), 3.0f, 0.3f, p.name()});
        }
        for (const Thing& t : things) {
            if (glm::length(flat(t.p - pos)) > 60.0f) continue;
            // A car that has waited for us as long as we for it: edge past it.
            if (creepFor_ > 0.0f && t.half > 1.0f) continue;
            for (size_t i = cursor_; i < path_.size(); ++i) {
                const float d = path_[i].along - here;
                if (d > 45.0f) break;
                if (d < halfLength * 0.6f) continue;
                if (glm::length(flat(path_[i].p - t.p)) < t.clearance) {
                    stopWithin(d - halfLength - t.half - 3.0f, t.name);
                    break;
                }
            }
        }
    }
    for (const StopLine& s : stops_) {
        const float d = s.along - here - halfLength;
        if (d < -1.0f || d > 80.0f) continue;
        auto* stop = static_cast<TrafficStop*>(s.stop);
        if (!componentAlive(s.handle, stop)) continue;
        const TrafficStop::Signal sig = stop->signal();
        const float room = speed * speed / (2.0f * braking);
        if (sig == TrafficStop::Signal::Red || (sig == TrafficStop::Signal::Amber && d > room + 2.0f)) {
            // Past the line already (the front over it): go on.
            if (d > 0.5f) stopWithin(d - 0.5f, "signal");
        }
    }
    if (creepFor_ > 0.0f) {
        creepFor_ -= dt;
        want = std::min(want, 3.0f);
    } else if (want < 0.3f && std::fabs(speed) < 0.3f && why.rfind("Car", 0) == 0) {
        blockedFor_ += dt;
        if (blockedFor_ > 6.0f) {
            blockedFor_ = 0.0f;
            // Longer than driving's stuck rule waits: a car that will not give way either (one
            // that stopped in the junction with us in its way) is backed away from.
            creepFor_ = kStuckSeconds + 1.0f;
        }
    } else {
        blockedFor_ = 0.0f;
    }
}

} // namespace ll
