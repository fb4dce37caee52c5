#include "platform/vehicle/raycast_vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace ll {
namespace {

constexpr btScalar kTwoPi = btScalar(6.283185307179586);
// The second try of a missed ray is this much of the first one's length.
constexpr btScalar kRetryLength = btScalar(0.97);
// How much stiffer than the spring the bump stop is.
constexpr btScalar kBumpStiffness = btScalar(4.0);

// The nearest solid that is not part of the chassis.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, int owner) : ClosestRayResultCallback(from, to), owner_(owner) {
        m_collisionFilterGroup = filter::kQuery;
        m_collisionFilterMask = -1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        return owner_ < 0 || co->getUserIndex2() != owner_;
    }
    int owner_;
};

btVector3 velocityAt(const btRigidBody* body, const btVector3& point) {
    if (!body) return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

void push(btRigidBody* body, const btVector3& impulse, const btVector3& point) {
    if (body && !body->isStaticOrKinematicObject()) body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
}

// The impulse along `dir` at `point` that stops the relative motion there, for the chassis alone
// (ground bodies are much heavier or static in play).
btScalar stoppingImpulse(const btRigidBody* body, const btVector3& point, const btVector3& dir, btScalar speed) {
    const btScalar denom = body->computeImpulseDenominator(point, dir);
    return denom > SIMD_EPSILON ? -speed / denom : btScalar(0);
}

} // namespace

RaycastVehicle::RaycastVehicle(btRigidBody* chassis, int ownerId, const Vec3& comOffset)
    : chassis_(chassis), ownerId_(ownerId), comOffset_(comOffset) {}

void RaycastVehicle::resize() {
    commands.resize(wheels.size());
    states_.resize(wheels.size());
    ground_.assign(wheels.size(), nullptr);
    for (size_t i = 0; i < wheels.size(); ++i)
        if (!states_[i].contact) states_[i].springLength = suspension.restLength;
}

btTransform RaycastVehicle::objectFrame() const {
    const btTransform& body = chassis_->getWorldTransform();
    return btTransform(body.getBasis(), body.getOrigin() - body.getBasis() * toBt(comOffset_));
}

bool RaycastVehicle::castWheel(btCollisionWorld* world, const btTransform& frame, size_t i) {
    const WheelSetup& w = wheels[i];
    WheelState& s = states_[i];
    const btVector3 down = -frame.getBasis().getColumn(1);
    const btVector3 top = frame * toBt(w.center + Vec3(0.0f, suspension.restLength, 0.0f));
    const btScalar length = suspension.restLength + w.radius;
    WheelRay ray(top, top + down * length, ownerId_);
    world->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    btScalar reach = length;
    if (!ray.hasHit()) {
        WheelRay again(top, top + down * (length * kRetryLength), ownerId_);
        world->rayTest(again.m_rayFromWorld, again.m_rayToWorld, again);
        if (!again.hasHit()) return false;
        ray = again;
        reach = length * kRetryLength;
        ++retried_;
    }
    s.contactPoint = toVec(ray.m_hitPointWorld);
    btVector3 n = ray.m_hitNormalWorld;
    s.contactNormal = toVec(n.length2() > 0 ? n.normalized() : -down);
    s.springLength = ray.m_closestHitFraction * reach - w.radius;
    const btRigidBody* hitBody = btRigidBody::upcast(ray.m_collisionObject);
    ground_[i] = (hitBody && !hitBody->isStaticOrKinematicObject()) ? const_cast<btRigidBody*>(hitBody) : nullptr;
    return true;
}

void RaycastVehicle::updateAction(btCollisionWorld* world, btScalar dt) {
    if (states_.size() != wheels.size() || commands.size() != wheels.size()) resize();
    retried_ = 0;
    // Out of the world, kinematic (held by a cutscene) or asleep: the wheels have nothing to do.
    if (!chassis_->getBroadphaseHandle() || chassis_->isStaticOrKinematicObject() || !chassis_->isActive() || dt <= 0) {
        if (chassis_->isStaticOrKinematicObject()) {
            onGround_ = 0;
            for (WheelState& s : states_) s.contact = false;
        }
        return;
    }
    const btTransform frame = objectFrame();
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3 right = basis.getColumn(0);
    const btVector3 up = basis.getColumn(1);
    const btVector3 forward = basis.getColumn(2);
    const btVector3 com = chassis_->getCenterOfMassPosition();

    // 1. Rays and springs.
    onGround_ = 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelState& s = states_[i];
        s.contact = castWheel(world, frame, i);
        if (!s.contact) {
            s.springLength = suspension.restLength;
            s.load = 0;
            ground_[i] = nullptr;
            continue;
        }
        ++onGround_;
        const btVector3 n = toBt(s.contactNormal);
        const btVector3 p = toBt(s.contactPoint);
        const btScalar minLength = std::max(btScalar(0), btScalar(suspension.restLength - suspension.travel));
        btScalar force = suspension.stiffness * (suspension.restLength - std::max(s.springLength, minLength));
        if (s.springLength < minLength) force += kBumpStiffness * suspension.stiffness * (minLength - s.springLength);
        // How fast the spring is extending (negative: being pressed in), along the suspension.
        const btScalar alongNormal = n.dot(up);
        const btVector3 rel = velocityAt(chassis_, p) - velocityAt(ground_[i], p);
        const btScalar extending = alongNormal > btScalar(0.1) ? rel.dot(n) / alongNormal : rel.dot(n) * 10;
        force -= (extending < 0 ? suspension.compressionDamping : suspension.reboundDamping) * extending;
        force = std::clamp(force, btScalar(0), btScalar(suspension.maxForce));
        s.load = static_cast<float>(force);
        const btVector3 impulse = n * (force * dt);
        push(chassis_, impulse, p);
        push(ground_[i], -impulse, p);
    }

    // 2. Tyres. Every wheel works from the velocities after the springs, and the stopping impulses
    // (sideways grip, brakes, rolling) are shared among the wheels on the ground.
    struct Tyre {
        btVector3 fwd, side, sidePoint;
        btScalar longImpulse = 0, sideImpulse = 0;
    };
    std::vector<Tyre> work(wheels.size());
    const btScalar share = onGround_ > 0 ? btScalar(1) / btScalar(onGround_) : btScalar(0);
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelState& s = states_[i];
        const WheelCommand& c = commands[i];
        const btScalar angle = wheels[i].steers ? c.steerAngle : 0.0f;
        const btVector3 heading = forward * std::cos(angle) + right * std::sin(angle);
        if (!s.contact) {
            // A free wheel keeps spinning a while; a driven one spins up with the engine.
            s.spin *= btScalar(0.98);
            if (wheels[i].driven && c.driveForce != 0) s.spin += c.driveForce / std::max(1.0f, s.load + 2000.0f) * dt * 10;
            if (c.locked) s.spin = 0;
            s.slip = 0;
            s.forwardSpeed = s.sideSpeed = 0;
            continue;
        }
        Tyre& t = work[i];
        const btVector3 n = toBt(s.contactNormal);
        const btVector3 p = toBt(s.contactPoint);
        btVector3 fwd = heading - n * heading.dot(n);
        if (fwd.length2() < SIMD_EPSILON) fwd = forward;
        fwd.normalize();
        t.fwd = fwd;
        t.side = n.cross(fwd);
        // The sideways grip acts higher up, towards the centre of mass, so it rolls the body less.
        t.sidePoint = p + up * ((com - p).dot(up) * (btScalar(1) - btScalar(tyres.rollInfluence)));
        const btVector3 rel = velocityAt(chassis_, p) - velocityAt(ground_[i], p);
        const btScalar vFwd = rel.dot(fwd);
        const btScalar vSide = (velocityAt(chassis_, t.sidePoint) - velocityAt(ground_[i], t.sidePoint)).dot(t.side);
        s.forwardSpeed = static_cast<float>(vFwd);
        s.sideSpeed = static_cast<float>(vSide);

        t.sideImpulse = stoppingImpulse(chassis_, t.sidePoint, t.side, vSide) * share;
        const btScalar stop = stoppingImpulse(chassis_, p, fwd, vFwd) * share;
        const btScalar rolling = btScalar(tyres.rollingResistance) * s.load * dt;
        const btScalar brake = std::max(btScalar(c.brakeForce) * dt, rolling);
        t.longImpulse = std::clamp(stop, -brake, brake) + (c.locked ? 0 : btScalar(c.driveForce) * dt);

        // Friction circle: the tyre gives at most grip × load; a held wheel grips less sideways.
        const btScalar limit = btScalar(tyres.grip) * s.load * dt;
        const btScalar sideLimit = c.locked ? limit * btScalar(tyres.handbrakeGrip) : limit;
        const btScalar sideUse = sideLimit > 0 ? t.sideImpulse / sideLimit : 0;
        const btScalar longUse = limit > 0 ? t.longImpulse / limit : 0;
        const btScalar use = std::sqrt(sideUse * sideUse + longUse * longUse);
        s.slip = 0;
        if (use > 1) {
            t.sideImpulse /= use;
            t.longImpulse /= use;
            s.slip = static_cast<float>(std::min(btScalar(1), use - 1));
        }
        // The wheel rolls with the road unless the handbrake holds it.
        s.spin = c.locked ? 0.0f : static_cast<float>(vFwd / wheels[i].radius);
    }
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (!states_[i].contact) continue;
        const Tyre& t = work[i];
        const btVector3 p = toBt(states_[i].contactPoint);
        const btVector3 side = t.side * t.sideImpulse;
        const btVector3 along = t.fwd * t.longImpulse;
        push(chassis_, side, t.sidePoint);
        push(chassis_, along, p);
        push(ground_[i], -side, t.sidePoint);
        push(ground_[i], -along, p);
    }

    // 3. In the air: no roll or pitch spin builds up.
    if (onGround_ == 0 && tyres.airAngularDamping > 0) {
        const btVector3 w = chassis_->getAngularVelocity();
        const btScalar keep = std::max(btScalar(0), btScalar(1) - btScalar(tyres.airAngularDamping) * dt);
        const btVector3 rollPitch = forward * w.dot(forward) + right * w.dot(right);
        chassis_->setAngularVelocity(w - rollPitch * (btScalar(1) - keep));
    }

    for (WheelState& s : states_) {
        s.rotation = static_cast<float>(std::fmod(s.rotation + s.spin * dt, kTwoPi));
        if (s.rotation < 0) s.rotation += static_cast<float>(kTwoPi);
    }
}

} // namespace ll
