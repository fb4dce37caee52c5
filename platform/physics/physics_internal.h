#pragma once
// Bullet-side state of the physics components. Only the physics code (and code that drives Bullet
// directly, such as the raycast vehicle) includes this header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace ll {

class RigidBody;
class Collider;
struct ObjectData;

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// What a Bullet collision object stands for (its user index); the user pointer is the state below.
enum : int { kPhysicsBodyObject = 1, kPhysicsColliderObject = 2 };

// Collision filter bits. Bit 0 is Bullet's default filter group: ordinary Bullet ray and sweep
// queries use it, so every solid object accepts it and no trigger does.
namespace filter {
constexpr int kQuery = 1 << 0;          // default ray queries (solids only)
constexpr int kTriggerQuery = 1 << 11;  // ray queries that also want triggers
constexpr int kStaticSolid = 1 << 6;
constexpr int kDynamicSolid = 1 << 7;
constexpr int kKinematicSolid = 1 << 8;
constexpr int kStaticTrigger = 1 << 9;
constexpr int kBodyTrigger = 1 << 10;   // a trigger attached to a rigid body (moving or kinematic)
constexpr int kAllKinds = kStaticSolid | kDynamicSolid | kKinematicSolid | kStaticTrigger | kBodyTrigger;
// Which kinds meet: solids collide when at least one is dynamic; triggers report when at least one
// side belongs to a rigid body.
constexpr int kStaticSolidMask = kDynamicSolid | kBodyTrigger | kQuery | kTriggerQuery;
constexpr int kDynamicSolidMask = kAllKinds | kQuery | kTriggerQuery;
constexpr int kKinematicSolidMask = kDynamicSolid | kStaticTrigger | kBodyTrigger | kQuery | kTriggerQuery;
constexpr int kStaticTriggerMask = kDynamicSolid | kKinematicSolid | kBodyTrigger | kTriggerQuery;
constexpr int kBodyTriggerMask = kAllKinds | kTriggerQuery;
} // namespace filter

// Bodies slower than these (m/s, rad/s) for two seconds fall asleep until something wakes them.
constexpr float kSleepLinearSpeed = 0.1f;
constexpr float kSleepAngularSpeed = 0.1f;

// The values of a RigidBody's designer fields that are in effect in Bullet, as written (a plain
// copy, compared every step to notice changes made by code; a NaN counts as unchanged, so that it
// is reported and replaced once).
struct BodySettings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    Vec3 centerOfMass{0.0f};
    bool useGravity = true;
    bool isKinematic = false;
    bool freeze[6] = {false, false, false, false, false, false};   // position X Y Z, rotation X Y Z
    bool operator==(const BodySettings&) const = default;
};

// Bytes of RigidBody's designer fields, mass to freezeRotationZ.
constexpr size_t kBodySettingsBytes = 32;

struct ColliderState;

struct BodyState {
    RigidBody* owner = nullptr;
    ObjectData* objectData = nullptr;   // the owner's object, while registered (it outlives that)
    uint32_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> emptyShape;
    std::vector<Collider*> colliders;   // attached, solids and triggers, by registration order
    std::vector<ColliderState*> children;   // solid collider of each compound child (or the one shape)
    int triggers = 0;                   // attached trigger colliders in the world
    BodySettings applied;
    unsigned char appliedBytes[kBodySettingsBytes] = {};   // the designer fields as they were when applied
    Vec3 comOffset{0.0f};               // body frame origin in the object's frame (scaled)
    // Drag as kept speed per step: 1 / (1 + step × drag). Applied by us before each step (Bullet's
    // own damping cannot express strong drag in single precision).
    btScalar linearKeep = 1;
    btScalar angularKeep = 1;
    bool registered = false;
    bool inWorld = false;
    bool dirty = false;                 // queued: shape or settings to be rebuilt before the next step
    bool built = false;
    // The object's world pose as it read right after our last write (or sync): a difference means
    // game code moved the object.
    Vec3 syncedPosition{0.0f};
    Quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool synced = false;
    // Continuous forces and torques (world frame) for the next step.
    btVector3 force{0, 0, 0};
    btVector3 torque{0, 0, 0};
    // Velocities going into the last step: what a contact that began in it reports.
    btVector3 stepLinearVelocity{0, 0, 0};
    btVector3 stepAngularVelocity{0, 0, 0};
    // Velocities set while there was no Bullet body yet.
    Vec3 pendingVelocity{0.0f};
    Vec3 pendingAngularVelocity{0.0f};
    bool hasPendingVelocity = false;
    // A kinematic move to make during the next step.
    bool hasMoveTarget = false;
    Vec3 movePosition{0.0f};
    Quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ColliderState {
    Collider* owner = nullptr;
    ObjectData* objectData = nullptr;   // the owner's object, while registered (it outlives that)
    uint32_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;   // static colliders and triggers have their own
    RigidBody* body = nullptr;                   // the rigid body it belongs to, if any
    bool registered = false;
    bool inWorld = false;                        // `object` is in the Bullet world
    bool dirty = false;                          // queued: owner and shape to be resolved before the next step
    bool trigger = false;                        // isTrigger as built
    bool failed = false;                         // the shape could not be built (logged)
    btTransform local = btTransform::getIdentity();   // pose in the body's frame, when attached
    Vec3 syncedPosition{0.0f};
    Quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ll
