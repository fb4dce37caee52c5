#include "platform/traffic/traffic_spawner.h"

#include <algorithm>
#include <cmath>

#include "platform/host/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_stop.h"

namespace ll {
namespace {

constexpr float kBrake = 4.5f;        // comfortable braking, m/s^2
constexpr float kHardBrake = 12.0f;   // the most a car sheds in a second
constexpr float kAccel = 2.8f;
constexpr float kPlayerHalfLength = 4.2f;
constexpr float kPlayerHalfWidth = 1.4f;
constexpr float kWalkerRadius = 0.3f;
constexpr float kCarVehicleGap = 10.0f;   // people wait while a car is this near a crossing
constexpr float kPlayerCrossingGap = 25.0f;
constexpr float kReseedJump = 50.0f;      // the centre jumped (vehicle placed): start afresh

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(flat(a - b)); }
Vec3 flatNormal(const Vec3& v) {
    Vec3 f = flat(v);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}
Vec3 rightOf(const Vec3& heading) {
    const Vec3 f = flatNormal(heading);
    return Vec3(f.z, 0.0f, -f.x);
}
// Yaw from the heading, pitch from its climb; the model's front is +Z.
Quat facing(const Vec3& heading) {
    const Vec3 f = flatNormal(heading);
    const float yaw = std::atan2(f.x, f.z);
    const float len = glm::length(heading);
    const float climb = len > 1e-5f ? std::clamp(heading.y / len, -1.0f, 1.0f) : 0.0f;
    return glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(-std::asin(climb), Vec3(1, 0, 0));
}
float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = flat(b - a);
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 1e-6f ? std::clamp(glm::dot(flat(p - a), ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(flat(p - a) - ab * t);
}

const Vec4 kShirts[] = {{0.85f, 0.25f, 0.22f, 1}, {0.2f, 0.45f, 0.8f, 1}, {0.95f, 0.8f, 0.2f, 1}, {0.3f, 0.65f, 0.35f, 1},
                        {0.6f, 0.3f, 0.7f, 1},   {0.9f, 0.55f, 0.2f, 1}, {0.25f, 0.25f, 0.3f, 1}, {0.9f, 0.9f, 0.88f, 1}};

} // namespace

void TrafficSpawner::reflect(TypeBuilder<TrafficSpawner>& t) {
    t.field("network", &TrafficSpawner::network)
        .field("carCount", &TrafficSpawner::carCount)
        .field("pedestrianCount", &TrafficSpawner::pedestrianCount)
        .field("spawnRadius", &TrafficSpawner::spawnRadius)
        .field("despawnRadius", &TrafficSpawner::despawnRadius)
        .field("minSpawnDistance", &TrafficSpawner::minSpawnDistance)
        .field("cruiseSpeed", &TrafficSpawner::cruiseSpeed)
        .field("turnSpeed", &TrafficSpawner::turnSpeed)
        .field("walkSpeed", &TrafficSpawner::walkSpeed)
        .field("carGap", &TrafficSpawner::carGap)
        .field("carModels", &TrafficSpawner::carModels)
        .field("seed", &TrafficSpawner::seed)
        .field("closedRoads", &TrafficSpawner::closedRoads)
        .property<int>("activeCars", [](const TrafficSpawner& s) {
            int n = 0;
            for (const Car& c : s.cars_) n += c.placed;
            return n;
        })
        .property<int>("activePedestrians", [](const TrafficSpawner& s) {
            int n = 0;
            for (const Walker& w : s.walkers_) n += w.placed;
            return n;
        })
        .property<int>("recycled", [](const TrafficSpawner& s) { return s.recycled_; });
}

Vec3 TrafficSpawner::center() const { return object().position(); }

void TrafficSpawner::attachTo(SceneObject holder) {
    object().setParent(holder);
    object().setLocalPosition(Vec3(0.0f));
}

void TrafficSpawner::onEnable() {
    if (pool_) pool_.setActive(true);
}

void TrafficSpawner::onDisable() {
    if (pool_) pool_.setActive(false);
}

void TrafficSpawner::onDestroy() {
    if (pool_) pool_.destroy();
    pool_ = SceneObject();
}

void TrafficSpawner::start() { build(); }

bool TrafficSpawner::ensureNetwork() {
    if (RoadNetwork* n = network.get()) {
        net_ = n;
        return true;
    }
    net_ = findObjectOfType<RoadNetwork>(true);
    if (net_) network = net_;
    if (!net_ && !warned_) {
        warned_ = true;
        Log::error("TrafficSpawner on " + object().path() + ": no road network to drive on");
    }
    return net_ != nullptr;
}

void TrafficSpawner::build() {
    if (built_) return;
    if (!ensureNetwork()) return;
    built_ = true;
    rng_.reseed(static_cast<uint64_t>(static_cast<int64_t>(seed)));
    pool_ = World::instance().createObject("Traffic");
    refreshPlayer();

    std::vector<std::string> models;
    for (const std::string& m : carModels) {
        if (MeshLibrary::has(m)) models.push_back(m);
        else Log::error("TrafficSpawner on " + object().path() + ": unknown car model \"" + m + "\"; left out");
    }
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
        box->size = Vec3(size.x, top - bottom, size.z);
        box->center = Vec3(centre.x, (top + bottom) * 0.5f, centre.z);
        box->refresh();
        c.body = c.object.addComponent<RigidBody>();
        c.body->mass = 1200.0f;
        c.body->useGravity = false;
        c.body->isKinematic = true;
        c.bodyHandle = c.body->handle();
        c.halfLength = size.z * 0.5f;
        c.halfWidth = size.x * 0.5f;
        c.cruise = cruiseSpeed * rng_.between(0.85f, 1.15f);
        c.object.setActive(false);
    }
    walkers_.resize(static_cast<size_t>(std::max(0, pedestrianCount)));
    for (size_t i = 0; i < walkers_.size(); ++i) {
        Walker& w = walkers_[i];
        const bool female = i % 2 == 1;
        w.object = World::instance().createObject((female ? "Woman" : "Man") + std::to_string(i), pool_);
        w.object.setTag(female ? kFemalePedestrianTag : kPedestrianTag);
        auto* mr = w.object.addComponent<MeshRenderer>();
        mr->setMesh(female ? "person_female" : "person");
        mr->color = kShirts[(i * 5 + i / 8) % (sizeof(kShirts) / sizeof(kShirts[0]))];
        auto* cap = w.object.addComponent<CapsuleCollider>();
        cap->radius = kWalkerRadius;
        cap->height = 1.75f;
        cap->center = Vec3(0.0f, 0.875f, 0.0f);
        cap->refresh();
        w.body = w.object.addComponent<RigidBody>();
        w.body->mass = 70.0f;
        w.body->useGravity = false;
        w.body->isKinematic = true;
        w.bodyHandle = w.body->handle();
        w.speed = walkSpeed * rng_.between(0.85f, 1.15f);
        w.side = rng_.between(-0.4f, 0.4f);
        w.object.setActive(false);
    }
    for (Car& c : cars_) spawnCar(c, true);
    for (Walker& w : walkers_) spawnWalker(w, true);
    lastCenter_ = center();
    if (!isActiveAndEnabled()) pool_.setActive(false);
}

void TrafficSpawner::refreshPlayer() {
    SceneObject p = World::instance().findWithTag(kPlayerTag);
    if (p != player_) {
        player_ = p;
        playerBody_ = p ? p.getComponent<RigidBody>() : nullptr;
    }
}

bool TrafficSpawner::farFromPlayer(const Vec3& p, float distance) const {
    if (!player_ || !player_.activeInHierarchy()) return true;
    return flatDistance(player_.position(), p) > distance;
}

void TrafficSpawner::spawnCar(Car& c, bool initial) {
    const auto& lanes = net_->lanes();
    c.placed = false;
    if (lanes.empty()) {
        c.object.setActive(false);
        return;
    }
    const Vec3 centre = center();
    const float inner = initial ? 12.0f : minSpawnDistance;
    // Lanes that reach into the ring round the centre.
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(lanes.size()); ++i) {
        const auto& l = lanes[i];
        if (laneClosed(i)) continue;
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
        const float sc = glm::dot(flat(centre - l.start), dir);
        const float h = glm::length(flat(centre - l.start) - dir * sc);
        const float half = std::sqrt(std::max(0.0f, spawnRadius * spawnRadius - h * h));
        const float lo = std::clamp(sc - half, 0.0f, l.length), hi = std::clamp(sc + half, 0.0f, l.length);
        const float s = lo + rng_.unit() * (hi - lo);
        const Vec3 p = net_->lanePoint(lane, s);
        const float d = flatDistance(p, centre);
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

void TrafficSpawner::spawnWalker(Walker& w, bool initial) {
    const auto& walks = net_->walks();
    w.placed = false;
    if (walks.empty()) {
        w.object.setActive(false);
        return;
    }
    const Vec3 centre = center();
    const float inner = initial ? 8.0f : minSpawnDistance * 0.6f;
    for (int attempt = 0; attempt < 32; ++attempt) {
        const int walk = static_cast<int>(rng_.index(walks.size()));
        if (walks[walk].crossing) continue;
        w.walk = walk;
        w.forward = rng_.unit() < 0.5f;
        w.s = rng_.unit() * walks[walk].length;
        const Vec3 p = walkerPoint(w);
        const float d = flatDistance(p, centre);
        if (d > spawnRadius * 0.8f || d < inner) continue;
        if (!farFromPlayer(p, 10.0f)) continue;
        w.waited = 0.0f;
        w.placed = true;
        w.object.setActive(true);
        placeWalker(w, true);
        return;
    }
    w.object.setActive(false);
}

int TrafficSpawner::chooseNext(int lane) {
    const auto& lanes = net_->lanes();
    const auto& node = net_->graph()[lanes[lane].to];
    std::vector<int> options;
    std::vector<float> weights;
    for (int out : node.outLanes) {
        if (out == lanes[lane].reverse && node.outLanes.size() > 1) continue;
        if (laneClosed(out)) continue;
        options.push_back(out);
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

void TrafficSpawner::placeCar(Car& c, bool teleport) {
    if (c.turning) {
        const RoadNetwork::Turn& t = c.turn;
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

Vec3 TrafficSpawner::walkerPoint(const Walker& w) const {
    const auto& wk = net_->walks()[w.walk];
    const Vec3 a = net_->walkNodes[w.forward ? wk.a : wk.b];
    const Vec3 b = net_->walkNodes[w.forward ? wk.b : wk.a];
    const Vec3 dir = (b - a) / wk.length;
    return a + dir * std::clamp(w.s, 0.0f, wk.length) + rightOf(dir) * w.side;
}

void TrafficSpawner::placeWalker(Walker& w, bool teleport) {
    const auto& wk = net_->walks()[w.walk];
    const Vec3 a = net_->walkNodes[w.forward ? wk.a : wk.b];
    const Vec3 b = net_->walkNodes[w.forward ? wk.b : wk.a];
    w.position = walkerPoint(w);
    w.heading = flatNormal(b - a);
    RigidBody* body = componentAlive(w.bodyHandle, w.body) ? w.body : nullptr;
    const Quat q = facing(w.heading);
    if (!body) {
        w.object.setPosition(w.position);
        w.object.setRotation(q);
    } else if (teleport) {
        body->teleport(w.position, q);
    } else {
        body->movePosition(w.position);
        body->moveRotation(q);
    }
}

void TrafficSpawner::setNext(Car& c, int next) {
    c.next = next;
    if (next >= 0) c.turn = net_->turn(c.lane, next);
}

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

float TrafficSpawner::obstacleAhead(const Car& c, int index, int& blocker) {
    blocker = -1;
    const float lookahead = std::max(14.0f, c.speed * c.speed / (2.0f * kBrake) + carGap + 10.0f);
    futurePath(c, lookahead + c.halfLength, path_);
    float nearest = 1e9f;
    // The first point of the path within `clearance` of the segment a..b (the other's length).
    auto firstHit = [&](const Vec3& a, const Vec3& b, float clearance) {
        for (const PathPoint& pp : path_) {
            if (pp.along < c.halfLength * 0.5f) continue;   // beside the car, not ahead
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

bool TrafficSpawner::junctionClear(const Car& c, int index, int node) const {
    const auto& lanes = net_->lanes();
    const Vec3 mine = lanes[c.lane].dir;
    for (int j = 0; j < static_cast<int>(cars_.size()); ++j) {
        const Car& o = cars_[j];
        if (j == index || !o.placed || !o.turning || lanes[o.lane].to != node) continue;
        // One already in the junction that waits for this car (its nose is in the turn's way):
        // waiting for it in turn would hold both for ever, so this one goes first.
        if (o.blockedBy == index) continue;
        if (std::fabs(glm::dot(flatNormal(lanes[o.lane].dir), flatNormal(mine))) < 0.7f) return false;
    }
    if (player_ && player_.activeInHierarchy() &&
        flatDistance(player_.position(), net_->nodes[node]) < net_->junctionRadius + 1.5f)
        return false;
    return true;
}

bool TrafficSpawner::crossingClear(const Vec3& a, const Vec3& b) const {
    for (const Car& c : cars_)
        if (c.placed && segmentDistance(c.position, a, b) < kCarVehicleGap + c.halfLength) return false;
    if (player_ && player_.activeInHierarchy() && segmentDistance(player_.position(), a, b) < kPlayerCrossingGap)
        return false;
    return true;
}

void TrafficSpawner::stepCar(Car& c, int index, float dt) {
    const auto& lanes = net_->lanes();
    float limit = c.cruise;
    std::vector<float> stops;
    if (c.turning) {
        if (glm::dot(lanes[c.lane].dir, lanes[c.next].dir) < 0.95f) limit = std::min(limit, turnSpeed);
    } else {
        const auto& lane = lanes[c.lane];
        const float remaining = lane.length - c.s;
        if (c.next >= 0 && glm::dot(lane.dir, lanes[c.next].dir) < 0.95f)
            limit = std::min(limit, std::sqrt(turnSpeed * turnSpeed + 2.0f * kBrake * std::max(0.0f, remaining)));
        if (TrafficStop* stop = net_->stopOf(c.lane)) {
            const TrafficStop::Signal sig = stop->signal();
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
    c.blockedBy = ahead - carGap < 1.0f ? blocker : -1;
    // Bodies the lists do not know (the player's vehicle at an angle, loose props): a ray ahead.
    if ((tick_ + index) % 3 == 0) {
        c.rayHit = 1e9f;
        const Vec3 fwd = glm::normalize(c.heading);
        const Vec3 from = c.position + Vec3(0.0f, 0.8f, 0.0f) + fwd * (c.halfLength + 0.1f);
        const float reach = std::max(10.0f, c.speed * c.speed / (2.0f * kBrake) + carGap + 6.0f);
        RigidBody* self = componentAlive(c.bodyHandle, c.body) ? c.body : nullptr;
        const RaycastHit hit = Physics::raycast(from, from + fwd * reach, self);
        if (hit && hit.rigidBody && !hit.rigidBody->isKinematic) c.rayHit = hit.distance;
    }
    if (c.rayHit < 1e8f) stops.push_back(c.rayHit - carGap);

    float target = limit;
    for (float d : stops) target = std::min(target, d <= 0.0f ? 0.0f : std::sqrt(2.0f * kBrake * d));
    if (target < c.speed) c.speed = std::max(target, c.speed - kHardBrake * dt);
    else c.speed = std::min(target, c.speed + kAccel * dt);
    for (float d : stops)
        if (d <= 0.05f) c.speed = 0.0f;

    c.s += c.speed * dt;
    for (int guard = 0; guard < 4; ++guard) {
        if (!c.turning) {
            const float len = lanes[c.lane].length;
            if (c.s < len) break;
            if (c.next < 0) setNext(c, chooseNext(c.lane));
            if (c.next < 0) {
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
            setNext(c, chooseNext(c.lane));
        }
    }
    placeCar(c, false);
}

void TrafficSpawner::stepWalker(Walker& w, float dt) {
    const auto& walks = net_->walks();
    const auto& wk = walks[w.walk];
    const int from = w.forward ? wk.a : wk.b;
    const int to = w.forward ? wk.b : wk.a;
    if (wk.crossing && w.s <= 0.0f) {
        if (!crossingClear(net_->walkNodes[from], net_->walkNodes[to])) {
            w.waited += dt;
            if (w.waited > 15.0f) {
                // Tired of waiting: walk on along the pavement instead.
                for (int other : net_->walkLinks()[from]) {
                    if (other == w.walk || walks[other].crossing) continue;
                    w.walk = other;
                    w.forward = walks[other].a == from;
                    break;
                }
                w.waited = 0.0f;
            }
            placeWalker(w, false);
            return;
        }
        w.waited = 0.0f;
    }
    // Something right in front (a car, the player's vehicle): stand still.
    bool blocked = false;
    for (const Car& c : cars_) {
        if (!c.placed) continue;
        const Vec3 d = flat(c.position - w.position);
        if (glm::dot(d, d) > 64.0f) continue;   // nothing within 8 m
        const float along = glm::dot(d, w.heading);
        const float lateral = std::fabs(glm::dot(d, rightOf(w.heading)));
        // The car's extent across the walker's path, from its own heading.
        const float across = std::fabs(glm::dot(flatNormal(c.heading), w.heading)) * c.halfLength +
                             std::fabs(glm::dot(rightOf(c.heading), w.heading)) * c.halfWidth;
        const float side = std::fabs(glm::dot(flatNormal(c.heading), rightOf(w.heading))) * c.halfLength +
                           std::fabs(glm::dot(rightOf(c.heading), rightOf(w.heading))) * c.halfWidth;
        if (along > 0.0f && along - across < 1.2f && lateral < side + 0.6f) {
            blocked = true;
            break;
        }
    }
    if (!blocked && player_ && player_.activeInHierarchy() && flatDistance(player_.position(), w.position) < 14.0f) {
        const Vec3 from3 = w.position + Vec3(0.0f, 1.0f, 0.0f);
        RigidBody* self = componentAlive(w.bodyHandle, w.body) ? w.body : nullptr;
        const RaycastHit hit = Physics::raycast(from3, from3 + w.heading * 1.6f, self);
        if (hit && hit.rigidBody && !hit.rigidBody->isKinematic) blocked = true;
    }
    if (!blocked) w.s += w.speed * dt;
    if (w.s >= wk.length) {
        const auto& links = net_->walkLinks()[to];
        std::vector<int> options;
        for (int other : links)
            if (other != w.walk || links.size() == 1) options.push_back(other);
        const int next = options[rng_.index(options.size())];
        w.walk = next;
        w.forward = walks[next].a == to;
        w.s = 0.0f;
    }
    placeWalker(w, false);
}

void TrafficSpawner::fixedUpdate() {
    if (!built_) {
        build();
        if (!built_) return;
    }
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    ++tick_;
    playerRefresh_ -= dt;
    if (playerRefresh_ <= 0.0f) {
        playerRefresh_ = 0.5f;
        refreshPlayer();
    }
    const Vec3 centre = center();
    const bool jumped = flatDistance(centre, lastCenter_) > kReseedJump;
    lastCenter_ = centre;
    for (int i = 0; i < static_cast<int>(cars_.size()); ++i) {
        Car& c = cars_[i];
        if (jumped) {
            spawnCar(c, true);
            continue;
        }
        if (!c.placed) {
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
    for (int i = 0; i < static_cast<int>(walkers_.size()); ++i) {
        Walker& w = walkers_[i];
        if (jumped) {
            spawnWalker(w, true);
            continue;
        }
        if (!w.placed) {
            if ((tick_ + i) % 25 == 0) spawnWalker(w, false);
            continue;
        }
        if (flatDistance(w.position, centre) > despawnRadius * 0.8f) {
            ++recycled_;
            spawnWalker(w, false);
            continue;
        }
        stepWalker(w, dt);
    }
}

std::vector<TrafficSpawner::CarView> TrafficSpawner::cars() const {
    std::vector<CarView> v;
    for (const Car& c : cars_)
        if (c.placed) v.push_back({c.object, c.lane, c.turning, c.speed});
    return v;
}

std::vector<SceneObject> TrafficSpawner::pedestrians() const {
    std::vector<SceneObject> v;
    for (const Walker& w : walkers_)
        if (w.placed) v.push_back(w.object);
    return v;
}

} // namespace ll
