#pragma once
// RaycastVehicle: the wheels of a road vehicle, each a ray cast down from the chassis, acting on
// the chassis's Bullet rigid body. The Bullet world runs it as an action at the end of every step
// (after the bodies have moved), so its pushes shape the next step.
//
// Per step and wheel: the ray from the top of the spring finds the road; the spring and damper
// push the chassis up along the road's normal; the tyre then grips sideways, drives, brakes and
// rolls within a friction circle of grip × load. Known troubles of ray wheels are dealt with:
//  - the chassis (and anything attached to it) is never hit by its own wheel rays;
//  - a ray that misses is cast again slightly shorter, since a ray that ends exactly on a seam
//    of the ground can slip through it and the car would drop for a step;
//  - while no wheel touches, roll and pitch spin are damped (yaw is left alone), so the vehicle
//    lands on its wheels after a jump instead of tumbling;
//  - the rolling, braking and parking friction that would stop the vehicle is shared among the
//    wheels on the ground (each takes its part of the stopping impulse), so four wheels do not
//    each stop the whole car and push it back and forth: a parked car stands still;
//  - every stopping push also takes away what gravity is about to add in the next step, so a
//    braked truck does not creep down a slope.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/core/math.h"

namespace ll {

// One wheel as built: where it sits and what it does.
struct WheelSetup {
    Vec3 center{0.0f};     // the wheel's centre with the spring at rest, in the chassis object's frame
    float radius = 0.5f;
    bool steers = false;
    bool driven = false;
    bool handbrake = false;   // held by the handbrake
};

struct SuspensionSettings {
    float restLength = 0.35f;            // spring length at rest: the top of the spring is this far above the wheel's centre
    float travel = 0.3f;                 // how far the spring can be pressed in before it hits the bump stop
    float stiffness = 150000.0f;         // N per metre, per wheel
    float compressionDamping = 15000.0f; // N per m/s while the spring is pressed in
    float reboundDamping = 20000.0f;     // N per m/s while it extends
    float maxForce = 250000.0f;          // N per wheel
};

struct TyreSettings {
    float grip = 1.2f;               // friction coefficient of the tyre on the road
    float rollInfluence = 0.3f;      // 0: sideways grip acts at the height of the centre of mass (no roll from it), 1: at the road
    float rollingResistance = 0.015f;// as a fraction of the wheel's load
    float handbrakeGrip = 0.45f;     // sideways grip of a wheel held by the handbrake, as a fraction of its grip
    float airAngularDamping = 2.0f;  // per second: roll and pitch spin lost while no wheel touches
};

// What the driver asks of one wheel for the next steps (set between steps).
struct WheelCommand {
    float steerAngle = 0.0f;   // radians, positive turns right
    float driveForce = 0.0f;   // N at the road along the wheel's heading (negative: backwards)
    float brakeForce = 0.0f;   // N at most, against the wheel's rolling
    bool locked = false;       // the handbrake holds it: it slides instead of rolling
};

// What one wheel found in the last step.
struct WheelState {
    bool contact = false;
    Vec3 contactPoint{0.0f};
    Vec3 contactNormal{0.0f, 1.0f, 0.0f};
    float springLength = 0.0f;   // the spring's length now (restLength when hanging free)
    float load = 0.0f;           // N the spring pushes with
    float forwardSpeed = 0.0f;   // m/s of the wheel over the road along its heading
    float sideSpeed = 0.0f;      // m/s sideways
    float slip = 0.0f;           // share of its grip the tyre uses: 1 is sliding
    float spin = 0.0f;           // radians per second about its axle
    float rotation = 0.0f;       // radians, the spin angle, within [0, 2 pi)
};

class RaycastVehicle : public btActionInterface {
public:
    // `ownerId` is the chassis's owner index in the physics world (its Bullet user index 2):
    // every collision object with it belongs to the chassis and is skipped by the rays.
    // `comOffset` is the chassis body's origin (its centre of mass) in the object's frame.
    RaycastVehicle(btRigidBody* chassis, int ownerId, const Vec3& comOffset);

    std::vector<WheelSetup> wheels;
    std::vector<WheelCommand> commands;   // one per wheel
    SuspensionSettings suspension;
    TyreSettings tyres;

    // Sizes `commands` and the states to the wheels (after changing `wheels`).
    void resize();
    const std::vector<WheelState>& states() const { return states_; }
    int wheelsOnGround() const { return onGround_; }
    // Chassis object frame in the world, from the body's pose.
    btTransform objectFrame() const;
    btRigidBody* chassis() const { return chassis_; }
    void setComOffset(const Vec3& offset) { comOffset_ = offset; }
    // Rays of the last step that needed the shorter retry to find the road (for tests).
    int retriedRays() const { return retried_; }

    void updateAction(btCollisionWorld* world, btScalar dt) override;
    void debugDraw(btIDebugDraw*) override {}

private:
    bool castWheel(btCollisionWorld* world, const btTransform& frame, size_t i);
    btRigidBody* chassis_;
    int ownerId_;
    Vec3 comOffset_;
    std::vector<WheelState> states_;
    std::vector<btRigidBody*> ground_;   // the dynamic body under each wheel, if any
    int onGround_ = 0;
    int retried_ = 0;
};

} // namespace ll
