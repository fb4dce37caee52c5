// The autopilot in the air: the lift buttons hold the helicopter at its cruising height, the turn
// buttons and the flight stick bring it round to the goal and on towards it.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/autopilot_support.h"
#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HelicopterController.h"
#include "platform/input/axes.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/ui_events.h"

namespace ll {

using namespace autopilot;

namespace {

// Presses `button` or lets it go, as `wanted` says, where the game counts it otherwise (`held`).
// The buttons let go by themselves when their panel is hidden (a cutscene): pressed again then;
// a finger still counted as down on a button that was hidden lifts first.
void hold(SceneObject button, bool wanted, bool held) {
    if (wanted == held) return;
    ui::releaseButton(button);
    if (wanted) ui::pressButton(button);
}

} // namespace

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
    const HeliControlsMobile* buttons = HeliControlsMobile::instance.get();
    hold(button("OnPointerDownUpButton"), up, buttons && buttons->isUpButton);
    hold(button("OnPointerDownDownButton"), down, buttons && buttons->isDownButton);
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
    hold(button("OnPointerDownLeftButton"), left, buttons && buttons->isLeftTiltButton);
    hold(button("OnPointerDownRightButton"), right, buttons && buttons->isRightTiltButton);
    targetSpeed = stickY;
    lastStickY_ = stickY;
    Axes::setStick(this, Axes::kHorizontal, stickX);
    Axes::setStick(this, Axes::kVertical, stickY);
}

} // namespace ll
