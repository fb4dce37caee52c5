#pragma once
// VehicleController: drives a road vehicle (the rescue trucks, the ambulance). It sits on the
// chassis object, next to its RigidBody and colliders, and turns the driver's input into the
// commands of the ray wheels (raycast_vehicle.h) under the body, every physics step:
//
//  - Engine: `maxMotorTorque` (N m at the driven wheels, shared among them) while the engine
//    turns below 85 % of its rev limit, fading to nothing at `maxRpm`: the rev limit is what sets
//    the top speed. The engine turns `gearRatio` times as fast as the driven wheels, never
//    slower than `idleRpm`. Backwards it gives `reverseTorqueFactor` of its torque, up to
//    `maxReverseSpeed`.
//  - Gas while rolling backwards brakes first; brake while rolling forwards brakes, and once the
//    vehicle stands it reverses. With neither pedal and nearly stopped, the wheels hold the
//    vehicle (a parked truck stays put on a slope).
//  - Steering follows the input at `steerSpeed` (full travel per second) and turns the steering
//    wheels up to `maxSteerAngle` at rest, narrowing to `highSpeedSteerAngle` at
//    `steerNarrowSpeed` and above.
//  - The handbrake locks the wheels marked for it (they slide, gripping less sideways).
//  - Air drag of `airDrag` × speed² slows it at speed.
//  - The engine sound's pitch follows the engine from `idlePitch` to `maxPitch` at the limit.
//
// The power mode of the game adds `torqueOffset` and `rpmOffset` (setPowerOffsets) to the
// torque and the rev limit: more pull, and a higher top speed.
//
// A kinematic body (a cutscene holds the vehicle) gets no wheel forces; an inactive vehicle is out
// of the physics world altogether.
#include <memory>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/vehicle/driving_controls.h"

class btDiscreteDynamicsWorld;

namespace ll {

class AudioSource;
class RaycastVehicle;
class RigidBody;
class VehicleWheel;

class VehicleController : public Component {
    LL_COMPONENT(VehicleController)
public:
    VehicleController();
    ~VehicleController() override;

    // Body and engine.
    float mass = 6000.0f;               // kg, given to the RigidBody
    float maxMotorTorque = 9000.0f;     // N m at the driven wheels
    float maxRpm = 6000.0f;             // rev limit
    float idleRpm = 800.0f;
    float gearRatio = 12.0f;            // engine turns per turn of the driven wheels
    float reverseTorqueFactor = 0.5f;
    float maxReverseSpeed = 7.0f;       // m/s
    float brakeTorque = 6000.0f;        // N m per wheel at full brake
    float handbrakeTorque = 12000.0f;   // N m per held wheel
    float airDrag = 4.0f;               // N per (m/s)^2
    // Steering.
    float maxSteerAngle = 35.0f;        // degrees, at rest
    float highSpeedSteerAngle = 10.0f;  // degrees, at steerNarrowSpeed and above
    float steerNarrowSpeed = 25.0f;     // m/s
    float steerSpeed = 2.5f;            // input travel per second
    // Suspension, per wheel.
    float suspensionRestLength = 0.35f;
    float suspensionTravel = 0.3f;
    float suspensionStiffness = 150000.0f;
    float suspensionCompressionDamping = 15000.0f;
    float suspensionReboundDamping = 20000.0f;
    float maxSuspensionForce = 250000.0f;
    // Tyres.
    float tyreGrip = 1.2f;
    float rollInfluence = 0.3f;
    float rollingResistance = 0.015f;
    float handbrakeGrip = 0.45f;
    float airAngularDamping = 2.0f;
    // Wheels (empty: every VehicleWheel under the chassis) and sound.
    std::vector<Ref<VehicleWheel>> wheels;
    Ref<AudioSource> engineSound;
    float idlePitch = 0.6f;
    float maxPitch = 1.8f;
    // Reads the driving controls; otherwise it takes what code gives setInput.
    bool playerControlled = true;

    // Power mode (code): added to maxMotorTorque and maxRpm.
    float torqueOffset = 0.0f;
    float rpmOffset = 0.0f;

    // What the vehicle does (every physics step).
    float speed = 0.0f;          // m/s along its heading (negative backwards)
    float engineRpm = 0.0f;
    float steerAngle = 0.0f;     // degrees of the steering wheels, positive right
    float throttle = 0.0f;       // applied: 1 full forward drive, -1 full reverse
    float braking = 0.0f;        // applied brake, 0..1
    bool handbrakeOn = false;
    int wheelsOnGround = 0;

    static void reflect(TypeBuilder<VehicleController>& t);

    void awake() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

    void setPowerOffsets(float torque, float rpm);
    // Input for a vehicle that is not player controlled.
    void setInput(const DrivingInput& input) { codeInput_ = input; }
    // The torque the engine gives at `rpm` against the current limit (for tests and the HUD).
    float engineTorqueAt(float rpm) const;
    float rpmLimit() const { return maxRpm + rpmOffset; }
    // The steering angle in degrees that full lock gives at `speedMs`.
    float steerLimitAt(float speedMs) const;
    // The ray wheels, once the vehicle is in the physics world (null before).
    RaycastVehicle* raycastVehicle() const { return vehicle_.get(); }

private:
    bool attach();
    void detach();
    void collectWheels();
    void applySettings();
    void drive(const DrivingInput& in, float dt);

    RigidBody* body_ = nullptr;
    std::unique_ptr<RaycastVehicle> vehicle_;
    btDiscreteDynamicsWorld* world_ = nullptr;
    uint32_t generation_ = 0;
    std::vector<Ref<VehicleWheel>> wheelList_;
    DrivingInput codeInput_;
    float steerInput_ = 0.0f;
};

} // namespace ll
