#pragma once
// RigidBody: makes its object move under physics. Its shape is made of the colliders on its own
// object and on descendants that have no nearer RigidBody.
//
// The designer fields may also be written by code at run time (as `set` in a scenario does); a
// change takes effect at the next physics step or the next call below, whichever comes first.
// Moving the object (SceneObject::setPosition / setRotation) moves the body too, keeping its
// velocity; after each step the body's pose is written back to the object's world pose.
//
// Forces and torques added with the Force and Acceleration modes act continuously over the next
// physics step and are then cleared; Impulse and VelocityChange act at once.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class btRigidBody;

namespace ll {

struct BodyState;

enum class ForceMode {
    Force,           // newtons (newton metres), over the next step
    Acceleration,    // metres per second squared, over the next step, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

class RigidBody : public Component {
    LL_COMPONENT(RigidBody)
public:
    RigidBody();
    ~RigidBody() override;

    // The designer fields, kept together in this order (mass to freezeRotationZ, no gaps): the
    // physics step compares them with the applied ones as one block.
    float mass = 1.0f;          // kilograms
    float drag = 0.0f;          // linear damping: each step speed is divided by (1 + step × drag)
    float angularDrag = 0.05f;  // the same for spin
    Vec3 centerOfMass{0.0f};    // in the object's frame
    bool useGravity = true;
    // Physics no longer moves a kinematic body; code does. Switching it on stops the body where it
    // is; switching it off again starts it from rest.
    bool isKinematic = false;
    // Constraints, about world axes.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    static void reflect(TypeBuilder<RigidBody>& t);

    void onEnable() override;
    void onDisable() override;

    // Velocity of the centre of mass, world frame, metres per second.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // World frame, radians per second.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    void setIsKinematic(bool kinematic);

    // World frame.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // The body's own frame (turned into world by the body's rotation at the time of the call).
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A world force at a world point: a force through the centre of mass plus its torque.
    void addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);

    // Puts the object and the body at a world pose now (velocity kept).
    void teleport(const Vec3& position);
    void teleport(const Vec3& position, const Quat& rotation);
    // Moves the body to a world pose during the next step. A kinematic body travels there with the
    // velocity that takes (and pushes what it meets); a dynamic one is put there.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    // The body's pose (its object's world pose once written back).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;
    Vec3 velocityAtPoint(const Vec3& worldPoint) const;

    bool isSleeping() const;
    void wakeUp();
    // Forces and torques waiting for the next step (world frame).
    Vec3 pendingForce() const;
    Vec3 pendingTorque() const;

    // The Bullet body, built if it is not yet; null while the component is not enabled on an active
    // object. It lives as long as the component and is out of the world while disabled.
    btRigidBody* bulletBody();
    BodyState* physicsState() const { return state_.get(); }

private:
    void addImpulse(const Vec3& impulse, bool velocityChange);
    std::unique_ptr<BodyState> state_;
};

} // namespace ll
