// The autopilot's route: along the street network's lanes from the vehicle to the goal, turning
// at the junctions and round at dead ends, as a path of points a couple of metres apart with the
// stop lines on the way.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/autopilot_support.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_stop.h"

namespace ll {

using namespace autopilot;

namespace {

constexpr float kPathStep = 2.0f;

// The way round at a dead end for a vehicle that needs `radius` metres to turn: swing right,
// round to the left past the half circle, and right again into the lane back, which starts at
// `to` (a few metres to the left of `from`). Points every metre or so, `from` excluded.
std::vector<Vec3> turningLoop(const Vec3& from, const Vec3& dir, const Vec3& to, float radius = 10.0f) {
    const Vec3 f = flatNormal(dir);
    const Vec3 r(f.z, 0.0f, -f.x);
    const float shift = glm::dot(flat(to - from), -r);   // how far left the way back lies
    auto trace = [&](float theta, std::vector<Vec3>* out) {
        // Curvature pieces: right by theta, left by pi + 2 theta, right by theta.
        const float pieces[3][2] = {{1.0f, theta}, {-1.0f, glm::pi<float>() + 2.0f * theta}, {1.0f, theta}};
        float heading = 0.0f;   // radians, positive to the right
        Vec2 p(0.0f);           // x to the right, y ahead
        for (const auto& piece : pieces) {
            const float length = radius * piece[1];
            const int steps = std::max(1, static_cast<int>(length));
            for (int k = 0; k < steps; ++k) {
                const float ds = length / steps;
                heading += piece[0] * ds / radius;
                p += Vec2(std::sin(heading), std::cos(heading)) * ds;
                if (out) out->push_back(from + r * p.x + f * p.y);
            }
        }
        return -p.x;   // distance to the left at the end
    };
    // Find the swing that ends the loop on the lane back (it grows with theta).
    float lo = 0.0f, hi = 1.2f;
    for (int k = 0; k < 30; ++k) {
        const float mid = 0.5f * (lo + hi);
        (trace(mid, nullptr) < shift ? hi : lo) = mid;
    }
    std::vector<Vec3> out;
    trace(0.5f * (lo + hi), &out);
    for (Vec3& p : out) p.y = from.y;
    out.push_back(to);
    return out;
}

} // namespace

bool Autopilot::plan(SceneObject vehicle, const Vec3& goal) {
    path_.clear();
    stops_.clear();
    cursor_ = 0;
    ++replans;
    if (!network_) network_ = findObjectOfType<RoadNetwork>(true);
    RoadNetwork* net = network_.get();
    const Vec3 from = vehicle.position();
    auto straightTo = [&](const Vec3& to) {
        const float len = glm::length(flat(to - from));
        for (float s = 0.0f; s < len; s += kPathStep) path_.push_back({from + (to - from) * (s / len), s});
        path_.push_back({to, len});
    };
    if (!net || net->lanes().empty()) {
        straightTo(goal);
        return false;
    }
    const auto& lanes = net->lanes();
    float s0 = 0.0f;
    const int start = net->nearestLane(from, vehicle.forward(), &s0);
    // The lanes that run through the goal, and the cheapest way onto each.
    float bestCost = std::numeric_limits<float>::max();
    std::vector<int> best;
    float bestProj = 0.0f;
    for (int c = 0; c < static_cast<int>(lanes.size()); ++c) {
        const auto& l = lanes[c];
        const float proj = std::clamp(glm::dot(goal - l.start, l.dir), 0.0f, l.length);
        if (glm::length(flat(goal - (l.start + l.dir * proj))) > 12.0f) continue;
        std::vector<int> seq;
        float cost = 0.0f;
        if (c == start && proj >= s0) {
            seq = {start};
            cost = proj - s0;
        } else {
            seq = net->route(start, l.from);
            if (seq.empty()) continue;
            if (seq.back() == l.reverse && net->graph()[l.from].outLanes.size() > 1) continue;
            cost = lanes[start].length - s0 + proj;
            for (size_t i = 1; i < seq.size(); ++i) cost += lanes[seq[i]].length + 8.0f;
            seq.push_back(c);
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = seq;
            bestProj = proj;
        }
    }
    if (best.empty()) {
        straightTo(goal);
        return false;
    }
    float along = 0.0f;
    Vec3 last = from;
    auto emit = [&](const Vec3& p) {
        along += glm::length(p - last);
        last = p;
        path_.push_back({p, along});
    };
    path_.push_back({from, 0.0f});
    for (size_t i = 0; i < best.size(); ++i) {
        const auto& l = lanes[best[i]];
        const bool first = i == 0, final = i + 1 == best.size();
        const float a = first ? s0 : 0.0f;
        // Into the goal's volume: a few metres past its middle, within the lane.
        const float b = final ? std::min(l.length, bestProj + 8.0f) : l.length;
        for (float s = a + kPathStep; s < b; s += kPathStep) emit(l.start + l.dir * s);
        emit(l.start + l.dir * b);
        if (final) break;
        if (obeySignals)
            if (TrafficStop* stop = net->stopOf(best[i])) stops_.push_back({along, stop, stop->handle()});
        const auto& next = lanes[best[i + 1]];
        if (glm::dot(flatNormal(l.dir), flatNormal(next.dir)) < -0.9f) {
            // Turning round at a dead end: a loop wide enough for a long vehicle.
            for (const Vec3& p : turningLoop(l.end, l.dir, next.start)) emit(p);
        } else {
            const RoadNetwork::Turn t = net->turn(best[i], best[i + 1]);
            for (int k = 1; k < 8; ++k) emit(t.point(k / 8.0f));
        }
    }
    return true;
}

} // namespace ll
