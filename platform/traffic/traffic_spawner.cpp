/*
 * Builds the traffic once and then drives it from the physics steps. start() tries the build, and
 * fixedUpdate() repeats it until a road network is found; from then on each step with time in it
 * compares the centre with the last one and hands the result to the cars and then the people. What
 * is built hangs under one pool object, which the enable, disable and destroy callbacks show, hide
 * and remove as a whole.
 */
#include "platform/traffic/traffic_spawner.h"

#include "platform/host/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/time.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_geometry.h"

namespace ll {
namespace {

constexpr float kReseedJump = 50.0f;      // the centre jumped (vehicle placed): start afresh

} // namespace

using traffic::flatDistance;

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

// A shift of more than 50 m makes the next physics step place all the traffic afresh round the new
// centre.
void TrafficSpawner::attachTo(SceneObject holder) {
    object().setParent(holder);
    object().setLocalPosition(Vec3(0.0f));
}

void TrafficSpawner::onEnable() {
    // The pool does not exist until build() has succeeded, and this can run earlier.
    if (pool_) pool_.setActive(true);
}

void TrafficSpawner::onDisable() {
    if (pool_) pool_.setActive(false);
}

void TrafficSpawner::onDestroy() {
    // The pool is no child of the spawner, so it has to be destroyed explicitly.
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
    // Kept in the reference, so that the next call finds it without a search.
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
    // Set only once there is a network, so that a failed attempt can be repeated.
    built_ = true;
    rng_.reseed(static_cast<uint64_t>(static_cast<int64_t>(seed)));
    pool_ = World::instance().createObject("Traffic");
    // Must come before the spawning, which keeps its distance from the player.
    refreshPlayer();

    buildCars();
    buildWalkers();
    for (Car& c : cars_) spawnCar(c, true);
    for (Walker& w : walkers_) spawnWalker(w, true);
    // Without this the first step could take the distance from the origin for a jump.
    lastCenter_ = center();
    if (!isActiveAndEnabled()) pool_.setActive(false);
}

void TrafficSpawner::refreshPlayer() {
    SceneObject p = World::instance().findWithTag(kPlayerTag);
    if (p != player_) {
        player_ = p;
        // The body is looked up only when the tagged object changes.
        playerBody_ = p ? p.getComponent<RigidBody>() : nullptr;
    }
}

bool TrafficSpawner::farFromPlayer(const Vec3& p, float distance) const {
    if (!player_ || !player_.activeInHierarchy()) return true;
    return flatDistance(player_.position(), p) > distance;
}

void TrafficSpawner::fixedUpdate() {
    if (!built_) {
        build();
        if (!built_) return;
    }
    const float dt = Time::deltaTime();
    // A step without time changes nothing, not even the tick that staggers the retries.
    if (dt <= 0.0f) return;
    ++tick_;
    playerRefresh_ -= dt;
    if (playerRefresh_ <= 0.0f) {
        playerRefresh_ = 0.5f;
        refreshPlayer();
    }
    const Vec3 centre = center();
    // Measured from one step to the next, so steady driving does not add up to a jump.
    const bool jumped = flatDistance(centre, lastCenter_) > kReseedJump;
    lastCenter_ = centre;
    updateCars(centre, jumped, dt);
    updateWalkers(centre, jumped, dt);
}

} // namespace ll
