#include "game/level/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HelicopterController.h"
#include "game/level/Checkpoint.h"
#include "game/level/CheckpointController.h"
#include "game/level/DestinationManager.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "game/world/MidleVideoManager.h"
#include "platform/core/scene_manager.h"
#include "platform/host/log.h"
#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/traffic/traffic_stop.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {
namespace {

// Seconds of asking for speed without moving before the autopilot backs off and plans again.
constexpr float kStuckSeconds = 3.0f;

constexpr float kPathStep = 2.0f;

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
Vec3 flatNormal(const Vec3& v) {
    const Vec3 f = flat(v);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}
// Signed angle from `a` to `b` about up, radians, positive turning right (towards +X from +Z).
float turnAngle(const Vec3& a, const Vec3& b) {
    const Vec3 fa = flatNormal(a), fb = flatNormal(b);
    const float cross = fa.z * fb.x - fa.x * fb.z;
    return std::atan2(cross, glm::dot(fa, fb));
}

template <class T>
std::vector<T*> live(bool includeInactive) {
    std::vector<T*> out;
    if (const TypeInfo* t = TypeRegistry::instance().get<T>())
        for (Component* c : World::instance().findComponents(*t, includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
}

// The middle of what has to be entered: the object's box volume, or the object itself.
Vec3 volumeCentre(SceneObject o) {
    if (const BoxCollider* b = o.getComponent<BoxCollider>()) return o.transformPoint(b->center);
    return o.position();
}

// A gamepad stick value that reads back as `v` past the stick's dead zone.
float stickFeed(float v) {
    if (std::fabs(v) < 1e-3f) return 0.0f;
    return std::copysign(Gamepad::kStickDeadZone + (1.0f - Gamepad::kStickDeadZone) * std::min(1.0f, std::fabs(v)), v);
}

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

void Autopilot::reflect(TypeBuilder<Autopilot>& t) {
    t.field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("cornerAcceleration", &Autopilot::cornerAcceleration)
        .field("braking", &Autopilot::braking)
        .field("flightHeight", &Autopilot::flightHeight)
        .field("obeySignals", &Autopilot::obeySignals)
        .state("goalName", &Autopilot::goalName)
        .state("targetSpeed", &Autopilot::targetSpeed)
        .state("replans", &Autopilot::replans)
        .state("reason", &Autopilot::reason);
}

void Autopilot::refreshLookups() {
    lookupAge_ = 0.0f;
    auto handles = [](auto list) {
        std::vector<ComponentHandle> out;
        for (auto* c : list) out.push_back(c->handle());
        return out;
    };
    checkpointControllers_ = handles(live<CheckpointController>(true));
    midTriggers_ = handles(live<MidleVideoManager>(true));
    destinations_ = handles(live<DestinationManager>(true));
    buttons_.clear();
    for (PointerBindings* p : live<PointerBindings>(true))
        for (const ButtonBinding& b : p->downBindings) buttons_.push_back({b.method, p->object()});
}

SceneObject Autopilot::button(const char* downMethod) {
    for (const auto& [method, o] : buttons_)
        if (method == downMethod && o) return o;
    return {};
}

SceneObject Autopilot::currentGoal(Vec3& point) {
    if (lookupAge_ > 1.0f) refreshLookups();
    World& w = World::instance();
    auto activeOf = [&w](ComponentHandle h) -> Component* {
        Component* c = w.component(h);
        return c && !c->isDestroyed() && c->isActiveAndEnabled() ? c : nullptr;
    };
    for (ComponentHandle h : checkpointControllers_)
        if (auto* c = static_cast<CheckpointController*>(activeOf(h)))
            if (Checkpoint* cp = c->CurrentCheckpoint.get())
                if (cp->object().activeInHierarchy()) {
                    point = volumeCentre(cp->object());
                    return cp->object();
                }
    for (ComponentHandle h : midTriggers_)
        if (Component* m = activeOf(h)) {
            point = volumeCentre(m->object());
            return m->object();
        }
    for (ComponentHandle h : destinations_)
        if (Component* d = activeOf(h)) {
            point = volumeCentre(d->object());
            return d->object();
        }
    return {};
}

void Autopilot::onDisable() { release(); }

void Autopilot::release() {
    Gamepad::setAxis(GamepadAxis::LeftX, 0.0f);
    Gamepad::setAxis(GamepadAxis::RightTrigger, 0.0f);
    Gamepad::setAxis(GamepadAxis::LeftTrigger, 0.0f);
    Axes::clearStick(this);
    if (upHeld_) ui::releaseButton(button("OnPointerDownUpButton"));
    if (downHeld_) ui::releaseButton(button("OnPointerDownDownButton"));
    upHeld_ = downHeld_ = false;
}

void Autopilot::update() {
    const float dt = Time::unscaledDeltaTime();
    lookupAge_ += dt;
    if (!vehicle_ || !vehicle_.activeInHierarchy() || !vehicle_.compareTag("Player"))
        vehicle_ = World::instance().findWithTag("Player");
    const SceneObject vehicle = vehicle_;
    if (!vehicle) {
        release();
        return;
    }
    if (vehicle.getComponent<HelicopterController>()) fly(vehicle, dt);
    else if (vehicle.getComponent<VehicleController>()) drive(vehicle, dt);
}

// ---------------------------------------------------------------------------------------------
// On the road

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

void Autopilot::drive(SceneObject vehicle, float dt) {
    auto* vc = vehicle.getComponent<VehicleController>();
    Vec3 goal;
    const SceneObject target = currentGoal(goal);
    if (!target) {
        release();
        targetSpeed = 0.0f;
        goalName.clear();
        return;
    }
    goalName = target.name();
    // Put somewhere else (the level's placement at its spawn point, the hand-back after a
    // cutscene): the path from where it was may run the other way.
    const bool moved = glm::length(flat(vehicle.position() - lastPos_)) > kJump;
    lastPos_ = vehicle.position();
    if (target != plannedGoal_ || path_.empty() || glm::length(goal - plannedPoint_) > 1.0f || moved) {
        plannedGoal_ = target;
        plannedPoint_ = goal;
        plan(vehicle, goal);
    }
    // The vehicle's measure: wheelbase and length from its wheels and body.
    float wheelbase = 4.0f, halfLength = 3.5f;
    {
        float zmin = 1e9f, zmax = -1e9f;
        for (int i = 0; i < vehicle.childCount(); ++i)
            if (vehicle.child(i).getComponent<VehicleWheel>()) {
                const float z = vehicle.child(i).localPosition().z;
                zmin = std::min(zmin, z);
                zmax = std::max(zmax, z);
            }
        if (zmax > zmin) wheelbase = zmax - zmin;
        if (const BoxCollider* b = vehicle.getComponent<BoxCollider>()) halfLength = b->size.z * 0.5f;
    }
    const Vec3 pos = vehicle.position();
    const Vec3 fwd = flatNormal(vehicle.forward());
    const float speed = vc->speed;

    // Where on the path the vehicle is (searching forward from the last place).
    size_t best = cursor_;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = cursor_; i < path_.size() && i < cursor_ + 40; ++i) {
        const float d = glm::length(flat(path_[i].p - pos));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    cursor_ = best;
    if (bestD > 14.0f) {
        plan(vehicle, goal);
        return;
    }
    const float here = path_[cursor_].along;

    // Steering: pure pursuit of a point ahead on the path, from the rear axle.
    const float lookahead = std::clamp(4.0f + 0.5f * std::fabs(speed), 5.0f, 15.0f);
    Vec3 aim = path_.back().p;
    for (size_t i = cursor_; i < path_.size(); ++i)
        if (path_[i].along - here >= lookahead) {
            aim = path_[i].p;
            break;
        }
    const Vec3 rear = pos - fwd * (wheelbase * 0.5f);
    const Vec3 to = flat(aim - rear);
    const float ld = std::max(1.0f, glm::length(to));
    const Vec3 right(fwd.z, 0.0f, -fwd.x);
    const float lateral = glm::dot(to, right);
    const float steerRad = std::atan(2.0f * wheelbase * lateral / (ld * ld));
    const float limit = std::max(1.0f, vc->steerLimitAt(std::fabs(speed)));
    float steer = std::clamp(glm::degrees(steerRad) / limit, -1.0f, 1.0f);

    // Speed: the curves ahead, what is in the way, the signals.
    float want = cruiseSpeed;
    // The curvature at each point ahead, from the turn of the path over a few metres either side
    // (points can lie close together where lanes meet curves).
    size_t back = cursor_, ahead = cursor_;
    for (size_t i = cursor_ + 1; i + 1 < path_.size(); ++i) {
        const float d = path_[i].along - here;
        if (d > 70.0f) break;
        while (back + 1 < i && path_[i].along - path_[back + 1].along >= 4.0f) ++back;
        ahead = std::max(ahead, i);
        while (ahead + 1 < path_.size() && path_[ahead].along - path_[i].along < 4.0f) ++ahead;
        const Vec3 a = path_[i].p - path_[back].p, b = path_[ahead].p - path_[i].p;
        const float seg = 0.5f * (glm::length(flat(a)) + glm::length(flat(b)));
        if (seg < 1.0f) continue;
        const float curvature = std::fabs(turnAngle(a, b)) / seg;
        if (curvature < 1e-3f) continue;
        const float vCurve = std::sqrt(cornerAcceleration / curvature);
        want = std::min(want, std::sqrt(vCurve * vCurve + 2.0f * braking * std::max(0.0f, d - halfLength)));
    }
    std::string why = "road";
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
            // Longer than the stuck rule below waits: a car that will not give way either (one
            // that stopped in the junction with us in its way) is backed away from.
            creepFor_ = kStuckSeconds + 1.0f;
        }
    } else {
        blockedFor_ = 0.0f;
    }
    targetSpeed = want;
    reason = why;

    // Stuck against something: back off a little, then find the way again.
    if (reverseFor_ > 0.0f) {
        reverseFor_ -= dt;
        Gamepad::setAxis(GamepadAxis::LeftX, stickFeed(-steer));
        Gamepad::setAxis(GamepadAxis::RightTrigger, 0.0f);
        Gamepad::setAxis(GamepadAxis::LeftTrigger, 1.0f);
        if (reverseFor_ <= 0.0f) plan(vehicle, goal);
        return;
    }
    // With the controls off (a cutscene) nothing the autopilot asks reaches the vehicle.
    const bool controlsOn = DrivingControls::current() != nullptr;
    if (controlsOn && want > 2.0f && std::fabs(speed) < 0.4f) stuckFor_ += dt;
    else stuckFor_ = 0.0f;
    if (stuckFor_ > kStuckSeconds) {
        stuckFor_ = 0.0f;
        reverseFor_ = 2.0f;
        return;
    }

    float throttle = 0.0f, brake = 0.0f;
    const float err = want - speed;
    if (want < 0.3f) {
        // Stopped: neither pedal holds the vehicle (the brake pedal would reverse it).
        brake = speed > 0.6f ? 1.0f : 0.0f;
    } else if (err > 0.3f) {
        // Pulling away (uphill too) takes a firm foot.
        throttle = std::clamp((std::fabs(speed) < 2.0f ? 0.7f : 0.35f) + 0.3f * err, 0.0f, 1.0f);
    } else if (err < -0.8f) {
        brake = std::clamp(-0.3f * err, 0.15f, 1.0f);
    } else {
        throttle = 0.25f;
    }
    // Small steering asks fall inside the stick's dead zone: pulse them instead.
    const float minimum = 0.05f;
    if (std::fabs(steer) < minimum) {
        pwm_ += std::fabs(steer) / minimum;
        if (pwm_ >= 1.0f) {
            pwm_ -= 1.0f;
            steer = std::copysign(minimum, steer);
        } else {
            steer = 0.0f;
        }
    }
    Gamepad::setAxis(GamepadAxis::LeftX, stickFeed(steer));
    Gamepad::setAxis(GamepadAxis::RightTrigger, throttle);
    Gamepad::setAxis(GamepadAxis::LeftTrigger, brake);
}

// ---------------------------------------------------------------------------------------------
// In the air

void Autopilot::fly(SceneObject vehicle, float) {
    auto* heli = vehicle.getComponent<HelicopterController>();
    RigidBody* body = vehicle.getComponent<RigidBody>();
    Vec3 goal;
    const SceneObject target = currentGoal(goal);
    goalName = target ? target.name() : std::string();
    const Vec3 pos = vehicle.position();
    const Vec3 vel = body ? body->velocity() : Vec3(0.0f);
    const float h = pos.y;

    // Height: the engine force that holds the helicopter at the cruising height, corrected for
    // the height and climb it has.
    const float ratio = heli->EffectiveHeight != 0.0f ? std::clamp(h / heli->EffectiveHeight, 0.0f, 1.0f) : 1.0f;
    // (The flight model's lift share is clamped to one: below the effective height it is full.)
    const float hover = heli->gravityAt(h) / std::clamp(2.0f - ratio, 0.2f, 1.0f);
    const float wantHeight = target ? std::max(flightHeight, goal.y - 5.0f) : h;
    // Pushing forward tips the rotor and the push pulls down: lift more while flying on.
    float wantForce = hover + 0.3f * (wantHeight - h) - 0.8f * vel.y + 4.0f * lastStickY_;
    wantForce = std::clamp(wantForce, 0.0f, HelicopterController::kMaxEngineForce);
    const float force = heli->EngineForce();
    const bool up = force < wantForce - 0.05f;
    const bool down = force > wantForce + 0.05f;
    const SceneObject upButton = button("OnPointerDownUpButton");
    const SceneObject downButton = button("OnPointerDownDownButton");
    // The buttons let go by themselves when their panel is hidden (a cutscene): press again then.
    const HeliControlsMobile* buttons = HeliControlsMobile::instance.get();
    const bool upNow = buttons && buttons->isUpButton, downNow = buttons && buttons->isDownButton;
    // (A finger still counted as down on a button that was hidden lifts first.)
    if (up != upNow) {
        ui::releaseButton(upButton);
        if (up) ui::pressButton(upButton);
    }
    if (down != downNow) {
        ui::releaseButton(downButton);
        if (down) ui::pressButton(downButton);
    }
    upHeld_ = up;
    downHeld_ = down;

    // Course: turn to face the goal (the turn buttons for a big turn, the stick for the rest),
    // push forward once high enough and facing it, easing off near the goal.
    float stickX = 0.0f, stickY = 0.0f;
    bool left = false, right = false;
    if (target && h > wantHeight - 25.0f) {
        const Vec3 toGoal = flat(goal - pos);
        const float dist = glm::length(toGoal);
        const float err = glm::degrees(turnAngle(vehicle.forward(), toGoal));
        const float spin = body ? body->angularVelocity().y : 0.0f;   // radians per second, positive turning right
        stickX = std::clamp(err / 20.0f, -1.0f, 1.0f);
        // Big turns on the buttons; let go early enough for the turn to die down on the mark.
        const float lead = glm::degrees(spin) * 0.8f;
        left = err - lead < -12.0f;
        right = err - lead > 12.0f;
        const float groundSpeed = glm::length(flat(vel));
        if (std::fabs(err) < 25.0f) {
            const float wantSpeed = std::clamp(dist * 0.3f, 5.0f, 30.0f);
            stickY = groundSpeed < wantSpeed ? 1.0f : 0.0f;
        }
    }
    const SceneObject leftButton = button("OnPointerDownLeftButton");
    const SceneObject rightButton = button("OnPointerDownRightButton");
    const bool leftNow = buttons && buttons->isLeftTiltButton, rightNow = buttons && buttons->isRightTiltButton;
    if (left != leftNow) {
        ui::releaseButton(leftButton);
        if (left) ui::pressButton(leftButton);
    }
    if (right != rightNow) {
        ui::releaseButton(rightButton);
        if (right) ui::pressButton(rightButton);
    }
    targetSpeed = stickY;
    lastStickY_ = stickY;
    Axes::setStick(this, Axes::kHorizontal, stickX);
    Axes::setStick(this, Axes::kVertical, stickY);
}

// ---------------------------------------------------------------------------------------------
// A whole level

SceneObject levelStartButton() {
    SceneObject start;
    for (Button* b : live<Button>(false))
        for (const ButtonBinding& binding : b->onClick)
            if (binding.method == "readForGame") start = b->object();
    return start;
}

int runAutoplay(int level) {
    PlayerPositionManager::currentLevel = level;
    std::string error;
    if (!SceneManager::loadSceneNow("Gameplay", error)) {
        std::fprintf(stderr, "autoplay: the gameplay scene did not load: %s\n", error.c_str());
        return 2;
    }
    const float limit = TimeManager::maxTime;
    const float frame = 1.0f / 60.0f;
    FrameLoop::frame(frame);
    // The objective panel's button starts play, as a finger would.
    const SceneObject start = levelStartButton();
    if (!start) {
        std::fprintf(stderr, "autoplay: the objective panel has no button that starts the level\n");
        return 2;
    }
    ui::tap(start);
    SceneObject driver = World::instance().createObject("Autopilot");
    driver.addComponent<Autopilot>();
    Ref<GameManager> gm = findObjectOfType<GameManager>();
    double played = 0.0;
    const double cap = limit + 60.0;
    bool failed = false, timedOut = false;
    while (played < cap) {
        FrameLoop::frame(frame);
        SceneManager::processEndOfFrame();
        played += frame;
        if (std::getenv("LL_AUTOPLAY_TRACE") && static_cast<int>(played * 60) % 30 == 0) {
            SceneObject v = World::instance().findWithTag("Player");
            auto* ap = driver.getComponent<Autopilot>();
            if (v && v.getComponent<HelicopterController>()) {
                auto* hc = v.getComponent<HelicopterController>();
                std::printf("t=%.1f pos=(%.1f %.1f %.1f) yaw=%.0f engine=%.2f ground=%d stick=%.2f goal=%s\n", played,
                            v.position().x, v.position().y, v.position().z, v.eulerAngles().y, hc->EngineForce(),
                            hc->IsOnGround ? 1 : 0, ap->targetSpeed, ap->goalName.c_str());
            } else if (v) {
                auto* vc = v.getComponent<VehicleController>();
                std::printf("t=%.1f pos=(%.1f %.1f %.1f) yaw=%.0f speed=%.1f want=%.1f goal=%s why=%s in=(%.2f %.2f %.2f)\n", played,
                            v.position().x, v.position().y, v.position().z, v.eulerAngles().y, vc ? vc->speed : 0.0f,
                            ap->targetSpeed, ap->goalName.c_str(), ap->reason.c_str(), Gamepad::axis(GamepadAxis::LeftX),
                            Gamepad::axis(GamepadAxis::RightTrigger), Gamepad::axis(GamepadAxis::LeftTrigger));
            }
        }
        if (!gm) gm = findObjectOfType<GameManager>();
        if (!gm) break;
        if (gm->isPlayerReached) break;
        if (gm->levelFailedMenu && gm->levelFailedMenu.activeInHierarchy()) {
            failed = true;
            break;
        }
        if (gm->timesUp && gm->timesUp.activeInHierarchy()) {
            timedOut = true;
            break;
        }
    }
    const bool complete = gm && gm->isPlayerReached;
    const float left = TimeManager::maxTime;
    if (complete) {
        std::printf("level %d: complete in %.1f s of play, %.1f s left of %.0f, %d stars\n", level, limit - left, left,
                    limit, gm->starsRecieved);
    } else {
        std::printf("level %d: failed (%s) after %.1f s of play, %.1f s left of %.0f\n", level,
                    failed ? "hazard" : timedOut ? "time's up" : "no arrival", played, left, limit);
    }
    return complete && left > 0.0f ? 0 : 1;
}

} // namespace ll
