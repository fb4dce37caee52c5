// The traffic's cars: their bodies, where they are put, how they choose their way and keep
// their distance (TrafficSpawner's car half; traffic_pedestrians.cpp holds the people).
#include "platform/traffic/traffic_spawner.h"

#include <algorithm>
#include <cmath>

#include "platform/host/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_geometry.h"
#include "platform/traffic/traffic_stop.h"

namespace ll {
namespace {

// Drives a pool of cars along the lanes of the road network near a moving centre. A car's place is
// a lane, or the turn after it, plus the distance s along that piece; the next lane is picked on
// entering a lane, so the turn is already known when the car looks ahead through the junction.
// updateCars puts cars on the road through spawnCar and moves them through stepCar, which reduces
// signals, junctions and obstacles to stop distances and a speed. Cars are stepped in list order
// and share blockedBy, which lets one of two cars that wait for each other go.
constexpr float kBrake = 4.5f;        // comfortable braking, m/s^2
constexpr float kHardBrake = 12.0f;   // the most a car sheds in a second
constexpr float kAccel = 2.8f;
constexpr float kPlayerHalfLength = 4.2f;
constexpr float kPlayerHalfWidth = 1.4f;

} // namespace

using namespace traffic;

// Creates the cars once, dealing the known models out in turn. They stay inactive until spawnCar
// finds a place for them.
void TrafficSpawner::buildCars() {
    std::vector<std::string> models;
    for (const std::string& m : carModels) {
        if (MeshLibrary::has(m)) models.push_back(m);
        else Log::error("TrafficSpawner on " + object().path() + ": unknown car model \"" + m + "\"; left out");
    }
    // Keeps the list non-empty, as the modulo below would otherwise divide by zero.
    if (models.empty()) models.push_back("car");

    cars_.resize(static_cast<size_t>(std::max(0, carCount)));
    for (size_t i = 0; i < cars_.size(); ++i) {
        Car& c = cars_[i];
        const std::string& model = models[i % models.size()];
        c.object = World::instance().createObject("Car" + std::to_string(i), pool_);
        auto* mr = c.object.addComponent<MeshRenderer>();
        mr->setMesh(model);
        Vec3 size(1.8f, 1.1f, 4.3f), centre(0.0f, 0.85f, 0.0f);
        if (const VehicleModelInfo* info = MeshLibrary::vehicleInfo(model)) {
            size = info->bodySize;
            centre = info->bodyCenter;
        }
        // The box reaches down to the wheels so a low bumper still meets it.
        const float bottom = 0.25f, top = centre.y + size.y * 0.5f;
        auto* box = c.object.addComponent<BoxCollider>();
        // With the default size, top is 0.85 + 0.55 = 1.4, so the box is 1.15 high and centred at
        // 0.825.
        box->size = Vec3(size.x, top - bottom, size.z);
        box->center = Vec3(centre.x, (top + bottom) * 0.5f, centre.z);
        box->refresh();
        c.body = c.object.addComponent<RigidBody>();
        c.body->mass = 1200.0f;
        c.body->useGravity = false;
        // Kinematic because placeCar dictates the pose. The ray in stepCar also relies on this to
        // skip traffic cars.
        c.body->isKinematic = true;
        c.bodyHandle = c.body->handle();
        c.halfLength = size.z * 0.5f;
        c.halfWidth = size.x * 0.5f;
        // Each car keeps its own cruising speed: a cruiseSpeed of 10 gives 8.5 to 11.5.
        c.cruise = cruiseSpeed * rng_.between(0.85f, 1.15f);
        c.object.setActive(false);
    }
}

// Tries up to 24 random spots on open lanes near the centre. When none fits, the car stays
// inactive and unplaced, and updateCars tries again later.
void TrafficSpawner::spawnCar(Car& c, bool initial) {
    const auto& lanes = net_->lanes();
    // Cleared first, so that a failed attempt leaves the car out of the checks other cars make.
    c.placed = false;
    if (lanes.empty()) {
        c.object.setActive(false);
        return;
    }
    const Vec3 centre = center();
    // The first filling may put cars as close as 12 m; later ones must keep minSpawnDistance.
    const float inner = initial ? 12.0f : minSpawnDistance;
    // Lanes that reach into the ring round the centre.
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(lanes.size()); ++i) {
        const auto& l = lanes[i];
        if (laneClosed(i)) continue;
        // The nearest point of the lane must lie within the outer circle and its farther end
        // beyond the inner one. The farthest point of a segment is always one of its ends, so
        // testing both ends is enough.
        if (segmentDistance(centre, l.start, l.end) <= spawnRadius &&
            std::max(flatDistance(centre, l.start), flatDistance(centre, l.end)) >= inner)
            candidates.push_back(i);
    }
    if (candidates.empty()) {
        c.object.setActive(false);
        return;
    }
    for (int attempt = 0; attempt < 24; ++attempt) {
        const int lane = candidates[rng_.index(candidates.size())];
        // Only the part of the lane inside the spawn circle.
        const auto& l = lanes[lane];
        const Vec3 dir = flatNormal(l.end - l.start);
        // sc is the centre projected onto the lane, h its sideways distance, half the half chord
        // of the circle. With radius 100, h 60 and sc 50, half is 80, so a 200 m lane allows s
        // from 0 to 130.
        const float sc = glm::dot(flat(centre - l.start), dir);
        const float h = glm::length(flat(centre - l.start) - dir * sc);
        const float half = std::sqrt(std::max(0.0f, spawnRadius * spawnRadius - h * h));
        const float lo = std::clamp(sc - half, 0.0f, l.length), hi = std::clamp(sc + half, 0.0f, l.length);
        const float s = lo + rng_.unit() * (hi - lo);
        const Vec3 p = net_->lanePoint(lane, s);
        const float d = flatDistance(p, centre);
        // Still needed, because the chord above leaves the inner circle in.
        if (d > spawnRadius || d < inner) continue;
        if (!farFromPlayer(p, 15.0f)) continue;
        bool clear = true;
        for (const Car& o : cars_)
            if (&o != &c && o.placed && glm::length(o.position - p) < c.halfLength + o.halfLength + carGap + 6.0f) {
                clear = false;
                break;
            }
        if (!clear) continue;
        c.lane = lane;
        c.s = s;
        c.turning = false;
        // Must follow the assignment of c.lane, since setNext builds the turn from it.
        setNext(c, chooseNext(lane));
        c.speed = c.cruise * 0.5f;
        c.blockedBy = -1;
        c.placed = true;
        c.object.setActive(true);
        placeCar(c, true);
        return;
    }
    c.object.setActive(false);
}

// Draws at random among the open lanes leaving the end node. Returns -1 when even the way back is
// closed; stepCar then holds the car at the lane's end and asks again each step.
int TrafficSpawner::chooseNext(int lane) {
    const auto& lanes = net_->lanes();
    const auto& node = net_->graph()[lanes[lane].to];
    std::vector<int> options;
    std::vector<float> weights;
    for (int out : node.outLanes) {
        // Turning round is an option here only where the node has no other lane out.
        if (out == lanes[lane].reverse && node.outLanes.size() > 1) continue;
        if (laneClosed(out)) continue;
        options.push_back(out);
        // A dot above 0.7 is within about 45 degrees of straight on and counts double: with one
        // lane ahead and two to the sides, half the cars go straight.
        weights.push_back(glm::dot(lanes[out].dir, lanes[lane].dir) > 0.7f ? 2.0f : 1.0f);
    }
    // Every way on is closed: back the way it came, as at a dead end.
    const int back = lanes[lane].reverse;
    if (options.empty() && back >= 0 && !laneClosed(back)) {
        options.push_back(back);
        weights.push_back(1.0f);
    }
    if (options.empty()) return -1;
    return options[rng_.weighted(weights)];
}

// Builds the closed flags on first use and again when the number of lanes changes. A pair closes
// both directions of its road; an index out of range counts as not closed.
bool TrafficSpawner::laneClosed(int lane) {
    const auto& lanes = net_->lanes();
    if (!closedReady_ || closedLanes_.size() != lanes.size()) {
        closedLanes_.assign(lanes.size(), 0);
        const int nodes = static_cast<int>(net_->nodes.size());
        for (size_t i = 0; i + 1 < closedRoads.size(); i += 2) {
            const int a = closedRoads[i], b = closedRoads[i + 1];
            bool found = false;
            for (size_t k = 0; k < lanes.size(); ++k)
                if ((lanes[k].from == a && lanes[k].to == b) || (lanes[k].from == b && lanes[k].to == a)) {
                    closedLanes_[k] = 1;
                    found = true;
                }
            if (!found && !closedReady_)
                Log::error("TrafficSpawner on " + object().path() + ": closedRoads entry " + std::to_string(i / 2) +
                           " (" + std::to_string(a) + ", " + std::to_string(b) + ") is no road of the network" +
                           (a < 0 || b < 0 || a >= nodes || b >= nodes ? " (no such node)" : "") + "; left out");
        }
        if (closedRoads.size() % 2 != 0 && !closedReady_)
            Log::error("TrafficSpawner on " + object().path() + ": closedRoads holds an odd number of nodes; the last is left out");
        closedReady_ = true;
    }
    return lane >= 0 && static_cast<size_t>(lane) < closedLanes_.size() && closedLanes_[static_cast<size_t>(lane)] != 0;
}

// Turns the car's lane or turn and its s into a position and heading, then gives them to the body.
// Without a live body the object is moved directly.
void TrafficSpawner::placeCar(Car& c, bool teleport) {
    if (c.turning) {
        const RoadNetwork::Turn& t = c.turn;
        // The curve parameter is the share of the length covered: 4 m into a 10 m turn gives 0.4.
        const float u = std::clamp(c.s / t.length, 0.0f, 1.0f);
        c.position = t.point(u);
        c.heading = t.tangent(u);
    } else {
        const auto& l = net_->lanes()[c.lane];
        c.position = net_->lanePoint(c.lane, c.s);
        c.heading = l.dir;
    }
    RigidBody* body = componentAlive(c.bodyHandle, c.body) ? c.body : nullptr;
    const Quat q = facing(c.heading);
    if (!body) {
        c.object.setPosition(c.position);
        c.object.setRotation(q);
    } else if (teleport) {
        body->teleport(c.position, q);
    } else {
        body->movePosition(c.position);
        body->moveRotation(q);
    }
}

// Keeps next and turn in step. With -1 the old turn remains, so next has to be checked before turn
// is used.
void TrafficSpawner::setNext(Car& c, int next) {
    c.next = next;
    if (next >= 0) c.turn = net_->turn(c.lane, next);
}

// Samples the way ahead every 1.5 m, each point with its distance from the car's centre. It covers
// at most the current lane, the turn and the next lane.
void TrafficSpawner::futurePath(const Car& c, float length, std::vector<PathPoint>& out) {
    out.clear();
    const auto& lanes = net_->lanes();
    constexpr float kStep = 1.5f;
    float along = 0.0f;
    // The pieces ahead: what is left of the current one, then the next ones.
    int lane = c.lane;
    bool turning = c.turning;
    float s = c.s;
    for (int piece = 0; piece < 3 && along <= length; ++piece) {
        if (!turning) {
            const auto& l = lanes[lane];
            for (; s < l.length && along <= length; s += kStep, along += kStep) out.push_back({l.start + l.dir * s, along});
            // Carries the overshoot on so the spacing holds across pieces: with 4 m of lane left,
            // points fall at 0, 1.5 and 3, and the turn begins at 0.5.
            s -= l.length;
            // Past the next junction the way is not chosen yet.
            if (piece > 0 || c.next < 0) break;
            turning = true;
        } else {
            const RoadNetwork::Turn& t = c.turn;
            for (; s < t.length && along <= length; s += kStep, along += kStep) out.push_back({t.point(s / t.length), along});
            s -= t.length;
            lane = c.next;
            turning = false;
        }
    }
}

// Returns the free distance from the car's nose along its path, or 1e9 when nothing is found.
// blocker is set only when the nearest obstacle is another traffic car.
float TrafficSpawner::obstacleAhead(const Car& c, int index, int& blocker) {
    blocker = -1;
    // Braking distance plus the gap and a margin: at 12 m/s with a carGap of 2, that is 16 + 2 +
    // 10 = 28 m.
    const float lookahead = std::max(14.0f, c.speed * c.speed / (2.0f * kBrake) + carGap + 10.0f);
    futurePath(c, lookahead + c.halfLength, path_);
    float nearest = 1e9f;
    // The first point of the path within `clearance` of the segment a..b (the other's length).
    auto firstHit = [&](const Vec3& a, const Vec3& b, float clearance) {
        for (const PathPoint& pp : path_) {
            if (pp.along < c.halfLength * 0.5f) continue;   // beside the car, not ahead
            // Points are in order of distance, so beyond the nearest hit so far none can improve
            // on it.
            if (pp.along - c.halfLength >= nearest) break;
            if (segmentDistance(pp.p, a, b) < clearance) return pp.along - c.halfLength;
        }
        return 1e9f;
    };
    const Vec3 fwd = flatNormal(c.heading);
    const float reach = lookahead + c.halfLength * 2.0f + 6.0f;
    for (int j = 0; j < static_cast<int>(cars_.size()); ++j) {
        const Car& o = cars_[j];
        if (j == index || !o.placed) continue;
        const Vec3 d = flat(o.position - c.position);
        // A car counts until its centre is more than its half length behind this one's.
        if (glm::dot(d, d) > reach * reach || glm::dot(d, fwd) < -o.halfLength) continue;
        // Two cars waiting for each other: the one listed first goes.
        if (o.blockedBy == index && index < j) continue;
        const Vec3 half = flatNormal(o.heading) * o.halfLength;
        const float hit = firstHit(o.position - half, o.position + half, c.halfWidth + o.halfWidth + 0.2f);
        if (hit < nearest) {
            nearest = hit;
            blocker = j;
        }
    }
    for (const Walker& w : walkers_) {
        if (!w.placed) continue;
        const Vec3 d = flat(w.position - c.position);
        if (glm::dot(d, d) > reach * reach || glm::dot(d, fwd) < 0.0f) continue;
        const float hit = firstHit(w.position, w.position, c.halfWidth + kWalkerRadius + 0.7f);
        if (hit < nearest) {
            nearest = hit;
            blocker = -1;
        }
    }
    if (player_ && player_.activeInHierarchy()) {
        const Vec3 pp = player_.position();
        const Vec3 d = flat(pp - c.position);
        if (glm::dot(d, d) < (reach + kPlayerHalfLength) * (reach + kPlayerHalfLength)) {
            // The half width is taken off because the clearance adds it back round the ends: 4.2 -
            // 1.4 = 2.8, and 2.8 + 1.4 reaches the full 4.2.
            const Vec3 half = flatNormal(player_.forward()) * (kPlayerHalfLength - kPlayerHalfWidth);
            const float hit = firstHit(pp - half, pp + half, c.halfWidth + kPlayerHalfWidth + 0.3f);
            if (hit < nearest) {
                nearest = hit;
                blocker = -1;
            }
        }
    }
    return nearest;
}

// A turning car keeps the lane it came from until the turn ends, so that lane's `to` names the
// junction it is crossing. Cars waiting at their stop lines do not count.
bool TrafficSpawner::junctionClear(const Car& c, int index, int node) const {
    const auto& lanes = net_->lanes();
    const Vec3 mine = lanes[c.lane].dir;
    for (int j = 0; j < static_cast<int>(cars_.size()); ++j) {
        const Car& o = cars_[j];
        if (j == index || !o.placed || !o.turning || lanes[o.lane].to != node) continue;
        // One already in the junction that waits for this car (its nose is in the turn's way):
        // waiting for it in turn would hold both for ever, so this one goes first.
        if (o.blockedBy == index) continue;
        // Near 1 or -1 the other car came along the same line, from behind or from the front, and
        // may share the junction. Near 0 it crosses, so this one waits.
        if (std::fabs(glm::dot(flatNormal(lanes[o.lane].dir), flatNormal(mine))) < 0.7f) return false;
    }
    if (player_ && player_.activeInHierarchy() &&
        flatDistance(player_.position(), net_->nodes[node]) < net_->junctionRadius + 1.5f)
        return false;
    return true;
}

// Collects a speed limit and a list of distances to stop within, takes the lowest speed that
// satisfies them, then advances s and places the body.
void TrafficSpawner::stepCar(Car& c, int index, float dt) {
    const auto& lanes = net_->lanes();
    float limit = c.cruise;
    std::vector<float> stops;
    if (c.turning) {
        // Below 0.95 the lanes differ by more than about 18 degrees, which counts as a bend.
        if (glm::dot(lanes[c.lane].dir, lanes[c.next].dir) < 0.95f) limit = std::min(limit, turnSpeed);
    } else {
        const auto& lane = lanes[c.lane];
        const float remaining = lane.length - c.s;
        // The speed from which kBrake still gets down to turnSpeed at the lane's end: with
        // turnSpeed 5 and 10 m left, sqrt(25 + 90) is about 10.7.
        if (c.next >= 0 && glm::dot(lane.dir, lanes[c.next].dir) < 0.95f)
            limit = std::min(limit, std::sqrt(turnSpeed * turnSpeed + 2.0f * kBrake * std::max(0.0f, remaining)));
        if (TrafficStop* stop = net_->stopOf(c.lane)) {
            const TrafficStop::Signal sig = stop->signal();
            // At 9 m/s this is 9 m, so on amber the car stops with more than 10 m left and
            // otherwise drives through.
            const float brakeRoom = c.speed * c.speed / (2.0f * kBrake);
            if (sig == TrafficStop::Signal::Red || (sig == TrafficStop::Signal::Amber && remaining > brakeRoom + 1.0f))
                stops.push_back(remaining - 0.3f);
        }
        if (net_->graph()[lane.to].junction && remaining < 14.0f && !junctionClear(c, index, lane.to))
            stops.push_back(remaining - 0.3f);
    }
    int blocker = -1;
    const float ahead = obstacleAhead(c, index, blocker);
    if (ahead < 1e8f) stops.push_back(ahead - carGap);
    // Set only when the car is nearly up against another. Walkers and the player leave it at -1,
    // so the rules for mutual waiting concern cars alone.
    c.blockedBy = ahead - carGap < 1.0f ? blocker : -1;
    // Bodies the lists do not know (the player's vehicle at an angle, loose props): a ray ahead.
    if ((tick_ + index) % 3 == 0) {
        // Each car casts every third tick, staggered by index, and uses the kept result in
        // between.
        c.rayHit = 1e9f;
        const Vec3 fwd = glm::normalize(c.heading);
        const Vec3 from = c.position + Vec3(0.0f, 0.8f, 0.0f) + fwd * (c.halfLength + 0.1f);
        const float reach = std::max(10.0f, c.speed * c.speed / (2.0f * kBrake) + carGap + 6.0f);
        RigidBody* self = componentAlive(c.bodyHandle, c.body) ? c.body : nullptr;
        const RaycastHit hit = Physics::raycast(from, from + fwd * reach, self);
        // Kinematic bodies are ignored; the traffic's own cars are such bodies and obstacleAhead
        // has covered them.
        if (hit && hit.rigidBody && !hit.rigidBody->isKinematic) c.rayHit = hit.distance;
    }
    if (c.rayHit < 1e8f) stops.push_back(c.rayHit - carGap);

    float target = limit;
    // The highest speed that can still stop within d at kBrake: 9 m allows 9 m/s.
    for (float d : stops) target = std::min(target, d <= 0.0f ? 0.0f : std::sqrt(2.0f * kBrake * d));
    if (target < c.speed) c.speed = std::max(target, c.speed - kHardBrake * dt);
    else c.speed = std::min(target, c.speed + kAccel * dt);
    // Over the last 5 cm the car halts at once, whatever kHardBrake allows; the formula above
    // would still let it creep at up to 0.67 m/s.
    for (float d : stops)
        if (d <= 0.05f) c.speed = 0.0f;

    c.s += c.speed * dt;
    // Moves on to the next piece with the leftover distance, so no travel is lost at the joins.
    // The guard bounds the loop when pieces are very short.
    for (int guard = 0; guard < 4; ++guard) {
        if (!c.turning) {
            const float len = lanes[c.lane].length;
            if (c.s < len) break;
            if (c.next < 0) setNext(c, chooseNext(c.lane));
            if (c.next < 0) {
                // No way on is open: wait at the very end of the lane.
                c.s = len;
                c.speed = 0.0f;
                break;
            }
            c.s -= len;
            c.turning = true;
        } else {
            const float len = c.turn.length;
            if (c.s < len) break;
            c.s -= len;
            c.lane = c.next;
            c.turning = false;
            // Chosen on entering the lane, so that futurePath and the slowing for bends know the
            // turn in advance.
            setNext(c, chooseNext(c.lane));
        }
    }
    placeCar(c, false);
}

// After a jump of the centre, places every car anew. Otherwise it moves the placed cars and
// respawns those beyond despawnRadius.
void TrafficSpawner::updateCars(const Vec3& centre, bool jumped, float dt) {
    for (int i = 0; i < static_cast<int>(cars_.size()); ++i) {
        Car& c = cars_[i];
        if (jumped) {
            spawnCar(c, true);
            continue;
        }
        if (!c.placed) {
            // Unplaced cars try once every 25 ticks, staggered by index so that the searches do
            // not all fall on one tick.
            if ((tick_ + i) % 25 == 0) spawnCar(c, false);
            continue;
        }
        if (flatDistance(c.position, centre) > despawnRadius) {
            ++recycled_;
            spawnCar(c, false);
            continue;
        }
        stepCar(c, i, dt);
    }
}

// A snapshot of the placed cars only, so positions in the result need not match indices in cars_.
std::vector<TrafficSpawner::CarView> TrafficSpawner::cars() const {
    std::vector<CarView> v;
    for (const Car& c : cars_)
        if (c.placed) v.push_back({c.object, c.lane, c.turning, c.speed});
    return v;
}

} // namespace ll
