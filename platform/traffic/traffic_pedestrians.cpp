// The traffic's people: their bodies, where they are put on the pavements, how they cross the
// streets and wait for what is in front of them (TrafficSpawner's people half).
#include "platform/traffic/traffic_spawner.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_geometry.h"

namespace ll {
namespace {

// The distance is taken to the car's centre with its half length added, so with the default half
// length of 2.3 m a car holds people back from 12.3 m.
constexpr float kCarVehicleGap = 10.0f;   // people wait while a car is this near a crossing
constexpr float kPlayerCrossingGap = 25.0f;

const Vec4 kShirts[] = {{0.85f, 0.25f, 0.22f, 1}, {0.2f, 0.45f, 0.8f, 1}, {0.95f, 0.8f, 0.2f, 1}, {0.3f, 0.65f, 0.35f, 1},
                        {0.6f, 0.3f, 0.7f, 1},   {0.9f, 0.55f, 0.2f, 1}, {0.25f, 0.25f, 0.3f, 1}, {0.9f, 0.9f, 0.88f, 1}};

} // namespace

using namespace traffic;

// Makes the bodies once, all inactive and unplaced; spawnWalker later gives each a walkway. The
// speed and side drawn here from rng_ are kept for good, so a recycled person keeps their pace.
void TrafficSpawner::buildWalkers() {
    walkers_.resize(static_cast<size_t>(std::max(0, pedestrianCount)));
    for (size_t i = 0; i < walkers_.size(); ++i) {
        Walker& w = walkers_[i];
        const bool female = i % 2 == 1;
        w.object = World::instance().createObject((female ? "Woman" : "Man") + std::to_string(i), pool_);
        w.object.setTag(female ? kFemalePedestrianTag : kPedestrianTag);
        auto* mr = w.object.addComponent<MeshRenderer>();
        mr->setMesh(female ? "person_female" : "person");
        // Stepping by 5 through 8 colours visits each before repeating: people 0 to 7 get 0, 5, 2,
        // 7, 4, 1, 6, 3. The i / 8 term shifts the next group by one, so person 8 starts at colour
        // 1.
        mr->color = kShirts[(i * 5 + i / 8) % (sizeof(kShirts) / sizeof(kShirts[0]))];
        auto* cap = w.object.addComponent<CapsuleCollider>();
        cap->radius = kWalkerRadius;
        cap->height = 1.75f;
        // Half the capsule's height, which puts its bottom at the object's origin, so the origin
        // can be set straight onto the walkway point.
        cap->center = Vec3(0.0f, 0.875f, 0.0f);
        cap->refresh();
        w.body = w.object.addComponent<RigidBody>();
        w.body->mass = 70.0f;
        w.body->useGravity = false;
        // Kinematic and without gravity, because the position comes from the distance walked along
        // the walkway and not from forces.
        w.body->isKinematic = true;
        w.bodyHandle = w.body->handle();
        w.speed = walkSpeed * rng_.between(0.85f, 1.15f);
        w.side = rng_.between(-0.4f, 0.4f);
        w.object.setActive(false);
    }
}

// Tries up to 32 random spots and takes the first that lies in the ring round the centre and over
// 10 m from the player. With the default distances the ring runs from 8 m to 112 m at the start
// and from 27 m to 112 m later. If none fits, the person stays hidden with placed false, and
// updateWalkers tries again.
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
        // Nobody is put down in the middle of a street: a crossing is entered from its end, where
        // stepWalker checks the traffic first.
        if (walks[walk].crossing) continue;
        w.walk = walk;
        w.forward = rng_.unit() < 0.5f;
        w.s = rng_.unit() * walks[walk].length;
        // walkerPoint reads walk, forward and s, so all three must be set before the spot can be
        // tested.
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

// Turns the distance s into a world point; w.walk must be a valid index and the walkway longer
// than zero. s counts from the end the person started at, so on a 10 m walkway walked from b to a,
// s = 3 lies 3 m from b. The sideways offset follows the direction of travel and changes edge on
// the way back.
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
    // The heading is flattened, so people stay upright on a sloping pavement while their position
    // still follows the slope.
    w.heading = flatNormal(b - a);
    // The stored pointer is used only while its handle still names a living component; otherwise
    // the object itself is moved.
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

// Goes by distance to the whole segment a..b, whatever way a car drives or however slowly. Cars
// that are not placed and an inactive player do not count.
bool TrafficSpawner::crossingClear(const Vec3& a, const Vec3& b) const {
    for (const Car& c : cars_)
        if (c.placed && segmentDistance(c.position, a, b) < kCarVehicleGap + c.halfLength) return false;
    if (player_ && player_.activeInHierarchy() && segmentDistance(player_.position(), a, b) < kPlayerCrossingGap)
        return false;
    return true;
}

void TrafficSpawner::stepWalker(Walker& w, float dt) {
    const auto& walks = net_->walks();
    const auto& wk = walks[w.walk];
    const int from = w.forward ? wk.a : wk.b;
    const int to = w.forward ? wk.b : wk.a;
    // The traffic is checked only before the first step onto a crossing. Someone already on it is
    // held up just by the tests for things in front, further down.
    if (wk.crossing && w.s <= 0.0f) {
        if (!crossingClear(net_->walkNodes[from], net_->walkNodes[to])) {
            w.waited += dt;
            if (w.waited > 15.0f) {
                // Tired of waiting: walk on along the pavement instead.
                for (int other : net_->walkLinks()[from]) {
                    if (other == w.walk || walks[other].crossing) continue;
                    w.walk = other;
                    // The new walkway starts at the same corner, with s still at 0. If no other
                    // pavement meets here, the person stays and the wait starts over.
                    w.forward = walks[other].a == from;
                    break;
                }
                w.waited = 0.0f;
            }
            placeWalker(w, false);
            // The step must end here: wk, from and to still describe the old walkway, even if
            // w.walk has just changed.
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
        // For a car standing across the path, across is its half width and side its half length:
        // with 1.0 and 2.3 m the person stops when its centre is less than 2.2 m ahead and 2.9 m
        // sideways. For a car in line with the path these become 3.5 m and 1.6 m.
        if (along > 0.0f && along - across < 1.2f && lateral < side + 0.6f) {
            blocked = true;
            break;
        }
    }
    // The ray is cast only with the player within 14 m, which spares most steps a physics query.
    if (!blocked && player_ && player_.activeInHierarchy() && flatDistance(player_.position(), w.position) < 14.0f) {
        const Vec3 from3 = w.position + Vec3(0.0f, 1.0f, 0.0f);
        RigidBody* self = componentAlive(w.bodyHandle, w.body) ? w.body : nullptr;
        const RaycastHit hit = Physics::raycast(from3, from3 + w.heading * 1.6f, self);
        // Kinematic bodies are passed over here: the cars were handled above, and people do not
        // stop for one another.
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
        // What was walked past the end is dropped. Starting at exactly 0 is also what makes
        // stepWalker check the traffic if the next walkway is a crossing.
        w.s = 0.0f;
    }
    placeWalker(w, false);
}

void TrafficSpawner::updateWalkers(const Vec3& centre, bool jumped, float dt) {
    for (int i = 0; i < static_cast<int>(walkers_.size()); ++i) {
        Walker& w = walkers_[i];
        if (jumped) {
            spawnWalker(w, true);
            continue;
        }
        if (!w.placed) {
            // Spreads the retries out, so each unplaced person searches once in 25 steps: number 3
            // at ticks 22, 47 and so on.
            if ((tick_ + i) % 25 == 0) spawnWalker(w, false);
            continue;
        }
        // With the defaults this is 144 m against the 112 m limit for placing, so someone just put
        // down is not taken away again at once.
        if (flatDistance(w.position, centre) > despawnRadius * 0.8f) {
            ++recycled_;
            spawnWalker(w, false);
            continue;
        }
        stepWalker(w, dt);
    }
}

std::vector<SceneObject> TrafficSpawner::pedestrians() const {
    std::vector<SceneObject> v;
    for (const Walker& w : walkers_)
        if (w.placed) v.push_back(w.object);
    return v;
}

} // namespace ll
