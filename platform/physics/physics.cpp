/*
 * Static front for the physics engine: apart from bulletBody(), which asks the body itself, the
 * calls are passed on to the single PhysicsWorld instance, and no state is held here. After init()
 * the frame loop drives the stepping; step() runs the same step directly.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"

namespace ll {

void Physics::init() {
    // The lambda captures nothing and fetches the instance at each step.
    FrameLoop::setPhysicsStep([] { PhysicsWorld::instance().step(); });
}

void Physics::step() { PhysicsWorld::instance().step(); }
void Physics::reset() { PhysicsWorld::instance().reset(); }

Vec3 Physics::gravity() { return PhysicsWorld::instance().gravity(); }
void Physics::setGravity(const Vec3& g) { PhysicsWorld::instance().setGravity(g); }

RaycastHit Physics::raycast(const Vec3& from, const Vec3& to, const RigidBody* ignoreBody, bool hitTriggers) {
    return PhysicsWorld::instance().raycast(from, to, ignoreBody, hitTriggers);
}

void Physics::syncTransforms(SceneObject root) { PhysicsWorld::instance().syncTransforms(root); }

btDiscreteDynamicsWorld* Physics::bulletWorld() { return PhysicsWorld::instance().world(); }
uint32_t Physics::worldGeneration() {
    PhysicsWorld& w = PhysicsWorld::instance();
    // Pending changes are worked in first, so that the number returned already accounts for them.
    w.flush();
    return w.generation();
}
// A null body gives null, so callers may pass an attachedRigidbody() result straight in.
btRigidBody* Physics::bulletBody(RigidBody* body) { return body ? body->bulletBody() : nullptr; }
RigidBody* Physics::rigidBodyOf(const btCollisionObject* object) { return PhysicsWorld::instance().rigidBodyOf(object); }
Collider* Physics::colliderOf(const btCollisionObject* object, int childIndex) {
    return PhysicsWorld::instance().colliderOf(object, childIndex);
}

int Physics::bodyCount() { return PhysicsWorld::instance().bodyCount(); }
int Physics::colliderCount() { return PhysicsWorld::instance().colliderCount(); }
int Physics::worldObjectCount() { return PhysicsWorld::instance().worldObjectCount(); }

} // namespace ll
