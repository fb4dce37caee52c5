#pragma once
// PhysicsWorld: owns the Bullet world and the lists of enabled bodies and colliders; the physics
// components and the Physics entry points talk to it. The order of a step is written in physics.h.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"

namespace ll {

class PhysicsWorld {
public:
    static constexpr float kStep = 0.02f;

    static PhysicsWorld& instance();

    // Up to date with the components (builds whatever is pending).
    btDiscreteDynamicsWorld* world();
    uint32_t generation() const { return generation_; }
    void step();
    void reset();
    // Builds bodies and colliders that are pending.
    void flush();

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    // --- components ------------------------------------------------------------------------------
    void addBody(RigidBody* body);
    void removeBody(RigidBody* body);
    void markBodyDirty(BodyState& s);
    void addCollider(Collider* collider);
    void removeCollider(Collider* collider);
    void markColliderDirty(ColliderState& s);
    // Applies designer-field changes of a body that need no rebuild, and queues those that do.
    void applySettings(BodyState& s);
    // Puts the body at its object's pose now.
    void teleportBody(BodyState& s);
    void syncTransforms(SceneObject root);

    RaycastHit raycast(const Vec3& from, const Vec3& to, const RigidBody* ignoreBody, bool hitTriggers);
    Collider* colliderOf(const btCollisionObject* object, int childIndex) const;
    RigidBody* rigidBodyOf(const btCollisionObject* object) const;

    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int worldObjectCount();

private:
    PhysicsWorld();
    void ensureWorld();
    void createWorld();
    void destroyWorld();
    void resolveCollider(ColliderState& s);
    void detachCollider(ColliderState& s);
    void buildColliderShape(ColliderState& s, bool onBody);
    void addColliderObject(ColliderState& s);
    void removeColliderObject(ColliderState& s);
    void rebuildBody(BodyState& s);
    void addBodyToWorld(BodyState& s);
    void removeBodyFromWorld(BodyState& s);
    void updateBodyTriggers(BodyState& s, bool force);
    void syncStatic(ColliderState& s, bool force);
    void wakeBodiesAround(const btVector3& aabbMin, const btVector3& aabbMax);
    void preStep();
    void postStep();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> pairFilter_;
    int scene_ = -1;
    uint32_t generation_ = 0;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    std::vector<BodyState*> bodies_;         // enabled, in the order they were enabled
    std::vector<ColliderState*> colliders_;  // enabled, in the order they were enabled
    std::vector<ColliderState*> statics_;    // static colliders (own objects, no body)
    std::vector<BodyState*> dirtyBodies_;
    std::vector<ColliderState*> dirtyColliders_;
    uint32_t nextBodyId_ = 1;
    uint32_t nextColliderId_ = 1;
    ContactTracker contacts_;
    friend class ContactTracker;
};

} // namespace ll
