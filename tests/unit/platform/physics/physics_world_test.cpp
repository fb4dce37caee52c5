/*
 * Checks the physics world as a whole rather than one body's motion: that a replay gives the same
 * poses, that collider descriptions and scene files become the right shapes, what rays hit, and
 * how the world follows moved, detached and reloaded objects. Tests build their objects in code or
 * load a small JSON scene, advance time in frames of 0.02 s, then read poses, rays and object
 * counts. Several checks run without a step in between, because they pin what must hold at once.
 * Where one test needs more than one world, it resets the World between them.
 */
#include <fstream>

#include "platform/physics/physics_scenario.h"
#include "platform/scenario/scenario_api.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

using PhysicsWorldTest = PhysicsTest;

// A box sliding down a ramp, a compound body, a ball, a capsule and a pushed body; every pose of
// every step.
std::vector<Vec3> runSmallWorld(int stepCount) {
    SceneObject ground = World::instance().createObject("Ground");
    ground.setPosition(Vec3(0.0f, -0.5f, 0.0f));
    ground.addComponent<BoxCollider>()->size = Vec3(40.0f, 1.0f, 40.0f);
    SceneObject ramp = World::instance().createObject("Ramp");
    ramp.setRotation(quatFromEulerDegrees(Vec3(0.0f, 30.0f, 0.0f)));
    ramp.addComponent<MeshCollider>()->ramp = Vec3(4.0f, 2.0f, 6.0f);

    // The order of this list fixes the layout of the result: crate, ball, pill, cart, with a
    // position and an angle triple for each, so 8 values a step.
    std::vector<RigidBody*> bodies;
    // The collider must already be on its object, since the body goes onto the collider's object.
    // The position is set last; for the cart this also carries the wheel along, to (-1 + 0.6, 1.5
    // - 0.3, 2.5) = (-0.4, 1.2, 2.5).
    auto add = [&](Vec3 p, Collider* c, float mass) {
        RigidBody* rb = c->object().addComponent<RigidBody>();
        rb->mass = mass;
        c->object().setPosition(p);
        bodies.push_back(rb);
        return rb;
    };
    auto obj = [](const char* name) { return World::instance().createObject(name); };
    BoxCollider* crate = obj("Crate").addComponent<BoxCollider>();
    add(Vec3(0.3f, 3.5f, 1.0f), crate, 2.0f);
    SphereCollider* ball = obj("Ball").addComponent<SphereCollider>();
    add(Vec3(-2.0f, 4.0f, -1.0f), ball, 1.0f);
    CapsuleCollider* pill = obj("Pill").addComponent<CapsuleCollider>();
    pill->direction = 2;
    add(Vec3(2.0f, 2.0f, 0.5f), pill, 1.5f);
    SceneObject cart = obj("Cart");
    // A child with a collider but no body of its own, so it becomes part of the cart's compound
    // shape.
    SceneObject wheel = World::instance().createObject("Wheel", cart);
    wheel.setLocalPosition(Vec3(0.6f, -0.3f, 0.0f));
    wheel.addComponent<SphereCollider>()->radius = 0.3f;
    BoxCollider* deck = cart.addComponent<BoxCollider>();
    deck->size = Vec3(1.6f, 0.3f, 0.8f);
    RigidBody* cartBody = add(Vec3(-1.0f, 1.5f, 2.5f), deck, 3.0f);
    cartBody->angularDrag = 0.5f;

    std::vector<Vec3> poses;
    for (int i = 0; i < stepCount; ++i) {
        // Added again in every pass, because a force lasts for one step only. On a mass of 3, a
        // force of 6 along the cart's own Z adds 0.04 m/s a step before drag and contacts.
        cartBody->addRelativeForce(Vec3(0.0f, 0.0f, 6.0f));
        cartBody->addRelativeTorque(Vec3(0.0f, 0.4f, 0.0f));
        FrameLoop::frame(0.02f);
        for (RigidBody* rb : bodies) {
            poses.push_back(rb->object().position());
            poses.push_back(rb->object().eulerAngles());
        }
    }
    return poses;
}

TEST_F(PhysicsWorldTest, TheSameWorldPlaysTheSameEveryStep) {
    // The result holds copies of the poses, so it outlives the reset that removes the objects they
    // were read from.
    const std::vector<Vec3> first = runSmallWorld(200);
    World::instance().reset();   // a new scene: a fresh Bullet world
    const std::vector<Vec3> second = runSmallWorld(200);
    ASSERT_EQ(first.size(), second.size());
    // Equality is exact, since even a tiny difference can grow through later contacts. 200 steps
    // of 8 values give 1600 entries; i / 8 is the step counted from 0, so entry 17 is the crate's
    // rotation in step 2. Entries 0 and 1592, compared below, are the crate's position after the
    // first and the last step.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i << " (step " << i / 8 << ")";
    // The world did move: the crate slid off the ramp's top and everything fell.
    EXPECT_NE(first[0], first[first.size() - 8]);
}

TEST_F(PhysicsWorldTest, ABoxSlidesDownARampMadeInASceneFile) {
    const std::string path = tempFile("ramp_scene.json", R"({ "objects": [
      { "name": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] },
      { "name": "Ramp", "components": [ { "type": "MeshCollider", "ramp": [4, 3, 6] } ] },
      { "name": "Crate", "position": [0, 3.2, 2.6],
        "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
                        { "type": "RigidBody", "mass": 20, "angularDrag": 0.5 } ] }
    ] })");
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Ramp", 5, err)) << err;
    // Looked up only after the load, which is what creates the crate.
    SceneObject crate = World::instance().findPath("/Crate");
    ASSERT_TRUE(crate);
    steps(150);
    // Downhill is -Z; it ends on the ground beyond the ramp's low end.
    EXPECT_LT(crate.position().z, -2.5f);
    // The ground's top is at y = 0 and the crate is 0.5 high, so lying flat puts its centre near
    // 0.25. A crate still up on the slope would fail here or in the check on z.
    EXPECT_LT(crate.position().y, 0.5f);
}

TEST_F(PhysicsWorldTest, HeightGridAndTriangleListsMakeTheSameGround) {
    // A flat 2 x 2 grid and the same square as a triangle list both hold a ball at y = radius.
    SceneObject grid = object("Grid");
    auto* g = grid.addComponent<MeshCollider>();
    // Four samples in rows of 2 make two rows, hence a single cell 10 wide.
    g->heights = {0, 0, 0, 0};
    g->columns = 2;
    g->cellSize = 10.0f;
    SceneObject list = object("List", Vec3(20.0f, 0.0f, 0.0f));
    auto* l = list.addComponent<MeshCollider>();
    // Corners in local space: with the object at x = 20 the square covers x 15 to 25 and z -5 to
    // 5, which is under box B.
    l->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that their cross product points up: for 0, 2, 1 it is (10, 0,
    // 10) x (10, 0, 0) = (0, 100, 0). They share the diagonal from corner 0 to corner 2, and B
    // comes down right on that seam.
    l->indices = {0, 2, 1, 0, 3, 2};
    RigidBody* a = box("A", Vec3(1.0f, 2.0f, 1.0f));
    RigidBody* b = box("B", Vec3(21.0f, 2.0f, 1.0f));
    steps(120);
    // The bodies are unit boxes, so resting on a surface at y = 0 puts their centres at half their
    // height, 0.5.
    EXPECT_NEAR(a->object().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b->object().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, ColliderDescriptionsThatCannotBeBuiltAreReportedWithTheirObject) {
    struct Case {
        const char* name;
        std::function<void(SceneObject)> make;
        const char* message;
    };
    // Each entry holds one mistake, and its message must name the object's path and the component.
    // Ragged has 5 samples in rows of 2, which leaves one over; BadIndex asks for vertex 3 when
    // only 0 to 2 exist.
    const Case cases[] = {
        {"NegativeBox", [](SceneObject o) { o.addComponent<BoxCollider>()->size = Vec3(1, -2, 1); },
         "/NegativeBox: BoxCollider: size must be three numbers of at least 0"},
        {"BadIndex",
         [](SceneObject o) {
             auto* m = o.addComponent<MeshCollider>();
             m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             m->indices = {0, 1, 3};
         },
         "/BadIndex: MeshCollider: indices[2] = 3 is not a vertex (there are 3)"},
        {"Ragged",
         [](SceneObject o) {
             auto* m = o.addComponent<MeshCollider>();
             m->heights = {0, 0, 0, 0, 0};
             m->columns = 2;
         },
         "/Ragged: MeshCollider: heights must hold whole rows of 2 samples"},
        {"Empty", [](SceneObject o) { o.addComponent<MeshCollider>(); }, "/Empty: MeshCollider: the mesh has no triangles"},
        {"Sideways", [](SceneObject o) { o.addComponent<CapsuleCollider>()->direction = 3; },
         "/Sideways: CapsuleCollider: direction must be 0 (X), 1 (Y) or 2 (Z), got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier output is dropped so that a match can only come from this case.
        Log::clearCaptured();
        c.make(object(c.name));
        // No step runs here: a bad description must add nothing to the world and be reported
        // without waiting for a frame.
        EXPECT_EQ(Physics::worldObjectCount(), 0);
        EXPECT_TRUE(logged(c.message));
        // Each case starts from an empty world, otherwise the count of 0 would say nothing about
        // the case itself.
        World::instance().reset();
    }
    // A good collider next to a bad one still works.
    object("Bad").addComponent<SphereCollider>()->radius = -1.0f;
    object("Good").addComponent<SphereCollider>();
    // Only Good counts. The negative radius keeps Bad out of the world without stopping the
    // collider that comes after it.
    EXPECT_EQ(Physics::worldObjectCount(), 1);
}

TEST_F(PhysicsWorldTest, RaycastFindsTheNearestSolidAndNamesItsBodyAndCollider) {
    floor();
    SceneObject cart = object("Cart", Vec3(0.0f, 2.0f, 0.0f));
    SceneObject roof = object("Roof", Vec3(0.0f, 1.0f, 0.0f), cart);
    // The roof's centre is at 2 + 1 = 3 and its half height is 0.1, so its top is at y = 3.1. From
    // y = 10 that is a distance of 6.9, the numbers expected below.
    addBox(roof, Vec3(1.0f, 0.2f, 1.0f));
    addBox(cart, Vec3(1.0f));
    RigidBody* cartBody = addBody(cart, 1.0f, false);
    SceneObject volume = object("Volume", Vec3(0.0f, 6.0f, 0.0f));
    addBox(volume, Vec3(2.0f), true);

    // Straight down, the ray meets the trigger volume at y = 7, the roof at 3.1, the cart at 2.5
    // and the floor at 0. The three casts below differ only in what they skip. No step runs, so
    // nothing moves between them.
    const Vec3 from(0.0f, 10.0f, 0.0f), to(0.0f, -10.0f, 0.0f);
    RaycastHit hit = Physics::raycast(from, to);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, roof);   // the compound child, not the volume above it
    EXPECT_EQ(hit.body, cart);
    EXPECT_EQ(hit.rigidBody, cartBody);
    EXPECT_NEAR(hit.point.y, 3.1f, 1e-4f);
    EXPECT_NEAR(hit.distance, 6.9f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // With triggers included the volume comes first. It has a collider but no RigidBody, so the
    // hit names an object and no body.
    RaycastHit withTriggers = Physics::raycast(from, to, nullptr, true);
    EXPECT_EQ(withTriggers.object, volume);
    EXPECT_FALSE(withTriggers.body);

    // Ignoring the body skips its whole compound, roof as well as cart, and the trigger is skipped
    // by default, which leaves the floor.
    RaycastHit past = Physics::raycast(from, to, cartBody);   // a vehicle's own chassis
    ASSERT_TRUE(past);
    EXPECT_EQ(past.object.name(), "Floor");
    EXPECT_EQ(past.rigidBody, nullptr);
    EXPECT_NEAR(past.point.y, 0.0f, 1e-4f);

    // The floor reaches 20 to each side, so a ray at x = 30 passes it and must report no hit.
    EXPECT_FALSE(Physics::raycast(Vec3(30.0f, 5.0f, 0.0f), Vec3(30.0f, -5.0f, 0.0f)));
}

TEST_F(PhysicsWorldTest, ABodyAddedToCollidersMakesThemItsShapeAndRemovingItLeavesThemStatic) {
    SceneObject cart = object("Cart", Vec3(0.0f, 5.0f, 0.0f));
    BoxCollider* deck = addBox(cart, Vec3(1.0f));
    EXPECT_EQ(deck->attachedRigidbody(), nullptr);
    RigidBody* rb = addBody(cart);
    EXPECT_EQ(deck->attachedRigidbody(), rb);
    steps(10);
    EXPECT_LT(cart.position().y, 5.0f);
    const Vec3 at = cart.position();
    // The component is disabled, not destroyed. From here the box must stay exactly where it was
    // for 10 steps, yet still stop a ray, as a static collider does.
    rb->setEnabled(false);
    EXPECT_EQ(deck->attachedRigidbody(), nullptr);
    steps(10);
    EXPECT_EQ(cart.position(), at);
    ASSERT_TRUE(Physics::raycast(at + Vec3(0, 5, 0), at - Vec3(0, 5, 0)));
    EXPECT_EQ(Physics::bodyCount(), 0);
}

TEST_F(PhysicsWorldTest, MovedStaticCollidersFollowTheirObjects) {
    SceneObject gate = object("Gate", Vec3(0.0f, 1.0f, 0.0f));
    addBox(gate, Vec3(1.0f));
    // This step puts the gate into the world at x = 0 first; without it the later miss at x = 0
    // would not show that the old place was left.
    steps(1);
    gate.setPosition(Vec3(5.0f, 1.0f, 0.0f));
    steps(1);
    EXPECT_TRUE(Physics::raycast(Vec3(5.0f, 5.0f, 0.0f), Vec3(5.0f, -5.0f, 0.0f)));
    EXPECT_FALSE(Physics::raycast(Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -5.0f, 0.0f)));

    // A sleeping body whose support moves away wakes up and falls.
    SceneObject shelf = object("Shelf", Vec3(20.0f, -0.5f, 0.0f));
    addBox(shelf, Vec3(4.0f, 1.0f, 4.0f));
    RigidBody* crate = box("Crate", Vec3(20.0f, 0.5f, 0.0f));
    // Four seconds for the crate to settle and fall asleep. The assertion after it matters,
    // because a crate that was still awake would fall anyway and prove nothing about waking.
    steps(200);
    ASSERT_TRUE(crate->isSleeping());
    shelf.setPosition(Vec3(20.0f, -0.5f, 30.0f));
    // Twenty steps of free fall drop the crate by about 0.82, from 0.5 to about -0.32, so being
    // below 0 means it woke promptly.
    steps(20);
    EXPECT_LT(crate->object().position().y, 0.0f);
}

TEST_F(PhysicsWorldTest, ANewSceneGetsAFreshWorldAndSurvivorsComeAlong) {
    RigidBody* keeper = box("Keeper", Vec3(0.0f, 50.0f, 0.0f));
    keeper->object().dontDestroyOnLoad();
    box("Local", Vec3(3.0f, 50.0f, 0.0f));
    steps(5);
    const uint32_t generation = Physics::worldGeneration();
    const std::string path = tempFile("empty_scene.json", R"({ "objects": [ { "name": "Nothing" } ] })");
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Next", 6, err)) << err;
    EXPECT_NE(Physics::worldGeneration(), generation);
    // Only Keeper is left: Local went with its scene, and the loaded object has no collider.
    EXPECT_EQ(Physics::worldObjectCount(), 1);
    const float y = keeper->object().position().y;
    // There is no floor, so Keeper must go on falling; standing still would mean it is listed in
    // the new world but not simulated.
    steps(5);
    EXPECT_LT(keeper->object().position().y, y);
}

TEST_F(PhysicsWorldTest, ScenarioMovePutsTheBodyThereAndExpectKinematicReadsIt) {
    // Must come before the lookups below, which expect to find the physics commands registered.
    registerPhysicsScenarioCommands();
    RigidBody* rb = box("Truck", Vec3(0.0f, 1.0f, 0.0f), Vec3(1.0f), 1.0f, false);
    SceneObject marker = object("Marker", Vec3(-4.0f, 2.0f, 7.0f));
    const scenario::CommandFn* move = scenario::findCommand("move");
    const scenario::CommandFn* moveto = scenario::findCommand("moveto");
    const scenario::ExpectFn* kinematic = scenario::findExpectation("kinematic");
    ASSERT_TRUE(move && moveto && kinematic);

    (*move)({"/Truck", "8", "1", "-2"});
    EXPECT_EQ(rb->object().position(), Vec3(8.0f, 1.0f, -2.0f));
    RaycastHit hit = Physics::raycast(Vec3(8.0f, 5.0f, -2.0f), Vec3(8.0f, -5.0f, -2.0f));
    EXPECT_EQ(hit.body, rb->object());   // the body went too, before any step
    // With gravity off and no velocity the step must leave the truck in place; an old body pose
    // written back to the object would show here.
    steps(1);
    EXPECT_EQ(rb->object().position(), Vec3(8.0f, 1.0f, -2.0f));
    (*moveto)({"/Truck", "/Marker"});
    EXPECT_EQ(rb->position(), marker.position());

    std::string expected, got;
    EXPECT_TRUE((*kinematic)({"/Truck", "false"}, expected, got));
    // Set with no step after it: the expectation has to read the field as it now stands.
    rb->isKinematic = true;
    EXPECT_FALSE((*kinematic)({"/Truck", "false"}, expected, got));
    EXPECT_EQ(expected, "kinematic false");
    EXPECT_EQ(got, "kinematic true");

    // Malformed input throws instead of returning false: a missing coordinate, a word for a
    // number, an unknown object, an object without a RigidBody, and a value other than true or
    // false.
    EXPECT_THROW((*move)({"/Truck", "1", "2"}), scenario::ScenarioError);
    EXPECT_THROW((*move)({"/Truck", "1", "x", "2"}), scenario::ScenarioError);
    EXPECT_THROW((*move)({"/Nobody", "1", "2", "3"}), scenario::ScenarioError);
    EXPECT_THROW((*kinematic)({"/Marker", "true"}, expected, got), scenario::ScenarioError);
    EXPECT_THROW((*kinematic)({"/Truck", "yes"}, expected, got), scenario::ScenarioError);
}

} // namespace
} // namespace ll::test
