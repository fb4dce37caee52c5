#include "platform/vehicle/raycast_vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/vehicle/wheel_ray.h"

namespace ll {
namespace {

constexpr btScalar kTwoPi = btScalar(6.283185307179586);
// The second try of a missed ray is this much of the first one's length.
constexpr btScalar kRetryLength = btScalar(0.97);
// How much stiffer than the spring the bump stop is.
constexpr btScalar kBumpStiffness = btScalar(4.0);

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
    WheelRayHit ray = castWheelRay(world, top, top + down * length, ownerId_);
    btScalar reach = length;
    if (!ray.hit) {
        ray = castWheelRay(world, top, top + down * (length * kRetryLength), ownerId_);
        if (!ray.hit) return false;
        reach = length * kRetryLength;
        ++retried_;
    }
    s.contactPoint = toVec(ray.point);
    s.contactNormal = toVec(ray.normal);
    s.springLength = ray.fraction * reach - w.radius;
    const btRigidBody* hitBody = btRigidBody::upcast(ray.object);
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

    // 2. Tyres. The pushes below act on the velocities the next step starts from, and that step
    // adds gravity before it moves anything: every stopping push therefore also takes away the
    // slide that gravity is about to add, or a braked truck would creep down a slope.
    const btVector3 gravityStep = chassis_->getGravity() * dt;
    const btScalar mass = chassis_->getInvMass() > 0 ? btScalar(1) / chassis_->getInvMass() : btScalar(0);
    const btScalar share = onGround_ > 0 ? btScalar(1) / btScalar(onGround_) : btScalar(0);
    struct Tyre {
        btVector3 fwd, side, sidePoint;
        btScalar longImpulse = 0, sideImpulse = 0, limit = 0, sideLimit = 0;
    };
    std::vector<Tyre> work(wheels.size());
    const btVector3 bodyVelocity = chassis_->getLinearVelocity();   // before any wheel pushes
    // 2a. Along each wheel: drive, and the stopping of brakes and rolling resistance. The push
    // that would stop the whole vehicle is shared among the wheels on the ground, each within its
    // own brake: four wheels that each stopped the whole car would throw it back and forth.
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
        const btVector3 groundVelocity = velocityAt(ground_[i], p);
        const btScalar vFwd = (velocityAt(chassis_, p) - groundVelocity).dot(fwd);
        s.forwardSpeed = static_cast<float>(vFwd);
        // What would stop the vehicle as a whole (its centre of mass) along this wheel; pitching
        // on the springs is theirs to settle, not the brakes'.
        const btScalar vBody = (bodyVelocity - groundVelocity).dot(fwd);
        const btScalar stop = -mass * (vBody + gravityStep.dot(fwd)) * share;
        const btScalar rolling = btScalar(tyres.rollingResistance) * s.load * dt;
        const btScalar brake = std::max(btScalar(c.brakeForce) * dt, rolling);
        t.longImpulse = std::clamp(stop, -brake, brake) + (c.locked ? 0 : btScalar(c.driveForce) * dt);
        // Friction circle: the tyre gives at most grip × load; what drive and brakes use of it is
        // not there for the sideways grip. A held wheel grips less sideways.
        t.limit = btScalar(tyres.grip) * s.load * dt;
        if (std::fabs(t.longImpulse) > t.limit) t.longImpulse = std::copysign(t.limit, t.longImpulse);
        t.sideLimit = std::sqrt(std::max(btScalar(0), t.limit * t.limit - t.longImpulse * t.longImpulse));
        if (c.locked) t.sideLimit *= btScalar(tyres.handbrakeGrip);
        push(chassis_, fwd * t.longImpulse, p);
        push(ground_[i], -fwd * t.longImpulse, p);
    }
    // 2b. Sideways: the wheels take turns, a few rounds, each stopping what slide is left at it
    // within its grip (the rounds let the wheels agree on one motion of the whole body).
    constexpr int kSideRounds = 3;
    for (int round = 0; round < kSideRounds; ++round)
        for (size_t i = 0; i < wheels.size(); ++i) {
            if (!states_[i].contact) continue;
            Tyre& t = work[i];
            const btVector3 rel = velocityAt(chassis_, t.sidePoint) - velocityAt(ground_[i], t.sidePoint);
            const btScalar vSide = rel.dot(t.side) + gravityStep.dot(t.side);
            if (round == 0) states_[i].sideSpeed = static_cast<float>(rel.dot(t.side));
            const btScalar before = t.sideImpulse;
            t.sideImpulse = std::clamp(before + stoppingImpulse(chassis_, t.sidePoint, t.side, vSide), -t.sideLimit, t.sideLimit);
            const btVector3 impulse = t.side * (t.sideImpulse - before);
            push(chassis_, impulse, t.sidePoint);
            push(ground_[i], -impulse, t.sidePoint);
        }
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelState& s = states_[i];
        if (!s.contact) continue;
        const Tyre& t = work[i];
        const btScalar used = std::sqrt(t.longImpulse * t.longImpulse + t.sideImpulse * t.sideImpulse);
        s.slip = t.limit > 0 ? static_cast<float>(std::min(btScalar(1), used / t.limit)) : 0.0f;
        // The wheel rolls with the road unless the handbrake holds it.
        s.spin = commands[i].locked ? 0.0f : static_cast<float>(s.forwardSpeed / wheels[i].radius);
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
