#include <algorithm>

#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

using Kinds = std::vector<std::string>;

class ContactTest : public PhysicsTest {
protected:
    // A static trigger volume (4 m cube) at x = 0 and a truck to the left of it: a body on the root
    // object with its collider on a child, rolling right without gravity.
    void SetUp() override {
        PhysicsTest::SetUp();
        goal = object("Goal", Vec3(0.0f, 1.0f, 0.0f));
        goal.setTag("Finish");
        addBox(goal, Vec3(4.0f), true);
        goalProbe = probe(goal);
        truck = object("Truck", Vec3(-6.0f, 1.0f, 0.0f));
        truck.setTag("Player");
        hull = object("Hull", Vec3(0.0f, 0.0f, 0.0f), truck);
        addBox(hull, Vec3(2.0f, 1.0f, 1.0f));
        body = addBody(truck, 1500.0f, false);
        truckProbe = probe(truck);
        hullProbe = probe(hull);
    }
    SceneObject goal, truck, hull;
    RigidBody* body = nullptr;
    ContactProbe *goalProbe = nullptr, *truckProbe = nullptr, *hullProbe = nullptr;
};

TEST_F(ContactTest, TriggerReportsTheBodyAndTheChildColliderOnEverySide) {
    body->setVelocity(Vec3(5.0f, 0.0f, 0.0f));
    // The hull's front starts 3 m from the volume: it touches after 30 steps, seen in the 31st.
    steps(30);
    EXPECT_TRUE(goalProbe->records.empty());
    steps(2);
    ASSERT_EQ(goalProbe->kinds(), Kinds{"triggerEnter"});
    const Contact& atGoal = goalProbe->records[0].contact;
    EXPECT_EQ(atGoal.collider, hull);   // the entering collider's object
    EXPECT_EQ(atGoal.body, truck);      // the object of its rigid body
    EXPECT_EQ(atGoal.object(), truck);
    EXPECT_NEAR(atGoal.relativeVelocity.x, 5.0f, 1e-3f);

    // The truck hears it once on the body's object and once on the collider's object.
    ASSERT_EQ(truckProbe->kinds(), Kinds{"triggerEnter"});
    ASSERT_EQ(hullProbe->kinds(), Kinds{"triggerEnter"});
    EXPECT_EQ(truckProbe->records[0].contact.collider, goal);
    EXPECT_FALSE(truckProbe->records[0].contact.body);   // the volume is static
    EXPECT_EQ(truckProbe->records[0].contact.object(), goal);

    // A trigger does not push: the truck keeps its speed through the volume and out.
    steps(100);
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f);
    EXPECT_EQ(goalProbe->kinds(), (Kinds{"triggerEnter", "triggerExit"}));
    EXPECT_EQ(truckProbe->kinds(), (Kinds{"triggerEnter", "triggerExit"}));
    EXPECT_EQ(goalProbe->records[1].contact.collider, hull);
    EXPECT_EQ(goalProbe->records[1].contact.body, truck);
}

TEST_F(ContactTest, BodyMadeKinematicInsideTheVolumeStaysInside) {
    body->setVelocity(Vec3(5.0f, 0.0f, 0.0f));
    steps(60);
    ASSERT_EQ(goalProbe->count("triggerEnter"), 1);
    body->isKinematic = true;   // the destination's stop
    steps(50);
    EXPECT_EQ(goalProbe->kinds(), Kinds{"triggerEnter"});
    body->isKinematic = false;
    steps(10);
    EXPECT_EQ(goalProbe->kinds(), Kinds{"triggerEnter"});
}

TEST_F(ContactTest, TriggerOnARigidBodyReportsStaticSolidsAndIgnoresItsOwnBody) {
    // A sensor child on the truck (a trigger of the body) and a wall ahead.
    SceneObject sensor = object("Sensor", Vec3(1.5f, 0.0f, 0.0f), truck);
    addBox(sensor, Vec3(1.0f), true);
    ContactProbe* sensorProbe = probe(sensor);
    SceneObject wall = object("Wall", Vec3(-2.5f, 1.0f, 0.0f));
    addBox(wall, Vec3(0.2f, 3.0f, 3.0f));
    goal.setActive(false);
    body->setVelocity(Vec3(1.0f, 0.0f, 0.0f));
    steps(75);   // the sensor's front (at -4) passes the wall's face (at -2.6); the hull's does not
    ASSERT_EQ(sensorProbe->count("triggerEnter"), 1);
    EXPECT_NEAR(body->velocity().x, 1.0f, 1e-4f);
    EXPECT_EQ(sensorProbe->first("triggerEnter")->contact.collider, wall);
    EXPECT_EQ(truckProbe->count("triggerEnter"), 1);   // the body's object hears its trigger too
    EXPECT_EQ(hullProbe->count("triggerEnter"), 0);    // the hull itself touched nothing yet
}

TEST_F(ContactTest, CollisionsBeginAndEndWithPointNormalAndRelativeVelocity) {
    SceneObject ground = floor();
    ContactProbe* groundProbe = probe(ground);
    goal.setActive(false);
    SceneObject ball = object("Ball", Vec3(0.0f, 2.0f, 3.0f));
    ball.addComponent<SphereCollider>()->radius = 0.5f;
    RigidBody* rb = addBody(ball, 1.0f);
    ContactProbe* ballProbe = probe(ball);
    steps(40);
    ASSERT_EQ(ballProbe->count("collisionEnter"), 1);
    ASSERT_EQ(groundProbe->count("collisionEnter"), 1);
    const Contact& onBall = ballProbe->first("collisionEnter")->contact;
    EXPECT_EQ(onBall.collider, ground);
    EXPECT_FALSE(onBall.body);
    EXPECT_NEAR(onBall.normal.y, 1.0f, 1e-3f);   // from the ground towards the ball
    EXPECT_NEAR(onBall.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(onBall.point.z, 3.0f, 0.05f);
    EXPECT_GT(onBall.relativeVelocity.y, 3.0f);   // the ground, seen from the falling ball, rises
    const Contact& onGround = groundProbe->first("collisionEnter")->contact;
    EXPECT_EQ(onGround.collider, ball);
    EXPECT_EQ(onGround.body, ball);
    EXPECT_NEAR(onGround.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(onGround.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-4f);

    steps(20);   // resting contact does not flicker
    EXPECT_EQ(ballProbe->kinds(), Kinds{"collisionEnter"});
    rb->teleport(Vec3(0.0f, 5.0f, 3.0f));
    steps(1);
    EXPECT_EQ(ballProbe->kinds(), (Kinds{"collisionEnter", "collisionExit"}));
    EXPECT_EQ(groundProbe->kinds(), (Kinds{"collisionEnter", "collisionExit"}));
    EXPECT_EQ(groundProbe->records[1].contact.collider, ball);
}

TEST_F(ContactTest, AKinematicWalkerRunsIntoTheTruckAndCrossesTriggersButNotWalls) {
    // Pedestrians are kinematic bodies that code walks about.
    SceneObject walker = object("Walker", Vec3(-6.0f, 1.0f, 3.0f));
    walker.setTag("Pedestrain");
    walker.addComponent<CapsuleCollider>();
    RigidBody* legs = addBody(walker);
    legs->isKinematic = true;
    ContactProbe* walkerProbe = probe(walker);
    SceneObject wall = object("Wall", Vec3(0.0f, 1.0f, 8.0f));
    addBox(wall, Vec3(6.0f, 2.0f, 1.0f));
    // Towards the truck, 4 cm a step.
    for (int i = 0; i < 80 && truckProbe->count("collisionEnter") == 0; ++i) {
        legs->movePosition(walker.position() + Vec3(0.0f, 0.0f, -0.04f));
        steps(1);
    }
    ASSERT_EQ(truckProbe->count("collisionEnter"), 1);
    EXPECT_EQ(truckProbe->first("collisionEnter")->contact.object(), walker);
    EXPECT_EQ(truckProbe->first("collisionEnter")->contact.object().tag(), "Pedestrain");
    EXPECT_EQ(walkerProbe->first("collisionEnter")->contact.collider, hull);

    // Through the goal volume and into the wall: the volume reports, the static wall does not.
    walkerProbe->records.clear();
    legs->teleport(Vec3(0.0f, 1.0f, 5.0f));
    for (int i = 0; i < 200; ++i) {
        legs->movePosition(walker.position() + Vec3(0.0f, 0.0f, -0.05f));
        steps(1);
    }
    for (int i = 0; i < 300; ++i) {
        legs->movePosition(walker.position() + Vec3(0.0f, 0.0f, 0.05f));
        steps(1);
    }
    EXPECT_EQ(walkerProbe->count("triggerEnter"), 2);
    EXPECT_EQ(walkerProbe->count("collisionEnter"), 0);
    EXPECT_GT(walker.position().z, 8.0f);   // walked through the wall: nothing stops a kinematic body
}

TEST_F(ContactTest, EachColliderPairEndsOnItsOwn) {
    // Resting across two blocks, then one block is taken away: one contact ends, one remains.
    goal.setActive(false);
    SceneObject left = object("Left", Vec3(-1.0f, 0.5f, 0.0f));
    addBox(left, Vec3(1.0f));
    SceneObject right = object("Right", Vec3(1.0f, 0.5f, 0.0f));
    addBox(right, Vec3(1.0f));
    RigidBody* plank = box("Plank", Vec3(0.0f, 1.2f, 0.0f), Vec3(3.0f, 0.2f, 1.0f));
    ContactProbe* p = probe(plank->object());
    steps(30);
    ASSERT_EQ(p->count("collisionEnter"), 2);
    right.setActive(false);
    steps(1);
    ASSERT_EQ(p->count("collisionExit"), 1);
    EXPECT_EQ(p->records.back().contact.collider, right);
}

TEST_F(ContactTest, ManyPairsBeginOnceEachAndEndOnTheirOwn) {
    // Forty crates on a floor: many more touching pairs than a handful, most going on step after
    // step while some end and begin again.
    goal.setActive(false);
    truck.setActive(false);
    ContactProbe* groundProbe = probe(floor());
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 40; ++i)
        crates.push_back(box("Crate" + std::to_string(i), Vec3(-15.0f + 1.5f * (i % 20), 0.51f, i < 20 ? -3.0f : 3.0f)));
    auto named = [&](const std::string& kind) {
        std::vector<std::string> names;
        for (const ContactRecord& r : groundProbe->records)
            if (r.kind == kind) names.push_back(r.contact.collider.name());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> all, odd;
    for (int i = 0; i < 40; ++i) all.push_back("Crate" + std::to_string(i));
    for (int i = 1; i < 40; i += 2) odd.push_back("Crate" + std::to_string(i));
    std::sort(all.begin(), all.end());
    std::sort(odd.begin(), odd.end());
    steps(30);
    EXPECT_EQ(named("collisionEnter"), all);
    EXPECT_TRUE(named("collisionExit").empty());

    // Every other crate is lifted: those pairs end, the others go on without a word.
    for (int i = 1; i < 40; i += 2) crates[i]->teleport(crates[i]->position() + Vec3(0.0f, 3.0f, 0.0f));
    steps(1);
    EXPECT_EQ(named("collisionExit"), odd);
    EXPECT_EQ(groundProbe->count("collisionEnter"), 40);
    // They fall back and touch again, each once.
    steps(60);
    EXPECT_EQ(groundProbe->count("collisionEnter"), 60);
    EXPECT_EQ(groundProbe->count("collisionExit"), 20);
    for (const RigidBody* c : crates) EXPECT_NEAR(c->position().y, 0.5f, 0.05f);
}

TEST_F(ContactTest, AColliderThatChangesBodiesWhileTouchingEndsAsPartOfItsNewBody) {
    body->teleport(Vec3(0.0f, 1.0f, 0.0f));
    steps(1);
    ASSERT_EQ(goalProbe->count("triggerEnter"), 1);
    ASSERT_EQ(goalProbe->records[0].contact.body, truck);
    // The hull gets a body of its own: the same collider pair goes on touching.
    RigidBody* own = addBody(hull, 200.0f, false);
    steps(2);
    EXPECT_EQ(goalProbe->kinds(), Kinds{"triggerEnter"});
    own->teleport(Vec3(-12.0f, 1.0f, 0.0f));
    steps(1);
    ASSERT_EQ(goalProbe->kinds(), (Kinds{"triggerEnter", "triggerExit"}));
    EXPECT_EQ(goalProbe->records[1].contact.collider, hull);
    EXPECT_EQ(goalProbe->records[1].contact.body, hull);   // no longer the truck's
}

TEST_F(ContactTest, DeactivatingTakesObjectsOutOfTheWorldAndReactivatingPutsThemBack) {
    const int before = Physics::worldObjectCount();
    ASSERT_EQ(before, 2);   // the goal volume and the truck
    ASSERT_TRUE(Physics::raycast(Vec3(-6.0f, 5.0f, 0.0f), Vec3(-6.0f, -5.0f, 0.0f)));
    truck.setActive(false);
    EXPECT_EQ(Physics::worldObjectCount(), 1);
    EXPECT_EQ(Physics::bodyCount(), 0);
    EXPECT_FALSE(Physics::raycast(Vec3(-6.0f, 5.0f, 0.0f), Vec3(-6.0f, -5.0f, 0.0f)));
    steps(5);
    truck.setActive(true);
    EXPECT_TRUE(Physics::raycast(Vec3(-6.0f, 5.0f, 0.0f), Vec3(-6.0f, -5.0f, 0.0f)));
    EXPECT_EQ(Physics::worldObjectCount(), 2);

    // Deactivating a child collider takes that part off its body.
    hull.setActive(false);
    EXPECT_FALSE(Physics::raycast(Vec3(-6.0f, 5.0f, 0.0f), Vec3(-6.0f, -5.0f, 0.0f)));
    EXPECT_EQ(Physics::bodyCount(), 1);
    hull.setActive(true);

    goal.destroy();
    steps(1);   // destruction at the end of the frame
    EXPECT_EQ(Physics::worldObjectCount(), 1);
    EXPECT_EQ(Physics::colliderCount(), 1);
}

TEST_F(ContactTest, LeavingTheWorldEndsContactsForTheSideThatStays) {
    body->teleport(Vec3(0.0f, 1.0f, 0.0f));
    steps(1);
    ASSERT_EQ(goalProbe->count("triggerEnter"), 1);
    truck.setActive(false);
    steps(1);
    EXPECT_EQ(goalProbe->kinds(), (Kinds{"triggerEnter", "triggerExit"}));
    EXPECT_EQ(goalProbe->records[1].contact.collider, hull);
    EXPECT_EQ(truckProbe->count("triggerExit"), 0);   // inactive objects hear nothing
    truck.setActive(true);
    steps(1);
    EXPECT_EQ(goalProbe->count("triggerEnter"), 2);
}

TEST_F(ContactTest, AHandlerMayDestroyOrDeactivateWhatItTouches) {
    // The truck's probes die with it: they note what they hear in a list that outlives them.
    std::vector<std::string> heard;
    auto note = [&heard](ContactProbe& self, const ContactRecord& r) { heard.push_back(self.object().name() + ":" + r.kind); };
    truckProbe->onContact = note;
    hullProbe->onContact = note;
    // The goal (registered first) reacts before the truck hears anything.
    goalProbe->onContact = [&](ContactProbe& self, const ContactRecord& r) {
        note(self, r);
        if (r.kind != "triggerEnter") return;
        r.contact.object().destroy();
        r.contact.collider.setActive(false);
    };
    body->teleport(Vec3(0.0f, 1.0f, 0.0f));
    steps(1);
    // The hull was deactivated before its turn; the truck stays active until the end of the frame.
    EXPECT_EQ(heard, (Kinds{"Goal:triggerEnter", "Truck:triggerEnter"}));
    EXPECT_FALSE(truck);   // gone at the end of that frame
    steps(3);
    EXPECT_EQ(goalProbe->kinds(), (Kinds{"triggerEnter", "triggerExit"}));
    EXPECT_EQ(Physics::bodyCount(), 0);
}

TEST_F(ContactTest, AHandlerMayDestroyItsOwnObjectAndOthersDuringOneStep) {
    // Several bodies enter at once; the first report destroys every one of them.
    std::vector<SceneObject> crates;
    for (int i = 0; i < 4; ++i) crates.push_back(box("Crate" + std::to_string(i), Vec3(0.0f, 1.0f, 0.0f))->object());
    Physics::setGravity(Vec3(0.0f));
    goalProbe->onContact = [&](ContactProbe& self, const ContactRecord&) {
        for (SceneObject c : crates)
            if (c) c.destroy();
        self.object().destroy();
    };
    steps(1);
    EXPECT_FALSE(goal);
    for (SceneObject c : crates) EXPECT_FALSE(c);
    steps(2);
}

} // namespace
} // namespace ll::test
