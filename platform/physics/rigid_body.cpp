/*
 * Turns calls on a body into changes to its Bullet counterpart, or into values held in the shared
 * BodyState until the physics world uses them. Calls that need the Bullet body go through
 * bulletBody(), which first brings it up to date, so even a plain getter can cause a rebuild.
 * Velocities and impulses are written at once, while forces, torques and move targets wait in the
 * state. With no enabled body, velocities are remembered, forces and moves are dropped, and poses
 * are read from the object.
 */
#include "platform/physics/rigid_body.h"

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace ll {

// Defined here, where BodyState is a complete type; the header only forward-declares it, and
// destroying the unique_ptr needs the full definition.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

// Plain fields are written directly, with no setter run; bulletBody() picks up such changes later.
// The velocities go through their accessors because they live in the Bullet body or in the pending
// state. isSleeping has no setter, so it is read-only.
void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .field("freezePositionX", &RigidBody::freezePositionX)
        .field("freezePositionY", &RigidBody::freezePositionY)
        .field("freezePositionZ", &RigidBody::freezePositionZ)
        .field("freezeRotationX", &RigidBody::freezeRotationX)
        .field("freezeRotationY", &RigidBody::freezeRotationY)
        .field("freezeRotationZ", &RigidBody::freezeRotationZ)
        .property<Vec3>("velocity", [](const RigidBody& r) { return r.velocity(); },
                        [](RigidBody& r, Vec3 v) { r.setVelocity(v); })
        .property<Vec3>("angularVelocity", [](const RigidBody& r) { return r.angularVelocity(); },
                        [](RigidBody& r, Vec3 v) { r.setAngularVelocity(v); })
        .property<bool>("isSleeping", [](const RigidBody& r) { return r.isSleeping(); })
        .method("wakeUp", &RigidBody::wakeUp);
}

void RigidBody::onEnable() {
    // The state may already exist, from an earlier enable or from a velocity set beforehand.
    // Replacing it would lose that velocity.
    if (!state_) {
        state_ = std::make_unique<BodyState>();
        state_->owner = this;
    }
    PhysicsWorld::instance().addBody(this);
}

void RigidBody::onDisable() { PhysicsWorld::instance().removeBody(this); }

btRigidBody* RigidBody::bulletBody() {
    if (!state_ || !state_->registered) return nullptr;
    PhysicsWorld& w = PhysicsWorld::instance();
    // Settings come first because they may queue a rebuild, which the flush then carries out. The
    // pointer is read last, since a rebuild may change it; fetch it again rather than keeping it
    // across calls.
    w.applySettings(*state_);
    w.flush();
    return state_->body.get();
}

namespace {
btRigidBody* ready(const RigidBody& rb) { return const_cast<RigidBody&>(rb).bulletBody(); }
} // namespace

Vec3 RigidBody::velocity() const {
    if (btRigidBody* b = ready(*this)) return toVec(b->getLinearVelocity());
    return state_ ? state_->pendingVelocity : Vec3(0.0f);
}

void RigidBody::setVelocity(const Vec3& v) {
    btRigidBody* b = ready(*this);
    if (!b) {
        if (!state_) {
            state_ = std::make_unique<BodyState>();
            state_->owner = this;
        }
        // Kept for when a body exists, and returned by velocity() until then. The flag is shared
        // with the angular velocity, so setting either one marks both as pending.
        state_->pendingVelocity = v;
        state_->hasPendingVelocity = true;
        return;
    }
    if (isKinematic) return;   // a kinematic body's velocity comes from its moves
    b->setLinearVelocity(toBt(v));
    b->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* b = ready(*this)) return toVec(b->getAngularVelocity());
    return state_ ? state_->pendingAngularVelocity : Vec3(0.0f);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    btRigidBody* b = ready(*this);
    if (!b) {
        if (!state_) {
            state_ = std::make_unique<BodyState>();
            state_->owner = this;
        }
        state_->pendingAngularVelocity = w;
        state_->hasPendingVelocity = true;
        return;
    }
    if (isKinematic) return;
    b->setAngularVelocity(toBt(w));
    b->activate(true);
}

void RigidBody::setIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    // Reading the body applies the new mode now instead of at the next step.
    if (state_ && state_->registered) bulletBody();
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    // Unlike a velocity, a force given while the body is not registered is lost.
    if (!state_ || !state_->registered) return;
    switch (mode) {
        case ForceMode::Force: state_->force += toBt(force); break;
        // Stored as a force, using the mass at the time of the call: 3 m/s² on 2 kg adds 6 N.
        case ForceMode::Acceleration: state_->force += toBt(force * mass); break;
        case ForceMode::Impulse: addImpulse(force, false); break;
        case ForceMode::VelocityChange: addImpulse(force, true); break;
    }
}

void RigidBody::addImpulse(const Vec3& impulse, bool velocityChange) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    // An impulse of 10 on a 2 kg body (inverse mass 0.5) changes the velocity by 5. The linear
    // factor is applied by hand because setLinearVelocity does not apply it; an axis with factor 0
    // gains nothing.
    const btVector3 dv = velocityChange ? toBt(impulse) : toBt(impulse) * b->getInvMass();
    b->setLinearVelocity(b->getLinearVelocity() + dv * b->getLinearFactor());
    b->activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!state_ || !state_->registered) return;
    if (mode == ForceMode::Force) {
        state_->torque += toBt(torque);
        return;
    }
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    // The inverse inertia is already in world axes, so the world torque needs no conversion.
    const btMatrix3x3& invInertia = b->getInvInertiaTensorWorld();
    switch (mode) {
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration.
            if (invInertia.determinant() != 0) state_->torque += invInertia.inverse() * toBt(torque);
            break;
        }
        case ForceMode::Impulse:
            b->setAngularVelocity(b->getAngularVelocity() + (invInertia * toBt(torque)) * b->getAngularFactor());
            b->activate(true);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + toBt(torque) * b->getAngularFactor());
            b->activate(true);
            break;
        // Handled by the early return above; listed so the switch covers each mode.
        case ForceMode::Force: break;
    }
}

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) { addForce(object().rotation() * force, mode); }
void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) { addTorque(object().rotation() * torque, mode); }

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    addForce(force, mode);
    // The arm runs from the centre of mass to the point: an arm of (1, 0, 0) with a force of (0,
    // 0, 10) gives a torque of (0, -10, 0).
    addTorque(glm::cross(point - worldCenterOfMass(), force), mode);
}

void RigidBody::teleport(const Vec3& position) { teleport(position, object().rotation()); }

void RigidBody::teleport(const Vec3& position, const Quat& rotation) {
    object().setPosition(position);
    object().setRotation(rotation);
    if (state_ && state_->registered) {
        // A move target left from earlier would otherwise still be waiting and pull the body away
        // from its new place. The object's pose is set first because teleportBody reads it.
        state_->hasMoveTarget = false;
        PhysicsWorld::instance().teleportBody(*state_);
    }
}

void RigidBody::movePosition(const Vec3& position) {
    if (!state_ || !state_->registered) return;
    // The first move since the last target fills the other half from the object's present pose. A
    // later moveRotation finds the flag set and keeps this position, so the two calls combine in
    // either order.
    if (!state_->hasMoveTarget) state_->moveRotation = object().rotation();
    state_->hasMoveTarget = true;
    state_->movePosition = position;
}

void RigidBody::moveRotation(const Quat& rotation) {
    if (!state_ || !state_->registered) return;
    if (!state_->hasMoveTarget) state_->movePosition = object().position();
    state_->hasMoveTarget = true;
    state_->moveRotation = glm::normalize(rotation);
}

Vec3 RigidBody::position() const {
    btRigidBody* b = ready(*this);
    if (!b || !state_->inWorld) return object().position();
    const btTransform& t = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
    // object's position. With no rotation, an origin at y = 2 and an offset of 0.5 give y = 1.5.
    return toVec(t.getOrigin()) - toQuat(t.getRotation()) * state_->comOffset;
}

Quat RigidBody::rotation() const {
    btRigidBody* b = ready(*this);
    if (!b || !state_->inWorld) return object().rotation();
    return toQuat(b->getWorldTransform().getRotation());
}

Vec3 RigidBody::worldCenterOfMass() const {
    btRigidBody* b = ready(*this);
    if (!b || !state_->inWorld) return object().transformPoint(centerOfMass);
    return toVec(b->getCenterOfMassPosition());
}

Vec3 RigidBody::velocityAtPoint(const Vec3& worldPoint) const {
    btRigidBody* b = ready(*this);
    if (!b) return Vec3(0.0f);
    // Bullet wants the point relative to the centre of mass, in world axes, and adds the spin
    // part: angular velocity (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return toVec(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = ready(*this);
    // A body outside the world counts as awake.
    return b && state_->inWorld && !b->isActive();
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

// Only what has been accumulated shows here; impulses and velocity changes went straight into the
// body's velocity.
Vec3 RigidBody::pendingForce() const { return state_ ? toVec(state_->force) : Vec3(0.0f); }
Vec3 RigidBody::pendingTorque() const { return state_ ? toVec(state_->torque) : Vec3(0.0f); }

} // namespace ll
