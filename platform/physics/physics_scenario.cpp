/*
 * Lets scenario scripts put objects at a place and check whether a body is kinematic. Both
 * movement commands resolve their selectors and end in one helper, which moves the object and then
 * syncs the physics world, so a ray cast straight afterwards meets the new pose.
 */
#include "platform/physics/physics_scenario.h"

#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/scenario/scenario_api.h"

namespace ll {
namespace {

using scenario::Args;
using scenario::ScenarioError;

// Puts the object at a world position now, and everything physical on or under it with it.
void place(SceneObject o, const Vec3& p) {
    // A body that is disabled or inactive has no place in the physics world, so its object is
    // moved like a plain one.
    if (RigidBody* rb = o.getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) {
        rb->teleport(p);
    } else {
        o.setPosition(p);
    }
    // Covers child objects too, whose bodies and colliders would otherwise wait for the next step.
    Physics::syncTransforms(o);
}

} // namespace

void registerPhysicsScenarioCommands() {
    scenario::registerCommand("move", [](const Args& args) {
        if (args.size() != 4) throw ScenarioError("move needs SELECTOR X Y Z");
        const SceneObject o = scenario::resolveSelector(args[0]);
        const Vec3 p(scenario::parseFloat(args[1]), scenario::parseFloat(args[2]), scenario::parseFloat(args[3]));
        place(o, p);
    });
    scenario::registerCommand("moveto", [](const Args& args) {
        if (args.size() != 2) throw ScenarioError("moveto needs SELECTOR OTHER");
        const SceneObject o = scenario::resolveSelector(args[0]);
        const SceneObject target = scenario::resolveSelector(args[1]);
        place(o, target.position());
    });
    scenario::registerExpectation("kinematic", [](const Args& args, std::string& expected, std::string& got) {
        // Any other word is refused, so a misspelt "true" cannot pass for false.
        if (args.size() != 2 || (args[1] != "true" && args[1] != "false"))
            throw ScenarioError("expect kinematic needs SELECTOR true|false");
        const SceneObject o = scenario::resolveSelector(args[0]);
        const RigidBody* rb = o.getComponent<RigidBody>();
        if (!rb) throw ScenarioError(o.path() + " has no RigidBody");
        expected = "kinematic " + args[1];
        got = std::string("kinematic ") + (rb->isKinematic ? "true" : "false");
        return rb->isKinematic == (args[1] == "true");
    });
}

} // namespace ll
