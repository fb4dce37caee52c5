/*
 * Drives a road vehicle on ray wheels. In each physics step fixedUpdate() first has attach() make
 * sure a RaycastVehicle is hooked into the current Bullet world as an action, then drive() turns
 * speed, pedals and steering into one command per wheel. In each frame update() carries the
 * results the other way, from the wheel states to the visible wheels and the engine sound.
 * wheelList_ and the vehicle's wheels, commands and states share one index, so their order must
 * stay the same from one attach() to the next.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/host/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/time.h"
#include "platform/vehicle/raycast_vehicle.h"
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadPerSecToRpm = 9.549296585513721f;   // 60 / (2 pi)
// Below this speed (m/s) the vehicle counts as standing: brake turns into reverse, and with no
// pedal the wheels hold it.
constexpr float kStandingSpeed = 0.5f;

// Walks the tree depth first, an object before its children, so wheels nested under axle or
// suspension objects are found too.
void collectUnder(SceneObject o, std::vector<Ref<VehicleWheel>>& out) {
    for (int i = 0; i < o.childCount(); ++i) {
        const SceneObject c = o.child(i);
        if (VehicleWheel* w = c.getComponent<VehicleWheel>()) out.emplace_back(w);
        collectUnder(c, out);
    }
}

} // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { detach(); }

void VehicleController::reflect(TypeBuilder<VehicleController>& t) {
    t.field("mass", &VehicleController::mass)
        .field("maxMotorTorque", &VehicleController::maxMotorTorque)
        .field("maxRpm", &VehicleController::maxRpm)
        .field("idleRpm", &VehicleController::idleRpm)
        .field("gearRatio", &VehicleController::gearRatio)
        .field("reverseTorqueFactor", &VehicleController::reverseTorqueFactor)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .field("airDrag", &VehicleController::airDrag)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("steerNarrowSpeed", &VehicleController::steerNarrowSpeed)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .field("suspensionTravel", &VehicleController::suspensionTravel)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("suspensionCompressionDamping", &VehicleController::suspensionCompressionDamping)
        .field("suspensionReboundDamping", &VehicleController::suspensionReboundDamping)
        .field("maxSuspensionForce", &VehicleController::maxSuspensionForce)
        .field("tyreGrip", &VehicleController::tyreGrip)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("handbrakeGrip", &VehicleController::handbrakeGrip)
        .field("airAngularDamping", &VehicleController::airAngularDamping)
        .field("wheels", &VehicleController::wheels)
        .field("engineSound", &VehicleController::engineSound)
        .field("idlePitch", &VehicleController::idlePitch)
        .field("maxPitch", &VehicleController::maxPitch)
        .field("playerControlled", &VehicleController::playerControlled)
        .state("torqueOffset", &VehicleController::torqueOffset)
        .state("rpmOffset", &VehicleController::rpmOffset)
        .state("speed", &VehicleController::speed)
        .state("engineRpm", &VehicleController::engineRpm)
        .state("steerAngle", &VehicleController::steerAngle)
        .state("throttle", &VehicleController::throttle)
        .state("braking", &VehicleController::braking)
        .state("handbrakeOn", &VehicleController::handbrakeOn)
        .state("wheelsOnGround", &VehicleController::wheelsOnGround)
        .property<float>("kph", [](const VehicleController& v) { return v.speed * 3.6f; });
}

// Without a RigidBody body_ stays null, and attach() then refuses every step. A mass that is zero,
// negative or not finite leaves the body's own mass alone.
void VehicleController::awake() {
    body_ = getComponent<RigidBody>();
    if (!body_) {
        Log::error(object().path() + ": VehicleController needs a RigidBody on the same object; the vehicle cannot drive");
        return;
    }
    if (std::isfinite(mass) && mass > 0.0f) body_->mass = mass;
    engineRpm = idleRpm;
}

// Only the Bullet side is dropped; body_ and the wheels' rest poses stay, so the next
// fixedUpdate() can attach again.
void VehicleController::onDisable() { detach(); }

// The offsets replace the previous ones rather than adding up, so (0, 0) ends the effect. A value
// that is not finite counts as 0, which keeps NaN out of the torque and the rev limit.
void VehicleController::setPowerOffsets(float torque, float rpm) {
    torqueOffset = std::isfinite(torque) ? torque : 0.0f;
    rpmOffset = std::isfinite(rpm) ? rpm : 0.0f;
}

// Full torque up to the knee at 85 % of the limit, then a straight line down to zero. With a limit
// of 6000 and 9000 N m the knee is 5100, and 5550 rpm gives 9000 * 450 / 900 = 4500. The early
// return for a limit of zero or less also keeps the last division away from zero.
float VehicleController::engineTorqueAt(float rpm) const {
    const float limit = rpmLimit();
    const float torque = std::max(0.0f, maxMotorTorque + torqueOffset);
    if (limit <= 0.0f || rpm >= limit) return 0.0f;
    const float knee = 0.85f * limit;
    if (rpm <= knee) return torque;
    return torque * (limit - rpm) / (limit - knee);
}

// Blends linearly between the two angles: with 35 and 10 degrees and a narrowing speed of 25 m/s,
// 12.5 m/s gives 22.5. The sign of the speed does not matter, and a narrowing speed of zero or
// less gives the high-speed angle throughout.
float VehicleController::steerLimitAt(float speedMs) const {
    const float t = steerNarrowSpeed > 0.0f ? std::clamp(std::fabs(speedMs) / steerNarrowSpeed, 0.0f, 1.0f) : 1.0f;
    return maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
}

// Empty references in the list are skipped; if none is left, the wheels are searched for under the
// chassis.
void VehicleController::collectWheels() {
    wheelList_.clear();
    for (const Ref<VehicleWheel>& w : wheels)
        if (w) wheelList_.push_back(w);
    if (wheelList_.empty()) collectUnder(object(), wheelList_);
}

// Runs on every successful attach(), so values changed while driving take effect in the next step.
// Needs vehicle_ and body_ to be set. Negative values are raised to 0, and shares are held within
// 0..1.
void VehicleController::applySettings() {
    SuspensionSettings& s = vehicle_->suspension;
    s.restLength = std::max(0.0f, suspensionRestLength);
    s.travel = std::max(0.0f, suspensionTravel);
    s.stiffness = std::max(0.0f, suspensionStiffness);
    s.compressionDamping = std::max(0.0f, suspensionCompressionDamping);
    s.reboundDamping = std::max(0.0f, suspensionReboundDamping);
    s.maxForce = std::max(0.0f, maxSuspensionForce);
    TyreSettings& t = vehicle_->tyres;
    t.grip = std::max(0.0f, tyreGrip);
    t.rollInfluence = std::clamp(rollInfluence, 0.0f, 1.0f);
    t.rollingResistance = std::max(0.0f, rollingResistance);
    t.handbrakeGrip = std::clamp(handbrakeGrip, 0.0f, 1.0f);
    t.airAngularDamping = std::max(0.0f, airAngularDamping);
    if (const BodyState* st = body_->physicsState()) vehicle_->setComOffset(st->comOffset);
}

// Returns true only with a vehicle_ that belongs to the current chassis and world. The tests go
// from cheap to costly: nothing changed, then the body brought up to date but still the same, then
// a full rebuild.
bool VehicleController::attach() {
    if (!body_) return false;
    // Picks up a mass edited after awake().
    if (std::isfinite(mass) && mass > 0.0f && body_->mass != mass) body_->mass = mass;
    // The usual step: the same body in the same world, nothing waiting to be rebuilt.
    if (const BodyState* st = body_->physicsState(); vehicle_ && st && st->registered && st->inWorld && !st->dirty &&
                                                      st->body.get() == vehicle_->chassis() &&
                                                      PhysicsWorld::instance().generation() == generation_) {
        applySettings();
        return true;
    }
    btRigidBody* chassis = body_->bulletBody();   // brings the world up to date
    if (!chassis || !body_->physicsState() || !body_->physicsState()->inWorld) {
        detach();
        return false;
    }
    // Bringing the body up to date may have left the same chassis in the same world; the vehicle
    // is then kept, along with its wheel states.
    if (vehicle_ && vehicle_->chassis() == chassis && PhysicsWorld::instance().generation() == generation_) {
        applySettings();
        return true;
    }
    detach();
    collectWheels();
    if (wheelList_.empty()) {
        Log::error(object().path() + ": VehicleController found no VehicleWheel under the chassis; the vehicle cannot drive");
        // With body_ cleared, later steps stop at the first test, so the error is not logged again
        // every step.
        body_ = nullptr;
        return false;
    }
    vehicle_ = std::make_unique<RaycastVehicle>(chassis, chassis->getUserIndex2(), body_->physicsState()->comOffset);
    const SceneObject me = object();
    const Quat inverse = glm::inverse(me.rotation());
    for (const Ref<VehicleWheel>& ref : wheelList_) {
        VehicleWheel* w = ref.get();
        // Taken once per wheel and kept through rebuilds: by then update() has moved the wheel
        // with its spring, and that position must not become the new rest pose.
        if (!w->hasRestPose()) w->takeRestPose(me.inverseTransformPoint(w->object().position()), inverse * w->object().rotation());
        WheelSetup setup;
        setup.center = w->restCenter();
        // drive() divides by this radius, so zero or less is replaced.
        setup.radius = w->radius > 0.0f ? w->radius : 0.5f;
        setup.steers = w->steer;
        setup.driven = w->drive;
        setup.handbrake = w->handbrake;
        vehicle_->wheels.push_back(setup);
    }
    applySettings();
    vehicle_->resize();
    world_ = Physics::bulletWorld();
    world_->addAction(vehicle_.get());
    // Remembers which world holds the action; attach() and detach() compare it to notice that the
    // world has been replaced.
    generation_ = PhysicsWorld::instance().generation();
    return true;
}

void VehicleController::detach() {
    if (!vehicle_) return;
    // A world made since (another scene) no longer holds the action: the old one is gone with it.
    if (world_ && PhysicsWorld::instance().generation() == generation_) world_->removeAction(vehicle_.get());
    // Freed only after the removal above, since Bullet keeps a bare pointer to the action.
    vehicle_.reset();
    world_ = nullptr;
}

void VehicleController::fixedUpdate() {
    if (!attach()) return;
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    drive(playerControlled ? DrivingControls::read() : codeInput_, dt);
}

// Expects attach() to have succeeded in this step. Works out the engine first, then pedals and
// steering, and writes the wheel commands last because they need all three.
void VehicleController::drive(const DrivingInput& in, float dt) {
    RaycastVehicle& v = *vehicle_;
    const btRigidBody& chassis = *v.chassis();
    const Vec3 velocity = toVec(chassis.getLinearVelocity());
    // The chassis's local Z axis in world space is its heading, so sideways and vertical motion do
    // not count towards speed.
    speed = glm::dot(velocity, toVec(chassis.getWorldTransform().getBasis().getColumn(2)));
    wheelsOnGround = v.wheelsOnGround();

    // Engine speed from the driven wheels.
    float spin = 0.0f;
    int driven = 0;
    for (size_t i = 0; i < v.wheels.size(); ++i)
        if (v.wheels[i].driven) {
            // Absolute values, so that reversing also raises the revs and wheels turning opposite
            // ways do not cancel out.
            spin += std::fabs(v.states()[i].spin);
            ++driven;
        }
    // A mean of 10 rad/s is 95.5 rpm, or about 1146 at the engine with a gear ratio of 12. With no
    // driven wheel, the road speed stands in as if the wheels had a radius of 1 m.
    const float wheelRpm = driven > 0 ? spin / static_cast<float>(driven) * kRadPerSecToRpm : std::fabs(speed) * kRadPerSecToRpm;
    const float targetRpm = std::max(idleRpm, wheelRpm * gearRatio);
    // Closes a share of the gap each step, 20 % at 0.02 s; the cap of 1 prevents overshoot on
    // steps longer than 0.1 s.
    engineRpm += (targetRpm - engineRpm) * std::min(1.0f, 10.0f * dt);

    // Pedals: gas while rolling back brakes; brake while rolling forward brakes, standing reverses.
    const float gas = std::clamp(in.throttle, 0.0f, 1.0f);
    const float pedal = std::clamp(in.brake, 0.0f, 1.0f);
    float driveAmount = 0.0f;
    float brakeAmount = 0.0f;
    // With both pedals pressed, gas decides the direction: standing, the vehicle pulls forward and
    // does not reverse; rolling forward, it drives and brakes at once.
    if (gas > 0.0f) {
        if (speed < -kStandingSpeed) brakeAmount = gas;
        else driveAmount = gas;
    }
    if (pedal > 0.0f) {
        if (speed > kStandingSpeed) brakeAmount = std::max(brakeAmount, pedal);
        else if (gas == 0.0f) driveAmount = -pedal;
    }
    // Past the reverse limit the drive is only cut, and no brake is applied for it.
    if (driveAmount < 0.0f && speed < -maxReverseSpeed) driveAmount = 0.0f;
    const float torque = engineTorqueAt(engineRpm) * (driveAmount < 0.0f ? reverseTorqueFactor : 1.0f);
    const bool holding = driveAmount == 0.0f && brakeAmount == 0.0f && std::fabs(speed) < kStandingSpeed;
    throttle = driveAmount;
    braking = holding ? 1.0f : brakeAmount;
    handbrakeOn = in.handbrake;

    // Steering: follows the input at steerSpeed, and narrows with speed.
    const float wanted = std::clamp(in.steer, -1.0f, 1.0f);
    const float step = std::max(0.0f, steerSpeed) * dt;
    // Moves at most one step towards the input: at 2.5 per second and 0.02 s that is 0.05, so
    // centre to full lock takes 20 steps. A negative steerSpeed counts as 0, which keeps the
    // clamp's bounds in order.
    steerInput_ += std::clamp(wanted - steerInput_, -step, step);
    steerAngle = steerInput_ * steerLimitAt(speed);

    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const WheelSetup& w = v.wheels[i];
        WheelCommand& c = v.commands[i];
        c.steerAngle = w.steers ? steerAngle * kDegToRad : 0.0f;
        // Torque is shared among the driven wheels, then divided by the radius to give a force:
        // 9000 N m over two wheels of 0.5 m is 9000 N each. Brake torque below is per wheel and
        // not shared.
        c.driveForce = w.driven && driven > 0 ? driveAmount * torque / static_cast<float>(driven) / w.radius : 0.0f;
        c.brakeForce = (holding ? 1.0f : brakeAmount) * std::max(0.0f, brakeTorque) / w.radius;
        c.locked = in.handbrake && w.handbrake;
        // The stronger of the two brakes applies; they are not added.
        if (c.locked) c.brakeForce = std::max(c.brakeForce, std::max(0.0f, handbrakeTorque) / w.radius);
    }

    const float s = glm::length(velocity);
    // Velocity times its own length gives a force that grows with the square of the speed: 20 m/s
    // with a drag of 4 gives 1600 N against the motion.
    if (s > 0.0f && airDrag > 0.0f) body_->addForce(-velocity * (s * airDrag));
    // Bullet puts slow bodies to sleep, and a sleeping chassis would not answer the controls.
    // Holding does not count here, so a parked vehicle may sleep.
    if (driveAmount != 0.0f || brakeAmount != 0.0f || wanted != 0.0f || in.handbrake) v.chassis()->activate();
}

// Shows the latest physics step. Without a vehicle the wheels and the sound's pitch stay as they
// were.
void VehicleController::update() {
    if (!vehicle_) return;
    const RaycastVehicle& v = *vehicle_;
    const SceneObject me = object();
    const Quat chassis = me.rotation();
    const float rest = v.suspension.restLength;
    for (size_t i = 0; i < wheelList_.size() && i < v.states().size(); ++i) {
        VehicleWheel* w = wheelList_[i].get();
        // A wheel that has gone is skipped but keeps its slot, so the other indices still match.
        if (!w) continue;
        const WheelState& s = v.states()[i];
        w->grounded = s.contact;
        w->compression = std::max(0.0f, rest - s.springLength);
        w->spin = s.spin;
        w->slip = s.slip;
        const float steer = v.wheels[i].steers ? v.commands[i].steerAngle : 0.0f;
        // A spring of rest length 0.35 now at 0.25 lifts the wheel 0.10 above its rest centre. One
        // longer than rest lowers it, while compression stays 0.
        const Vec3 centre = w->restCenter() + Vec3(0.0f, rest - s.springLength, 0.0f);
        // Read from the right: roll about the wheel's X axis, then the rest orientation, then
        // steering about the chassis's Y axis. Another order would tilt the steering or rolling
        // axis.
        const Quat turn = glm::angleAxis(steer, Vec3(0, 1, 0)) * w->restRotation() * glm::angleAxis(s.rotation, Vec3(1, 0, 0));
        const SceneObject wheel = w->object();
        if (wheel.parent() == me) {
            // The usual rig: the chassis frame is the wheel's parent frame.
            wheel.setLocalPosition(centre);
            wheel.setLocalRotation(turn);
        } else {
            // Under some other parent the pose, which is in the chassis frame, has to go through
            // world space.
            wheel.setPosition(me.transformPoint(centre));
            wheel.setRotation(chassis * turn);
        }
    }
    if (AudioSource* sound = engineSound.get()) {
        // From 800 to 6000 rpm, 3400 is halfway, so pitches of 0.6 and 1.8 give 1.2. If the limit
        // is not above idle, the idle pitch is used.
        const float span = rpmLimit() - idleRpm;
        const float t = span > 0.0f ? std::clamp((engineRpm - idleRpm) / span, 0.0f, 1.0f) : 0.0f;
        sound->setPitch(idlePitch + (maxPitch - idlePitch) * t);
    }
}

} // namespace ll
