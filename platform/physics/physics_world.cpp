/*
 * Keeps a Bullet world in line with the registered RigidBody and Collider components. Adding or
 * removing a component mostly queues work; flush() then does it, colliders first, because
 * resolving a collider decides which body it shapes and queues that body for a rebuild. A step
 * applies changed settings, flushes, carries object poses and forces into Bullet, simulates,
 * writes dynamic poses back and passes contacts on. The synced pose kept with each body and
 * collider tells moves made by game code from poses written here. Queries flush first, so they
 * meet current shapes, though at the poses last synced.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace ll {
namespace {

// Pairs pass when their kinds meet (group and mask both ways) and they do not belong to the same
// rigid body (a body's own triggers and colliders never touch each other).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // User index 2 holds the id of the rigid body an object belongs to, and -1 on statics. A
        // body with id 7 and its own trigger both carry 7, so that pair is dropped; two objects
        // with -1 are not taken for one body.
        const int owner = a->getUserIndex2();
        return owner < 0 || owner != b->getUserIndex2();
    }
};

// Scale of an object in the world (products of the local scales; exact for the usual case of
// scales along the object's own axes).
Vec3 lossyScale(SceneObject o) {
    Vec3 s(1.0f);
    for (ObjectData* d = o.data(); d; d = d->parent ? d->parent.data() : nullptr) s *= d->localScale;
    return s;
}

bool isUnder(SceneObject o, SceneObject root) {
    for (ObjectData* d = o.data(); d; d = d->parent ? d->parent.data() : nullptr)
        if (d->self == root) return true;
    return false;
}

// The collider's shape frame in the world: the object's pose moved by the (scaled) centre.
btTransform colliderFrame(const Collider& c) {
    const SceneObject o = c.object();
    const Quat q = o.rotation();
    // The centre is scaled, then rotated: centre (1,0,0) at scale 2 on an object turned 90 degrees
    // about Z lies at (0,2,0) from the object. The transform itself carries no scale; the shape
    // gets that through buildShape.
    return toBt(o.position() + q * (lossyScale(o) * c.center), q);
}

// Designer numbers as applied: equal values, or both NaN (a NaN was reported and replaced once).
inline bool sameNumber(float a, float b) { return a == b || (a != a && b != b); }

// The body's designer fields read as `s` (by value).
bool settingsUnchanged(const RigidBody& rb, const BodySettings& s) {
    return rb.useGravity == s.useGravity && rb.isKinematic == s.isKinematic && rb.freezePositionX == s.freeze[0] &&
           rb.freezePositionY == s.freeze[1] && rb.freezePositionZ == s.freeze[2] && rb.freezeRotationX == s.freeze[3] &&
           rb.freezeRotationY == s.freeze[4] && rb.freezeRotationZ == s.freeze[5] && sameNumber(rb.mass, s.mass) &&
           sameNumber(rb.drag, s.drag) && sameNumber(rb.angularDrag, s.angularDrag) &&
           sameNumber(rb.centerOfMass.x, s.centerOfMass.x) && sameNumber(rb.centerOfMass.y, s.centerOfMass.y) &&
           sameNumber(rb.centerOfMass.z, s.centerOfMass.z);
}

// The designer fields as one block of bytes (see rigid_body.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(RigidBody, freezeRotationZ) + 1 - offsetof(RigidBody, mass) == kBodySettingsBytes,
              "RigidBody's designer fields must stay together, mass first and freezeRotationZ last");
#pragma GCC diagnostic pop
// Six floats and eight bools fill the 32 bytes exactly, so there is no padding whose stray
// contents could make equal settings compare as different.
inline const unsigned char* settingsBytes(const RigidBody& rb) { return reinterpret_cast<const unsigned char*>(&rb.mass); }

// Runs for every body every step: one compare of the fields' bytes with those last applied.
inline bool settingsUntouched(const BodyState& s) {
    return std::memcmp(settingsBytes(*s.owner), s.appliedBytes, kBodySettingsBytes) == 0;
}

inline void noteApplied(BodyState& s) { std::memcpy(s.appliedBytes, settingsBytes(*s.owner), kBodySettingsBytes); }

inline bool sameVec(const Vec3& a, const Vec3& b) {
    return sameNumber(a.x, b.x) && sameNumber(a.y, b.y) && sameNumber(a.z, b.z);
}

BodySettings settingsOf(const RigidBody& rb) {
    BodySettings s;
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.centerOfMass = rb.centerOfMass;
    s.useGravity = rb.useGravity;
    s.isKinematic = rb.isKinematic;
    s.freeze[0] = rb.freezePositionX;
    s.freeze[1] = rb.freezePositionY;
    s.freeze[2] = rb.freezePositionZ;
    s.freeze[3] = rb.freezeRotationX;
    s.freeze[4] = rb.freezeRotationY;
    s.freeze[5] = rb.freezeRotationZ;
    return s;
}

// The contact tracker reads which collider a body stands for from its Bullet user index 3: the id
// of the one collider that shapes it, 0 when none does, -1 for a compound (each contact point names
// its child). A collider's own object carries the collider's id.
void noteSoleCollider(BodyState& s) {
    if (!s.body) return;
    int id = 0;
    if (s.compound) id = -1;
    else if (s.children.size() == 1) id = static_cast<int>(s.children[0]->id);
    s.body->setUserIndex3(id);
}

// An object without a parent (an empty handle needs no lookup).
inline bool isRoot(const ObjectData* d) { return d->parent == SceneObject() || !d->parent; }

// World pose of an object; the common case of a root object is read directly.
inline void worldPose(const ObjectData* d, Vec3& p, Quat& q) {
    if (isRoot(d)) {
        p = d->localPosition;
        q = d->localRotation;
        return;
    }
    p = d->self.position();
    q = d->self.rotation();
}

// Sets an object's world pose and returns it as the object now reads it.
inline void setWorldPose(ObjectData* d, const Vec3& p, const Quat& q, Vec3& readP, Quat& readQ) {
    // A root's world pose is its local pose, so it is written directly and poseVersion raised by
    // hand. Under a parent, the pose is read back, as the conversion to local and back can round.
    // Keeping what the object reads, rather than what was asked for, stops the next preStep from
    // taking this write for a move by game code.
    if (isRoot(d)) {
        d->localPosition = readP = p;
        d->localRotation = readQ = glm::normalize(q);
        ++d->poseVersion;
        return;
    }
    d->self.setPosition(p);
    d->self.setRotation(q);
    worldPose(d, readP, readQ);
}

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Designer values Bullet cannot use are reported and replaced.
BodySettings sanitized(const RigidBody& rb, const BodySettings& in) {
    BodySettings s = in;
    const std::string where = rb.object() ? rb.object().path() : std::string("?");
    // NaN and infinity fail the first test. Zero is refused as well, because Bullet takes a mass
    // of 0 to mean a static body.
    if (!(std::isfinite(s.mass) && s.mass > 0.0f)) {
        Log::error(where + ": RigidBody.mass must be a number above 0, got " + std::to_string(s.mass) + "; using 1");
        s.mass = 1.0f;
    }
    if (!(std::isfinite(s.drag) && s.drag >= 0.0f)) {
        Log::error(where + ": RigidBody.drag must be a number of at least 0, got " + std::to_string(s.drag) + "; using 0");
        s.drag = 0.0f;
    }
    if (!(std::isfinite(s.angularDrag) && s.angularDrag >= 0.0f)) {
        Log::error(where + ": RigidBody.angularDrag must be a number of at least 0, got " + std::to_string(s.angularDrag) + "; using 0");
        s.angularDrag = 0.0f;
    }
    if (!finite3(s.centerOfMass)) {
        Log::error(where + ": RigidBody.centerOfMass must be three numbers; using 0,0,0");
        s.centerOfMass = Vec3(0.0f);
    }
    return s;
}

btVector3 localInertia(const btRigidBody& r, float mass, bool hasSolids) {
    // A solid ball's inertia is 2/5 × m × r², which for r = 0.5 is 0.1 × m. Bullet turns an
    // inertia of zero into an inverse of zero, so without this value torques could not turn a body
    // that has no solid collider.
    if (!hasSolids) return btVector3(1, 1, 1) * btScalar(0.1f * mass);   // a half-metre ball
    btVector3 inertia(0, 0, 0);
    r.getCollisionShape()->calculateLocalInertia(mass, inertia);
    return inertia;
}

// Puts the body's mass, damping, gravity and constraints as `want` says. `hasSolids`: the body has
// a shape (its inertia comes from it).
btScalar keptPerStep(float drag) { return btScalar(1.0 / (1.0 + static_cast<double>(PhysicsWorld::kStep) * drag)); }

// Touches neither pose nor shape, so it serves a rebuild as well as a change to a body that stays
// in the world. The shape must be set before the call, since the inertia is computed from it.
// Strong drag stays stable: with a 0.02 s step, drag 10000 keeps 1/201 of the speed and cannot
// reverse it.
void applyBodySettings(BodyState& s, const BodySettings& want, bool hasSolids, const Vec3& gravity) {
    btRigidBody& r = *s.body;
    s.linearKeep = keptPerStep(want.drag);
    s.angularKeep = keptPerStep(want.angularDrag);
    if (want.isKinematic) {
        // Setting mass 0 makes Bullet flag the body as static, so the flags are corrected after
        // it. In the other order the body would end up both static and kinematic.
        r.setMassProps(0, btVector3(0, 0, 0));
        r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setMassProps(want.mass, localInertia(r, want.mass, hasSolids));
        // Bullet's plain setActivationState will not leave DISABLE_DEACTIVATION, so the state is
        // forced. Otherwise a body that was once kinematic could never fall asleep.
        if (r.getActivationState() == DISABLE_DEACTIVATION) r.forceActivationState(ACTIVE_TAG);
    }
    r.updateInertiaTensor();
    r.setDamping(0, 0);
    if (want.useGravity && !want.isKinematic) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(toBt(gravity));
    } else {
        // Bullet hands the world's gravity to a dynamic body when it is added, unless this flag is
        // set. The zero vector alone would therefore be overwritten by the next addRigidBody.
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
    auto factor = [&](int i) { return want.freeze[i] ? btScalar(0) : btScalar(1); };
    r.setLinearFactor(btVector3(factor(0), factor(1), factor(2)));
    r.setAngularFactor(btVector3(factor(3), factor(4), factor(5)));
    r.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
}

// Wakes the dynamic bodies whose broadphase box meets the tested box. The test is by boxes alone,
// so a body that is merely close by may wake too.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(co))
            if (!rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    int ignoreOwner = -1;
    int childIndex = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ignoreOwner < 0 || co->getUserIndex2() != ignoreOwner;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet only offers hits nearer than the best so far; the last one offered wins.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Puts a body somewhere with no travel in between (Bullet would give a kinematic body the velocity
// of the jump otherwise).
void placeBody(btRigidBody& r, const btTransform& t) {
    // For a kinematic body the first call leaves the interpolation transform at the old pose, and
    // Bullet derives such a body's velocity from the gap between the two; the second call closes
    // it. The stored linear and angular velocities are not changed, so a moved dynamic body keeps
    // its speed.
    r.setCenterOfMassTransform(t);
    r.setInterpolationWorldTransform(t);
}

template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

} // namespace

PhysicsWorld& PhysicsWorld::instance() {
    // Never destroyed: components may outlive it at process exit.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() : pairFilter_(std::make_unique<PairFilter>()) {}

// --- the Bullet world ------------------------------------------------------------------------------

void PhysicsWorld::createWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(toBt(gravity_));
    // Static objects keep their bounds until we move them (syncStatic updates them).
    world_->setForceUpdateAllAabbs(false);
    // Set before any object enters. With Bullet's group and mask test alone, a body would pair up
    // with its own triggers.
    world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
}

void PhysicsWorld::destroyWorld() {
    if (!world_) return;
    auto& objects = world_->getCollisionObjectArray();
    // Going from the end, a removal cannot shift an object that is still to be visited. The
    // component states own the objects, so these outlive this world and can enter the next one.
    for (int i = objects.size() - 1; i >= 0; --i) {
        btCollisionObject* o = objects[i];
        if (btRigidBody* rb = btRigidBody::upcast(o)) world_->removeRigidBody(rb);
        else world_->removeCollisionObject(o);
    }
    for (BodyState* b : bodies_) b->inWorld = false;
    for (ColliderState* c : colliders_) c->inWorld = false;
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

// Builds the world on first use and again when the scene id differs. The raised generation tells
// holders of the old world pointer that it is gone. Objects are only queued here; flush() puts
// them in.
void PhysicsWorld::ensureWorld() {
    const int scene = World::instance().currentSceneId();
    if (world_ && scene == scene_) return;
    destroyWorld();
    createWorld();
    scene_ = scene;
    ++generation_;
    // Everything still enabled (objects that survive loads) enters the new world.
    for (BodyState* b : bodies_) markBodyDirty(*b);
    for (ColliderState* c : colliders_) markColliderDirty(*c);
}

btDiscreteDynamicsWorld* PhysicsWorld::world() {
    // The flush can replace the world, so the pointer is read after it.
    flush();
    return world_.get();
}

// Forces and moves still waiting for a step are dropped, so that the first step of the new world
// does not act on orders given in the old one. The registered objects are queued again by
// ensureWorld.
void PhysicsWorld::reset() {
    destroyWorld();
    contacts_.clear();
    for (BodyState* b : bodies_) {
        b->force.setZero();
        b->torque.setZero();
        b->hasMoveTarget = false;
    }
    scene_ = -1;
    ensureWorld();
}

int PhysicsWorld::worldObjectCount() { return world()->getNumCollisionObjects(); }

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    if (world_) world_->setGravity(toBt(g));
    for (BodyState* b : bodies_) {
        // Bullet's own setGravity passes over sleeping bodies, so each affected body is given the
        // value here and woken; otherwise one at rest would stay put when gravity turns sideways.
        // Bodies not built yet take gravity_ in rebuildBody.
        if (!b->built || b->applied.isKinematic || !b->applied.useGravity) continue;
        b->body->setGravity(toBt(g));
        b->body->activate(true);
    }
}

// --- registration ----------------------------------------------------------------------------------

void PhysicsWorld::addBody(RigidBody* rb) {
    ensureWorld();
    BodyState& s = *rb->physicsState();
    if (s.registered) return;
    s.registered = true;
    s.objectData = rb->object().data();
    if (s.id == 0) s.id = nextBodyId_++;
    bodies_.push_back(&s);
    markBodyDirty(s);
    // Colliders below it that belonged elsewhere (statics, an outer body) may now be its own.
    const SceneObject root = rb->object();
    // This also queues colliders that belong to another body nested below this one. They come to
    // no harm: resolveCollider looks for the nearest body and finds the nested one again.
    for (ColliderState* c : colliders_)
        if (c->body != rb && isUnder(c->owner->object(), root)) markColliderDirty(*c);
}

void PhysicsWorld::removeBody(RigidBody* rb) {
    BodyState* s = rb->physicsState();
    if (!s || !s->registered) return;
    s->registered = false;
    s->objectData = nullptr;
    eraseValue(bodies_, s);
    if (s->dirty) {
        eraseValue(dirtyBodies_, s);
        s->dirty = false;
    }
    if (s->inWorld) removeBodyFromWorld(*s);
    if (s->body) {
        // The shape is swapped before the compound is freed below, as the Bullet body lives on for
        // a later enable and would point at freed memory.
        s->body->setCollisionShape(s->emptyShape.get());
        s->body->setLinearVelocity(btVector3(0, 0, 0));
        s->body->setAngularVelocity(btVector3(0, 0, 0));
        s->body->clearForces();
    }
    s->compound.reset();
    s->children.clear();
    noteSoleCollider(*s);
    s->triggers = 0;
    // Its colliders go to whoever owns them now (an outer body, or nobody: static).
    std::vector<Collider*> attached;
    attached.swap(s->colliders);
    // Done by hand instead of through detachCollider, which would queue this body for a rebuild
    // just as it leaves. The list was swapped into a local first, so the state already holds no
    // colliders.
    for (Collider* c : attached) {
        ColliderState& cs = *c->physicsState();
        if (cs.inWorld) removeColliderObject(cs);
        cs.body = nullptr;
        markColliderDirty(cs);
    }
    if (!attached.empty()) contacts_.attachmentsChanged();
    s->force.setZero();
    s->torque.setZero();
    s->hasMoveTarget = false;
    s->synced = false;
}

void PhysicsWorld::markBodyDirty(BodyState& s) {
    // Out of the world until rebuilt (at the next step or query), so no stale shape is ever used.
    if (s.inWorld) removeBodyFromWorld(s);
    if (s.body) s.body->setCollisionShape(s.emptyShape.get());
    s.compound.reset();
    s.children.clear();   // refilled by the rebuild; a detached child may be gone already
    noteSoleCollider(s);
    if (!s.dirty) {
        s.dirty = true;
        dirtyBodies_.push_back(&s);
    }
}

void PhysicsWorld::addCollider(Collider* c) {
    ensureWorld();
    ColliderState& s = *c->physicsState();
    if (s.registered) return;
    s.registered = true;
    s.objectData = c->object().data();
    if (s.id == 0) s.id = nextColliderId_++;
    colliders_.push_back(&s);
    markColliderDirty(s);
}

void PhysicsWorld::removeCollider(Collider* c) {
    ColliderState* s = c->physicsState();
    if (!s || !s->registered) return;
    s->registered = false;
    eraseValue(colliders_, s);
    if (s->dirty) {
        eraseValue(dirtyColliders_, s);
        s->dirty = false;
    }
    detachCollider(*s);
    contacts_.colliderRemoved(*s);
    s->objectData = nullptr;
}

// Unlike a queued body, a queued collider that has its own object stays in the world. It is taken
// out in resolveCollider, just before its shape is replaced.
void PhysicsWorld::markColliderDirty(ColliderState& s) {
    if (s.dirty) return;
    s.dirty = true;
    dirtyColliders_.push_back(&s);
}

// Handles a static, an attached collider and one that is neither, so callers need not know which
// they have. The world removal comes first because removeColliderObject reads s.body to tell a
// static from a body's trigger. The body is queued because its shape may be, or contain, this
// collider's shape.
void PhysicsWorld::detachCollider(ColliderState& s) {
    if (s.inWorld) removeColliderObject(s);
    if (s.body) {
        BodyState* b = s.body->physicsState();
        eraseValue(b->colliders, s.owner);
        markBodyDirty(*b);
        s.body = nullptr;
        contacts_.attachmentsChanged();
    }
    eraseValue(statics_, &s);
}

// --- building --------------------------------------------------------------------------------------

void PhysicsWorld::flush() {
    ensureWorld();
    // Each queue is swapped into a local, so the calls below can add to the member while the loop
    // runs. When a collider passes from body A to body B, resolving it queues both, and both are
    // rebuilt in the same pass. The outer loop repeats until nothing new has been queued.
    while (!dirtyColliders_.empty() || !dirtyBodies_.empty()) {
        std::vector<ColliderState*> colliders;
        colliders.swap(dirtyColliders_);
        for (ColliderState* c : colliders) {
            c->dirty = false;
            if (c->registered) resolveCollider(*c);
        }
        std::vector<BodyState*> bodies;
        bodies.swap(dirtyBodies_);
        for (BodyState* b : bodies) {
            b->dirty = false;
            if (b->registered) rebuildBody(*b);
        }
    }
}

void PhysicsWorld::resolveCollider(ColliderState& s) {
    // The nearest enabled RigidBody on the collider's object or an ancestor.
    RigidBody* owner = nullptr;
    for (ObjectData* d = s.owner->object().data(); d && !owner; d = d->parent ? d->parent.data() : nullptr) {
        for (Component* comp : d->components) {
            auto* rb = dynamic_cast<RigidBody*>(comp);
            if (rb && rb->physicsState() && rb->physicsState()->registered) {
                owner = rb;
                break;
            }
        }
    }
    // Runs even when the owner stays the same: the shape is about to be freed, so the body using
    // it has to leave the world and let go of it first.
    detachCollider(s);
    buildColliderShape(s, owner != nullptr);
    if (s.failed) return;
    s.trigger = s.owner->isTrigger;
    if (owner) {
        // Placed (and a trigger added to the world) when the body is built, later in this flush.
        BodyState& b = *owner->physicsState();
        s.body = owner;
        contacts_.attachmentsChanged();
        // Keeps the list sorted by id: with 3 and 9 present, 5 goes between them. Compound
        // children follow this order, so it does not depend on the order in which colliders were
        // queued.
        auto pos = std::lower_bound(b.colliders.begin(), b.colliders.end(), s.id,
                                    [](Collider* c, uint32_t id) { return c->physicsState()->id < id; });
        b.colliders.insert(pos, s.owner);
        markBodyDirty(b);
        return;
    }
    s.object->setUserIndex2(-1);
    s.object->setWorldTransform(colliderFrame(*s.owner));
    const SceneObject o = s.owner->object();
    s.syncedPosition = o.position();
    s.syncedRotation = o.rotation();
    statics_.push_back(&s);
    addColliderObject(s);
}

void PhysicsWorld::buildColliderShape(ColliderState& s, bool onBody) {
    const SceneObject o = s.owner->object();
    std::string error;
    // Freed at the end, the shape before the mesh it reads.
    std::unique_ptr<btTriangleMesh> oldMesh = std::move(s.mesh);
    std::unique_ptr<btCollisionShape> oldShape = std::move(s.shape);
    s.failed = !s.owner->buildShape(s, lossyScale(o), onBody, error) || !s.shape;
    if (s.failed) {
        Log::error(o.path() + ": " + s.owner->typeName() + ": " + (error.empty() ? std::string("no shape") : error) +
                   "; the collider is left out of the physics world");
        s.shape.reset();
        s.mesh.reset();
        return;
    }
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserPointer(&s);
        s.object->setUserIndex(kPhysicsColliderObject);
    }
    s.object->setUserIndex3(static_cast<int>(s.id));
    s.object->setCollisionShape(s.shape.get());
    // Without contact response Bullet still finds the touching pairs but pushes nothing apart.
    // Both cases are written because the object is reused and isTrigger may have changed since the
    // last build.
    int flags = s.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (s.owner->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    // The old shape may still sit in a body's compound: that body was taken out of the world and
    // will be rebuilt in this flush before anything reads it, so it can go now.
}

void PhysicsWorld::addColliderObject(ColliderState& s) {
    if (s.inWorld || !s.object || !world_) return;
    int group, mask;
    // Statics and triggers come here; the solids of a body take part through the body's own shape
    // and are not added by themselves.
    if (s.trigger) {
        group = s.body ? filter::kBodyTrigger : filter::kStaticTrigger;
        mask = s.body ? filter::kBodyTriggerMask : filter::kStaticTriggerMask;
    } else {
        group = filter::kStaticSolid;
        mask = filter::kStaticSolidMask;
    }
    world_->addCollisionObject(s.object.get(), group, mask);
    // Static objects rest; body triggers follow their body's activity (updateBodyTriggers).
    s.object->forceActivationState(ISLAND_SLEEPING);
    world_->updateSingleAabb(s.object.get());
    s.inWorld = true;
}

void PhysicsWorld::removeColliderObject(ColliderState& s) {
    if (!s.inWorld) return;
    if (world_) {
        // Bodies resting on a static collider must not stay asleep in mid-air.
        if (!s.trigger && !s.body) {
            // The box is measured while the collider is still in the world, and the neighbours are
            // woken once it is gone.
            btVector3 lo, hi;
            s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo, hi);
            world_->removeCollisionObject(s.object.get());
            wakeBodiesAround(lo, hi);
        } else {
            world_->removeCollisionObject(s.object.get());
        }
    }
    s.inWorld = false;
}

// Creates the Bullet body on first use and refits it afterwards. The order matters: the colliders'
// poses need the body frame, the inertia needs the final shape, and the triggers are placed last
// because they are positioned from that frame. On return the body is in the world with its synced
// pose set.
void PhysicsWorld::rebuildBody(BodyState& s) {
    RigidBody& rb = *s.owner;
    if (!s.body) {
        s.emptyShape = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, s.emptyShape.get());
        s.body = std::make_unique<btRigidBody>(info);
        s.body->setUserPointer(&s);
        s.body->setUserIndex(kPhysicsBodyObject);
        s.body->setUserIndex2(static_cast<int>(s.id));
    }
    if (s.inWorld) removeBodyFromWorld(s);
    btRigidBody& r = *s.body;
    const BodySettings want = sanitized(rb, settingsOf(rb));
    const bool switched = s.built && want.isKinematic != s.applied.isKinematic;

    const SceneObject obj = rb.object();
    const Vec3 objPos = obj.position();
    const Quat objRot = obj.rotation();
    // Bullet puts a body's origin at its centre of mass. With scale 2 and centerOfMass (0,-0.5,0)
    // the offset is (0,-1,0), so an unrotated object at y = 3 has its body at y = 2, and a
    // collider centred on the object gets a local y of +1.
    s.comOffset = lossyScale(obj) * want.centerOfMass;
    const btTransform frame = toBt(objPos + objRot * s.comOffset, objRot);
    const btTransform toBody = frame.inverse();

    std::vector<Collider*> solids;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->physicsState();
        if (cs.failed || !cs.shape) continue;
        cs.local = toBody * colliderFrame(*c);
        if (!cs.trigger) solids.push_back(c);
    }
    s.children.clear();
    for (Collider* c : solids) s.children.push_back(c->physicsState());
    s.compound.reset();
    btCollisionShape* shape = s.emptyShape.get();
    // A lone collider on the body's own object, with no offset of any kind, is used directly and
    // spares a compound. In other cases a compound is needed, since a bare shape always sits at
    // the body's origin. The local pose is then set to an exact identity, free of rounding from
    // the inverse.
    if (solids.size() == 1 && solids[0]->object() == obj && solids[0]->center == Vec3(0.0f) && s.comOffset == Vec3(0.0f)) {
        shape = solids[0]->physicsState()->shape.get();
        solids[0]->physicsState()->local.setIdentity();
    } else if (!solids.empty()) {
        s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
        // Child n of the compound is children[n]; colliderOf depends on the two orders matching.
        for (Collider* c : solids) s.compound->addChildShape(c->physicsState()->local, c->physicsState()->shape.get());
        shape = s.compound.get();
    }
    noteSoleCollider(s);
    r.setCollisionShape(shape);
    applyBodySettings(s, want, !solids.empty(), gravity_);
    placeBody(r, frame);
    if (switched) {
        // A body made kinematic stops where it is; one made dynamic again starts from rest.
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Applied after the stop above, which would otherwise wipe them. They count once, and a
    // kinematic body discards them.
    if (s.hasPendingVelocity && !want.isKinematic) {
        r.setLinearVelocity(toBt(s.pendingVelocity));
        r.setAngularVelocity(toBt(s.pendingAngularVelocity));
    }
    s.hasPendingVelocity = false;
    s.pendingVelocity = s.pendingAngularVelocity = Vec3(0.0f);
    // Records the values as written, not the sanitized ones. With a mass of -2 Bullet runs with 1
    // while applied holds -2, so the next compare finds no change and the error is not logged
    // every step.
    s.applied = settingsOf(rb);
    noteApplied(s);
    s.built = true;
    addBodyToWorld(s);
    if (!want.isKinematic) r.activate(true);
    s.syncedPosition = objPos;
    s.syncedRotation = objRot;
    s.synced = true;
    s.triggers = 0;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->physicsState();
        if (!cs.trigger || cs.failed || !cs.object) continue;
        // Marks the trigger as part of this body, for the pair filter and for rays told to ignore
        // the body.
        cs.object->setUserIndex2(static_cast<int>(s.id));
        cs.object->setWorldTransform(frame * cs.local);
        addColliderObject(cs);
        ++s.triggers;
    }
    updateBodyTriggers(s, true);
}

void PhysicsWorld::addBodyToWorld(BodyState& s) {
    if (s.inWorld || !world_) return;
    const bool kinematic = s.applied.isKinematic;
    // Group and mask are fixed when a body is added, which is why switching isKinematic goes
    // through a rebuild.
    world_->addRigidBody(s.body.get(), kinematic ? filter::kKinematicSolid : filter::kDynamicSolid,
                         kinematic ? filter::kKinematicSolidMask : filter::kDynamicSolidMask);
    s.inWorld = true;
}

void PhysicsWorld::removeBodyFromWorld(BodyState& s) {
    if (!s.inWorld) return;
    if (world_) {
        btVector3 lo, hi;
        s.body->getAabb(lo, hi);
        world_->removeRigidBody(s.body.get());
        wakeBodiesAround(lo, hi);
    }
    s.inWorld = false;
}

void PhysicsWorld::applySettings(BodyState& s) {
    if (!s.registered || !s.built || s.dirty) return;   // a pending rebuild applies everything
    if (settingsUntouched(s)) return;
    if (settingsUnchanged(*s.owner, s.applied)) {   // the same values written again (or -0 for 0, another NaN)
        noteApplied(s);
        return;
    }
    const BodySettings want = settingsOf(*s.owner);
    // These two cannot be changed in place: the first alters the collision filter, the second
    // shifts the body frame and with it every collider's local pose. Mass, drag, gravity and
    // freezes go straight onto the live body.
    if (want.isKinematic != s.applied.isKinematic || !sameVec(want.centerOfMass, s.applied.centerOfMass)) {
        markBodyDirty(s);
        return;
    }
    applyBodySettings(s, sanitized(*s.owner, want), !s.children.empty(), gravity_);
    s.applied = want;
    noteApplied(s);
    if (!want.isKinematic) s.body->activate(true);
}

// --- moving things ---------------------------------------------------------------------------------

void PhysicsWorld::teleportBody(BodyState& s) {
    // The target is read from the object, so its transform must be set before this is called. If
    // the flush rebuilds the body, it is already placed there and the rest repeats the same pose.
    flush();
    if (!s.inWorld) return;
    const SceneObject obj = s.owner->object();
    const Vec3 p = obj.position();
    const Quat q = obj.rotation();
    placeBody(*s.body, toBt(p + q * s.comOffset, q));
    s.body->activate(true);
    world_->updateSingleAabb(s.body.get());   // queries before the next step see it there
    s.syncedPosition = p;
    s.syncedRotation = q;
    updateBodyTriggers(s, true);
}

// Without force, the triggers of an active body follow it and Bullet refreshes their boxes during
// the step; those of a sleeping body stay as they are. With force, they follow even a sleeping
// body and their boxes are refreshed at once, as is needed after a jump or before a query.
void PhysicsWorld::updateBodyTriggers(BodyState& s, bool force) {
    if (s.triggers == 0) return;
    const btRigidBody& r = *s.body;
    const bool active = r.isActive();
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->physicsState();
        if (!cs.trigger || !cs.inWorld) continue;
        if (force || active) cs.object->setWorldTransform(r.getWorldTransform() * cs.local);
        // A sleeping trigger of a sleeping body keeps its pairs without testing them again.
        cs.object->forceActivationState(active || force ? ACTIVE_TAG : ISLAND_SLEEPING);
        if (force) world_->updateSingleAabb(cs.object.get());
    }
}

void PhysicsWorld::syncStatic(ColliderState& s, bool force) {
    Vec3 p;
    Quat q;
    worldPose(s.objectData, p, q);
    if (!force && p == s.syncedPosition && q == s.syncedRotation) return;
    s.syncedPosition = p;
    s.syncedRotation = q;
    btVector3 oldMin, oldMax, newMin, newMax;
    s.shape->getAabb(s.object->getWorldTransform(), oldMin, oldMax);
    s.object->setWorldTransform(colliderFrame(*s.owner));
    world_->updateSingleAabb(s.object.get());
    s.shape->getAabb(s.object->getWorldTransform(), newMin, newMax);
    // The box is grown over both places: bodies at the old one may have lost their support, and
    // those at the new one may now be touched. A move from x 0..1 to x 5..6 wakes bodies anywhere
    // in 0..6.
    oldMin.setMin(newMin);
    oldMax.setMax(newMax);
    wakeBodiesAround(oldMin, oldMax);
}

void PhysicsWorld::wakeBodiesAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    WakeCallback wake;
    broadphase_->aabbTest(aabbMin, aabbMax, wake);
}

void PhysicsWorld::syncTransforms(SceneObject root) {
    flush();
    for (BodyState* b : bodies_) {
        if (!b->inWorld || !isUnder(b->owner->object(), root)) continue;
        const SceneObject obj = b->owner->object();
        // Exact comparison works because the synced pose is what the object itself read after the
        // last write, not a recomputed value.
        if (obj.position() != b->syncedPosition || obj.rotation() != b->syncedRotation) teleportBody(*b);
    }
    for (ColliderState* c : statics_)
        if (c->inWorld && isUnder(c->owner->object(), root)) syncStatic(*c, false);
}

void PhysicsWorld::preStep() {
    for (BodyState* b : bodies_) {
        if (!b->inWorld) continue;
        btRigidBody& r = *b->body;
        ObjectData* d = b->objectData;
        bool moved = false;
        // A requested move wins over changes made to the object's transform since the last step:
        // the object is overwritten with the target.
        if (b->hasMoveTarget) {
            b->hasMoveTarget = false;
            const btTransform target = toBt(b->movePosition + b->moveRotation * b->comOffset, b->moveRotation);
            // A kinematic body travels (Bullet takes its velocity from the move); a dynamic one is put there.
            if (b->applied.isKinematic) r.setWorldTransform(target);
            else placeBody(r, target);
            setWorldPose(d, b->movePosition, b->moveRotation, b->syncedPosition, b->syncedRotation);
            r.activate(true);
            moved = true;
        } else {
            Vec3 p;
            Quat q;
            worldPose(d, p, q);
            // A kinematic body whose object was moved this way jumps without gaining velocity; it
            // needs a move target to travel and push others.
            if (p != b->syncedPosition || q != b->syncedRotation) {
                // Code moved the object: the body goes with it and keeps its velocity.
                placeBody(r, toBt(p + q * b->comOffset, q));
                r.activate(true);
                b->syncedPosition = p;
                b->syncedRotation = q;
                moved = true;
            }
        }
        // Drag acts before this step's forces, so a new push is not weakened by it. At drag 5 and
        // a 0.02 s step, 10 m/s becomes 10 / 1.1, about 9.09 m/s.
        if (!b->applied.isKinematic && r.isActive()) {
            if (b->linearKeep != 1) r.setLinearVelocity(r.getLinearVelocity() * b->linearKeep);
            if (b->angularKeep != 1) r.setAngularVelocity(r.getAngularVelocity() * b->angularKeep);
        }
        // A zero sum is skipped, as applying it would wake a sleeping body for nothing. Bullet
        // clears its forces at the end of the step, so what was gathered acts for one step.
        if (!b->force.isZero()) {
            r.applyCentralForce(b->force);
            r.activate();
            b->force.setZero();
        }
        if (!b->torque.isZero()) {
            r.applyTorque(b->torque);
            r.activate();
            b->torque.setZero();
        }
        b->stepLinearVelocity = r.getLinearVelocity();
        b->stepAngularVelocity = r.getAngularVelocity();
        if (b->triggers != 0) updateBodyTriggers(*b, moved);
    }
    for (ColliderState* c : statics_)
        if (c->inWorld) syncStatic(*c, false);
}

void PhysicsWorld::postStep() {
    for (BodyState* b : bodies_) {
        if (!b->inWorld || b->applied.isKinematic) continue;
        const btRigidBody& r = *b->body;
        // A sleeping body has not moved, so its object is left unwritten and the synced pose stays
        // valid.
        if (!r.isActive()) continue;
        const btTransform& t = r.getWorldTransform();
        const Quat q = toQuat(t.getRotation());
        // Takes the centre of mass offset back off: an unrotated body at y = 2 with offset
        // (0,-1,0) puts its object at y = 3.
        const Vec3 p = toVec(t.getOrigin()) - q * b->comOffset;
        setWorldPose(b->objectData, p, q, b->syncedPosition, b->syncedRotation);
    }
}

namespace {

// LIFELINE_TRACE_STATE=1 prints, for every step, a hash of every Bullet object's pose and
// velocities before and after the step (=2: each object too), so that two runs of the same level
// (the desktop's and the web's) can be compared step by step to find where they part.
int traceLevel() {
    static const int level = [] {
        const char* v = std::getenv("LIFELINE_TRACE_STATE");
        return v ? std::atoi(v) : 0;
    }();
    return level;
}

uint64_t mixBits(uint64_t h, const btScalar* values, int count) {
    for (int i = 0; i < count; ++i) {
        // Compares bits rather than values, so a difference in the last digit or in the sign of a
        // zero shows. It takes btScalar to be four bytes wide.
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

void traceWorld(const btDiscreteDynamicsWorld& world, long step, const char* when) {
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    uint64_t all = 1469598103934665603ull;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        const btTransform& t = o->getWorldTransform();
        // Three numbers for position, nine for the rotation matrix, three each for linear and
        // angular velocity. Matrix row 2, column 1 lands in v[10]; objects that are not rigid
        // bodies get zero velocities.
        btScalar v[18];
        for (int k = 0; k < 3; ++k) {
            v[k] = t.getOrigin()[k];
            for (int j = 0; j < 3; ++j) v[3 + k * 3 + j] = t.getBasis()[k][j];
        }
        const btRigidBody* r = btRigidBody::upcast(o);
        for (int k = 0; k < 3; ++k) {
            v[12 + k] = r ? r->getLinearVelocity()[k] : 0;
            v[15 + k] = r ? r->getAngularVelocity()[k] : 0;
        }
        const uint64_t h = mixBits(1469598103934665603ull, v, 18);
        all = (all ^ h) * 1099511628211ull;
        if (traceLevel() >= 2)
        {
            std::printf("trace %ld %s obj %d %016llx", step, when, i, static_cast<unsigned long long>(h));
            for (int k = 0; k < 18; ++k) std::printf(" %a", v[k]);
            std::printf(" %s\n", r ? (r->isStaticOrKinematicObject() ? "kinematic" : "dynamic") : "static");
        }
    }
    std::printf("trace %ld %s n=%d %016llx\n", step, when, objects.size(), static_cast<unsigned long long>(all));
}

} // namespace

void PhysicsWorld::step() {
    static long steps = 0;
    ++steps;
    ensureWorld();
    // Comes before the flush, so a change that needs a rebuild is built in this same step.
    // applySettings may add to dirtyBodies_ but leaves bodies_ alone, so the loop stays valid.
    for (BodyState* b : bodies_)
        if (b->built && !b->dirty && !settingsUntouched(*b)) applySettings(*b);
    flush();
    preStep();
    if (traceLevel()) traceWorld(*world_, steps, "in");
    world_->stepSimulation(kStep, 0);
    if (traceLevel()) traceWorld(*world_, steps, "out");
    postStep();
    // Contacts follow postStep, so the components told of them read the poses this step produced.
    contacts_.update(*dispatcher_);
    contacts_.dispatch();
}

// --- queries ---------------------------------------------------------------------------------------

RaycastHit PhysicsWorld::raycast(const Vec3& from, const Vec3& to, const RigidBody* ignoreBody, bool hitTriggers) {
    RaycastHit hit;
    flush();
    if (!finite3(from) || !finite3(to) || from == to) return hit;
    RayCallback cb(toBt(from), toBt(to));
    // The ray's mask accepts every group, so the objects' own masks decide: solids accept kQuery,
    // while triggers accept kTriggerQuery alone and are missed unless asked for.
    cb.m_collisionFilterGroup = hitTriggers ? (filter::kQuery | filter::kTriggerQuery) : filter::kQuery;
    cb.m_collisionFilterMask = -1;
    if (ignoreBody && ignoreBody->physicsState()) cb.ignoreOwner = static_cast<int>(ignoreBody->physicsState()->id);
    world_->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return hit;
    hit.hit = true;
    hit.point = toVec(cb.m_hitPointWorld);
    btVector3 n = cb.m_hitNormalWorld;
    if (n.length2() > 0) n.normalize();
    hit.normal = toVec(n);
    // The fraction runs along the segment: 0.25 of an 8 m ray is 2 m.
    hit.distance = cb.m_closestHitFraction * glm::length(to - from);
    hit.collider = colliderOf(cb.m_collisionObject, cb.childIndex);
    hit.rigidBody = rigidBodyOf(cb.m_collisionObject);
    if (hit.collider) hit.object = hit.collider->object();
    if (hit.rigidBody) hit.body = hit.rigidBody->object();
    return hit;
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kPhysicsColliderObject) return static_cast<ColliderState*>(object->getUserPointer())->owner;
    if (object->getUserIndex() != kPhysicsBodyObject) return nullptr;
    const auto* b = static_cast<const BodyState*>(object->getUserPointer());
    // Without a compound the child index is ignored, since a lone mesh may report a triangle
    // number there. A body with no solid collider gives null.
    if (!b->compound) return b->children.size() == 1 ? b->children[0]->owner : nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return nullptr;
    return b->children[childIndex]->owner;
}

RigidBody* PhysicsWorld::rigidBodyOf(const btCollisionObject* object) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kPhysicsBodyObject) return static_cast<const BodyState*>(object->getUserPointer())->owner;
    // A trigger gives the body it is attached to; a static collider gives null.
    if (object->getUserIndex() == kPhysicsColliderObject) return static_cast<const ColliderState*>(object->getUserPointer())->body;
    return nullptr;
}

} // namespace ll
