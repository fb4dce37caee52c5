/*
 * Turns one engine force and a two-axis stick into forces, torques and a tilt on a rigid body. A
 * physics step first applies weight, lift, movement and tilt from the values already stored, and
 * only then reads the controls, so a change of engine force or stick shows in the following step,
 * while the turn buttons add their torque at once. Forces are multiplied by the body's mass, so
 * the tuning values behave as accelerations and a heavier model flies the same.
 */
#include "game/controls/HelicopterController.h"

#include <algorithm>
#include <cmath>

#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HeliRotorController.h"
#include "platform/audio/audio_source.h"
#include "platform/host/host.h"
#include "platform/input/axes.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/time.h"

namespace ll {
namespace {

// The clamp on t keeps a smoothing step from overshooting its target, even when a long frame makes
// t larger than 1.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

} // namespace

void HelicopterController::reflect(TypeBuilder<HelicopterController>& t) {
    // EngineForce is exposed through its getter and setter rather than as a plain field, so a
    // value written from outside also reaches the rotors and the sound.
    t.field("HelicopterSound", &HelicopterController::HelicopterSound)
        .field("ControlPanel", &HelicopterController::ControlPanel)
        .field("HelicopterModel", &HelicopterController::HelicopterModel)
        .field("MainRotorController", &HelicopterController::MainRotorController)
        .field("SubRotorController", &HelicopterController::SubRotorController)
        .field("TurnForce", &HelicopterController::TurnForce)
        .field("ForwardForce", &HelicopterController::ForwardForce)
        .field("ForwardTiltForce", &HelicopterController::ForwardTiltForce)
        .field("TurnTiltForce", &HelicopterController::TurnTiltForce)
        .field("EffectiveHeight", &HelicopterController::EffectiveHeight)
        .field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent)
        .field("turnForcePercent", &HelicopterController::turnForcePercent)
        .field("gravity", &HelicopterController::gravity)
        .field("verticalDrag", &HelicopterController::verticalDrag)
        .field("thinAirHeight", &HelicopterController::thinAirHeight)
        .field("ceilingHeight", &HelicopterController::ceilingHeight)
        .field("flightHint", &HelicopterController::flightHint)
        .state("hMove", &HelicopterController::hMove)
        .state("hTilt", &HelicopterController::hTilt)
        .state("hTurn", &HelicopterController::hTurn)
        .state("IsOnGround", &HelicopterController::IsOnGround)
        .property<float>("EngineForce", [](const HelicopterController& h) { return h.EngineForce(); },
                         [](HelicopterController& h, float v) { h.EngineForce(v); })
        .method("Lift", &HelicopterController::Lift)
        .method("Down", &HelicopterController::Down)
        .method("TurnLeft", &HelicopterController::TurnLeft)
        .method("TurnRight", &HelicopterController::TurnRight)
        .method("LiftProcess", &HelicopterController::LiftProcess);
}

bool HelicopterController::isDesktopTestEnvironment() { return Host::platform() == "Desktop"; }

// Stores v as given, so callers bring it back into 0 to kMaxEngineForce themselves. At the full 20
// the main rotor gets 1600, the sub rotor 800 and the sound a pitch of 0.5. A part that is not set
// is skipped and the force is still stored.
void HelicopterController::EngineForce(float v) {
    if (HeliRotorController* main = MainRotorController.get()) main->RotarSpeed(v * 80.0f);
    if (HeliRotorController* sub = SubRotorController.get()) sub->RotarSpeed(v * 40.0f);
    if (AudioSource* sound = HelicopterSound.get()) sound->setPitch(std::clamp(v / 40.0f, 0.0f, 1.2f));
    _engineForce = v;
}

void HelicopterController::start() {
    if (!isDesktopTestEnvironment()) return;
    if (ll::ControlPanel* panel = ControlPanel.get()) {
        keySubscription_ = panel->KeyPressed.subscribe([this](const std::vector<PressedKeyCode>& keys) { OnKeyPressed(keys); });
        // Remembers the panel actually subscribed to, so onDestroy unsubscribes from that one even
        // if the ControlPanel field has been changed since.
        subscribedPanel_ = panel;
    }
}

void HelicopterController::onDestroy() {
    // The handler captures this, so it has to be removed before the component is gone. Without a
    // subscription the reference is empty and nothing happens.
    if (ll::ControlPanel* panel = subscribedPanel_.get()) panel->KeyPressed.unsubscribe(keySubscription_);
    subscribedPanel_ = nullptr;
}

// With no body the mass is 0, which turns the scaled forces into zero.
float HelicopterController::mass() const {
    const RigidBody* body = HelicopterModel.get();
    return body ? body->mass : 0.0f;
}

void HelicopterController::addLocalForce(const Vec3& f) {
    if (RigidBody* body = HelicopterModel.get()) body->addRelativeForce(f, ForceMode::Force);
}

void HelicopterController::addLocalTorque(const Vec3& t) {
    if (RigidBody* body = HelicopterModel.get()) body->addRelativeTorque(t, ForceMode::Force);
}

void HelicopterController::fixedUpdate() {
    WeightProcess();
    LiftProcess();
    MoveProcess();
    TiltProcess();
    // The floor is applied after lift and before the controls. Holding Down in the air can
    // therefore take 5 to 4.9, which the next step's lift uses before the force returns to 5.
    if (!IsOnGround && _engineForce <= kAirborneEngineForce) EngineForce(kAirborneEngineForce);
    UpdateControls();
    // On the phone the controls are read twice per step.
    if (Host::isAndroid()) UpdateControls();
    // Once airborne the player knows how to lift off; the hint stays away even if an intro shows
    // its layer again.
    if (!IsOnGround) hasFlown_ = true;
    if (hasFlown_ && flightHint && flightHint.activeSelf()) flightHint.setActive(false);
}

float HelicopterController::gravityAt(float height) const {
    // World gravity points down with a negative y, so the sign is flipped to give a positive pull.
    float g = gravity > 0.0f ? gravity : -Physics::gravity().y;
    // With thin air from 100, a ceiling at 200 and a pull of 10, height 150 gives 15 and height
    // 200 gives 20; above the ceiling the pull keeps growing. Requiring the ceiling to be higher
    // than the thin air also keeps the division away from zero, and the default zeros switch the
    // ramp off.
    if (ceilingHeight > thinAirHeight && height > thinAirHeight)
        g += (kMaxEngineForce - g) * (height - thinAirHeight) / (ceilingHeight - thinAirHeight);
    return g;
}

// The world pulls every body down by its own gravity; this adds what the helicopter's air differs
// by, and damps its climb and fall, so that letting go of Up or holding Down stops a climb at once.
void HelicopterController::WeightProcess() {
    RigidBody* body = HelicopterModel.get();
    if (!body || body->isKinematic) return;
    // A body that ignores world gravity gets the whole pull from here; otherwise only the
    // difference is added. With a world pull of 9.81 and a wanted pull of 12, the extra is 2.19.
    const float worldPull = body->useGravity ? -Physics::gravity().y : 0.0f;
    const float extra = gravityAt(body->object().position().y) - worldPull;
    // The drag term opposes the vertical speed: with verticalDrag 0.5, climbing at 4 m/s adds 2
    // downwards, and falling at 4 m/s adds 2 upwards.
    const float push = -extra - verticalDrag * body->velocity().y;
    if (push != 0.0f) body->addForce(Vec3(0.0f, push * mass(), 0.0f), ForceMode::Force);
}

void HelicopterController::LiftProcess() {
    const RigidBody* body = HelicopterModel.get();
    if (!body) return;
    const float height = body->object().position().y;
    const float r = EffectiveHeight != 0.0f ? std::clamp(height / EffectiveHeight, 0.0f, 1.0f) : 1.0f;
    const float f = lerp(0.0f, _engineForce, 2.0f - r);
    addLocalForce(Vec3(0.0f, f * mass(), 0.0f));
}

void HelicopterController::MoveProcess() {
    const float dt = Time::deltaTime();
    // Forward stick weakens the turn at full speed. With the default tuning and x at 1, the target
    // is 3 with y at 0 and 1.5 with y at 1. Pulling back leaves it at the plain x value.
    const float turn = TurnForce * lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::fabs(hMove.y)), std::max(0.0f, hMove.y));
    // hTurn closes a share of the gap each step: at a Δt of 0.02 and TurnForce 3 that is 6
    // percent, so the turn builds up and dies away gradually.
    hTurn = lerp(hTurn, turn, dt * TurnForce);
    addLocalTorque(Vec3(0.0f, hTurn * mass(), 0.0f));
    // Pulling the stick back gives no backward force; it only tilts the model.
    addLocalForce(Vec3(0.0f, 0.0f, std::max(0.0f, hMove.y * ForwardForce * mass())));
}

void HelicopterController::TiltProcess() {
    const float dt = Time::deltaTime();
    // Tilt eases towards its target: with x at 1 and a Δt of 0.02, the first step from level
    // reaches 0.6 of the 30 degrees. This runs before the body check, so the smoothing carries on
    // without a body.
    hTilt.x = lerp(hTilt.x, hMove.x * TurnTiltForce, dt);
    hTilt.y = lerp(hTilt.y, hMove.y * ForwardTiltForce, dt);
    RigidBody* body = HelicopterModel.get();
    if (!body) return;
    const SceneObject model = body->object();
    // Yaw is read back from the model because the torques turn it. Pitch and roll are replaced by
    // the smoothed values, so whatever tilt physics gave the body is discarded each step.
    const float yaw = eulerDegreesFromQuat(model.localRotation()).y;
    model.setLocalRotation(quatFromEulerDegrees(Vec3(hTilt.y, yaw, -hTilt.x)));
}

void HelicopterController::UpdateControls() {
    // At 6 or below the axes are not read and hMove keeps its last value. The airborne floor of 5
    // lies under this limit.
    if (_engineForce > kStickEngineForce) {
        hMove.x = Axes::get(Axes::kHorizontal);
        hMove.y = Axes::get(Axes::kVertical);
    }
    const HeliControlsMobile* buttons = HeliControlsMobile::instance.get();
    if (!buttons) return;
    // The buttons are tested independently, so opposite ones held together largely cancel out.
    if (buttons->isUpButton) Lift();
    if (buttons->isDownButton) Down();
    if (buttons->isLeftTiltButton) TurnLeft();
    if (buttons->isRightTiltButton) TurnRight();
}

void HelicopterController::Lift() {
    EngineForce(_engineForce + 0.1f);
    // The limit goes through the setter again so that the rotors and the sound also settle on the
    // capped value.
    if (_engineForce > kMaxEngineForce) EngineForce(kMaxEngineForce);
}

void HelicopterController::Down() {
    EngineForce(_engineForce - 0.1f);
    if (_engineForce < 0.0f) EngineForce(0.0f);
}

void HelicopterController::TurnLeft() {
    if (IsOnGround) return;
    // Forward or backward stick weakens the turn: by default the factor is 13 with y at 0 and 3
    // with y at 1 or -1. This torque comes on top of the one from MoveProcess.
    addLocalTorque(Vec3(0.0f, -10.0f * (turnForcePercent - std::fabs(hMove.y)) * mass(), 0.0f));
}

void HelicopterController::TurnRight() {
    if (IsOnGround) return;
    addLocalTorque(Vec3(0.0f, 10.0f * (turnForcePercent - std::fabs(hMove.y)) * mass(), 0.0f));
}

void HelicopterController::OnKeyPressed(const std::vector<PressedKeyCode>& keys) {
    const float dt = Time::deltaTime();
    // With no stick key the stick drifts back to the middle at Δt a step, stopping there.
    auto towardsMiddle = [dt](float v) { return v > 0.0f ? -std::min(dt, v) : v < 0.0f ? std::min(dt, -v) : 0.0f; };
    // These drifts are the defaults for the call; a direction key replaces them. On the ground
    // direction keys are ignored, so the stick still returns to the middle. Of two opposite keys,
    // the later in the list wins.
    float dx = towardsMiddle(hMove.x);
    float dy = towardsMiddle(hMove.y);
    for (PressedKeyCode k : keys) {
        switch (k) {
            case PressedKeyCode::SpeedUpPressed:
                EngineForce(_engineForce + 0.1f);
                if (_engineForce > kMaxEngineForce) EngineForce(kMaxEngineForce);
                break;
            case PressedKeyCode::SpeedDownPressed:
                // The step down is larger than the step up, so holding both keys slowly lowers the
                // force.
                EngineForce(_engineForce - 0.12f);
                if (_engineForce < 0.0f) EngineForce(0.0f);
                break;
            case PressedKeyCode::ForwardPressed:
                if (!IsOnGround) dy = dt;
                break;
            case PressedKeyCode::BackPressed:
                if (!IsOnGround) dy = -dt;
                break;
            case PressedKeyCode::LeftPressed:
                if (!IsOnGround) dx = -dt;
                break;
            case PressedKeyCode::RightPressed:
                if (!IsOnGround) dx = dt;
                break;
            case PressedKeyCode::TurnLeftPressed:
                // The keys lack the factor of 10 that the on-screen buttons have, so one call
                // turns a tenth as hard.
                if (!IsOnGround) addLocalTorque(Vec3(0.0f, -(turnForcePercent - std::fabs(hMove.y)) * mass(), 0.0f));
                break;
            case PressedKeyCode::TurnRightPressed:
                if (!IsOnGround) addLocalTorque(Vec3(0.0f, (turnForcePercent - std::fabs(hMove.y)) * mass(), 0.0f));
                break;
        }
    }
    hMove.x = std::clamp(hMove.x + dx, -1.0f, 1.0f);
    hMove.y = std::clamp(hMove.y + dy, -1.0f, 1.0f);
}

// Whatever is touched counts as ground, which blocks turning and suspends the airborne minimum
// engine force.
void HelicopterController::onCollisionEnter(const Contact&) { IsOnGround = true; }
void HelicopterController::onCollisionExit(const Contact&) { IsOnGround = false; }

} // namespace ll
