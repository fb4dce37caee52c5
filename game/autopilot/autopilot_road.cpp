// The autopilot on the road: along its route (autopilot_route.cpp) by pure pursuit, at the speed
// its curves allow and what is on it lets through (autopilot_traffic.cpp), through the stick and
// the pedals; stuck, it backs off and plans again.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/autopilot_support.h"
#include "platform/input/gamepad.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {

using namespace autopilot;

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
    giveWay(pos, here, halfLength, speed, dt, want, why);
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

} // namespace ll
