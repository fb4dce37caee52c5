#pragma once
// Physics: the game's entry points to the physics world (one per process, on Bullet).
//
// One physics step (the frame loop runs it after the fixed updates of each 0.02 s of scaled time):
//  1. Bodies, colliders and settings changed since the last step are built into the world.
//  2. Objects that code moved are put where the code put them (bodies keep their velocity);
//     kinematic bodies follow their objects; the forces and torques added since the last step
//     are applied.
//  3. One Bullet step of exactly 0.02 s (no substeps, no interpolation).
//  4. Each moving dynamic body's pose is written to its object's world position and rotation.
//  5. Contacts that began or ended are reported, ended ones first: onTriggerEnter/Exit when either
//     collider is a trigger, onCollisionEnter/Exit otherwise, to the components of each collider's
//     object and, when it is another object, of its rigid body's object. Contacts of a collider
//     that left the world (disabled, deactivated, destroyed) end at the next report for the side
//     that is still there.
//
// The Bullet world is made afresh when another scene becomes current, so that a scene plays the
// same every time it loads; objects that survive the load are moved into the new world.
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/scene_object.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace ll {

class Collider;
class RigidBody;

struct RaycastHit {
    bool hit = false;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    SceneObject object;            // the collider's object
    SceneObject body;              // the object of the collider's rigid body; none when static
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
    explicit operator bool() const { return hit; }
};

class Physics {
public:
    // Installs the physics step in the frame loop. Safe to call again.
    static void init();
    // One physics step (what the frame loop runs).
    static void step();
    // A fresh Bullet world holding the same objects, with no contacts remembered.
    static void reset();

    static Vec3 gravity();
    static void setGravity(const Vec3& g);

    // The nearest solid collider on the segment from `from` to `to` (triggers too when asked),
    // skipping `ignoreBody` and everything attached to it.
    static RaycastHit raycast(const Vec3& from, const Vec3& to, const RigidBody* ignoreBody = nullptr,
                              bool hitTriggers = false);
    // Pushes moves that code made to `root` and everything under it into the world now (a step
    // does this by itself; queries between steps see the last step's poses otherwise).
    static void syncTransforms(SceneObject root);

    // For code that drives Bullet directly (the raycast vehicle). The world is up to date with the
    // components when returned. It is replaced when another scene becomes current (see
    // worldGeneration): actions and constraints added to it belong to that scene.
    static btDiscreteDynamicsWorld* bulletWorld();
    static uint32_t worldGeneration();
    static btRigidBody* bulletBody(RigidBody* body);
    // The component behind a Bullet object: its rigid body (bodies) or the collider (compound
    // bodies: the collider of child `childIndex`; static colliders and triggers: their collider).
    static RigidBody* rigidBodyOf(const btCollisionObject* object);
    static Collider* colliderOf(const btCollisionObject* object, int childIndex = -1);

    // Counts, for tests and benchmarks: enabled bodies and colliders, and Bullet objects in the world.
    static int bodyCount();
    static int colliderCount();
    static int worldObjectCount();
};

} // namespace ll
