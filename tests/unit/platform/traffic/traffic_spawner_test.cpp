/*
 * Builds small road and pavement networks in code, puts a TrafficSpawner on them and steps the
 * physics world to see how cars and people behave. A test first calls network() or straight(),
 * which set net, then spawner(), and runs at least one step before it reads cars() or
 * pedestrians(). After that it samples positions, speeds and lanes between steps and compares them
 * with the geometry it laid out. Turns and routes are asked of RoadNetwork directly, without a
 * spawner. A step is 0.02 s, so 50 steps make a second; lengths are in metres.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/mesh_renderer.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/traffic/traffic_stop.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

class TrafficTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Without gravity the boxes placed at a height of 1 m stay where they are put, with no
        // ground under them. The obstacle test compares such a position exactly.
        Physics::setGravity(Vec3(0.0f));
    }

    // Nodes are points and roads is a flat list of node index pairs: {1, 0, 0, 2} is a road from
    // node 1 to 0 and one from 0 to 2. The object's name matters, since the broken network test
    // expects "/Roads" in the log.
    RoadNetwork* network(std::vector<Vec3> nodes, std::vector<int> roads) {
        SceneObject o = object("Roads");
        net = o.addComponent<RoadNetwork>();
        net->nodes = std::move(nodes);
        net->roads = std::move(roads);
        return net;
    }
    // A straight two-way street along Z from -length to +length.
    RoadNetwork* straight(float length) { return network({{0, 0, -length}, {0, 0, length}}, {0, 1}); }

    // The object's position is the centre the traffic gathers round. The least spawn distance is
    // held to half the radius, so that a small radius still leaves a ring to spawn in: a radius of
    // 120 gives 40, a radius of 30 gives 15.
    TrafficSpawner* spawner(const Vec3& at, int cars, int people, float radius = 120.0f, float despawn = 160.0f) {
        SceneObject o = object("TrafficSpawner", at);
        auto* s = o.addComponent<TrafficSpawner>();
        s->carCount = cars;
        s->pedestrianCount = people;
        s->spawnRadius = radius;
        s->despawnRadius = despawn;
        s->minSpawnDistance = std::min(40.0f, radius * 0.5f);
        return s;
    }

    // Bumper-to-bumper distances of cars one behind the other in the same lane.
    static float closestFollowing(const TrafficSpawner& s) {
        // Stays at this huge value when no car follows another, which would satisfy any lower
        // bound. A caller needs an upper bound as well to know that a pair was measured.
        float closest = 1e9f;
        const auto cars = s.cars();
        for (const auto& a : cars)
            for (const auto& b : cars) {
                if (a.object == b.object || a.turning || b.turning || a.lane != b.lane) continue;
                const Vec3 d = b.object.position() - a.object.position();
                // Counts b only when it is ahead of a, so a pair is measured once, from the car
                // behind.
                if (glm::dot(d, a.object.forward()) <= 0.0f) continue;
                // Centre to centre less half a body at each end: centres 10 m apart leave a gap of
                // 5.7 m.
                closest = std::min(closest, glm::length(d) - 4.3f);   // body length of the plain cars
            }
        return closest;
    }

    // Null until network() or straight() has run; the component belongs to the "Roads" object.
    RoadNetwork* net = nullptr;
};

TEST_F(TrafficTest, CarsDriveOnTheRightOfTheirLaneAndKeepTheirDistance) {
    straight(400.0f);
    // The street is 800 m long and the despawn radius 300 m, so ten cars have room to catch each
    // other up before they are recycled.
    TrafficSpawner* s = spawner(Vec3(0.0f), 10, 0, 150.0f, 300.0f);
    s->carModels = {"car_red", "car_blue"};
    steps(1);
    ASSERT_EQ(s->cars().size(), 10u);
    // Keyed by object index, so that a car is matched with itself whatever its place in cars().
    std::map<uint32_t, Vec3> last;
    std::map<uint32_t, float> travelled;
    for (const auto& c : s->cars()) last[c.object.index()] = c.object.position();

    float closest = 1e9f;
    // 40 rounds of 25 steps are 20 s of driving, sampled every half second.
    for (int i = 0; i < 40; ++i) {
        steps(25);
        for (const auto& c : s->cars()) {
            const Vec3 p = c.object.position();
            const Vec3 f = c.object.forward();
            // Heading +Z keeps to x = +2, heading -Z to x = -2 (traffic drives on the right).
            ASSERT_NEAR(std::fabs(f.z), 1.0f, 1e-3f) << c.object.name();
            EXPECT_NEAR(p.x, f.z > 0 ? 2.0f : -2.0f, 1e-3f) << c.object.name();
            EXPECT_NEAR(p.y, 0.0f, 1e-3f);
        }
        closest = std::min(closest, closestFollowing(*s));
        for (const auto& c : s->cars()) {
            const float step = glm::length(c.object.position() - last[c.object.index()]);
            // 20 m in half a second would be 40 m/s, so a longer step is taken as a recycling jump
            // and left out of the distance driven.
            if (step < 20.0f) travelled[c.object.index()] += step;   // a recycled car jumps
            last[c.object.index()] = c.object.position();
        }
    }
    // Cars of different cruising speeds catch each other up and then follow at a distance.
    EXPECT_GE(closest, s->carGap - 0.6f);
    EXPECT_LT(closest, 12.0f) << "no car ever caught up with another: the test shows nothing";
    // 100 m in 20 s is an average of 5 m/s, so a car stuck for most of the run fails here.
    for (const auto& [car, metres] : travelled) EXPECT_GT(metres, 100.0f) << "car " << car;
}

// One way of blocking the lane; the name becomes the suffix of the test's name.
struct ObstacleCase {
    const char* name;
    bool tagPlayer;   // a "Player"-tagged object (seen by position) or a plain body (seen by the ray)
};

class TrafficObstacleTest : public TrafficTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(TrafficObstacleTest, CarStopsBehindWhatIsInItsLaneAndGoesOnWhenItIsGone) {
    straight(300.0f);
    // The car starts within about 30 m of the centre, so the obstacle 60 m along its heading is in
    // front of it. The despawn radius of 1000 m keeps the car from being recycled while it waits.
    TrafficSpawner* s = spawner(Vec3(0.0f), 1, 0, 30.0f, 1000.0f);
    steps(1);
    ASSERT_EQ(s->cars().size(), 1u);
    SceneObject car = s->cars()[0].object;
    // Something standing in the car's lane 60 m ahead of the centre.
    const float dir = car.forward().z > 0 ? 1.0f : -1.0f;
    // Lanes lie 2 m to the right of the road's middle: a car heading +Z drives at x = 2, one
    // heading -Z at x = -2. Multiplying by dir puts the obstacle in the car's own lane either way.
    const Vec3 at(2.0f * dir, 1.0f, 60.0f * dir);
    SceneObject block;
    if (GetParam().tagPlayer) {
        block = object("Player", at);
        block.setTag("Player");
    } else {
        block = box("Block", at, Vec3(2.0f), 2000.0f, false)->object();
    }
    steps(1000);
    // Exact equality is meant: a body nudged even slightly by the car would no longer be at its
    // starting point.
    ASSERT_EQ(block.position(), at) << "the kinematic car pushed the body";
    // From face to face: centres 8.15 m apart leave 5 m between the block and the bumper.
    const float gap = std::fabs(block.position().z - car.position().z) - 1.0f - 2.15f;   // half the block, half the car
    EXPECT_EQ(s->cars()[0].speed, 0.0f);
    if (GetParam().tagPlayer) {
        // Seen by position: kept back by the length a player's truck may have.
        EXPECT_GT(gap, 0.5f);
        EXPECT_LT(gap, 12.0f);
    } else {
        // The ray meets the body's real surface, so the car should stop close to its set gap, not
        // merely within a wide range.
        EXPECT_NEAR(gap, s->carGap, 1.2f);
    }
    // Take it away: the car drives on.
    block.setPosition(Vec3(800.0f, 1.0f, 0.0f));
    steps(200);
    EXPECT_GT(s->cars()[0].speed, 3.0f);
}

// GoogleTest needs these suffixes to be unique and free of spaces and punctuation, so a new case
// needs a plain name.
INSTANTIATE_TEST_SUITE_P(Kinds, TrafficObstacleTest,
                         ::testing::Values(ObstacleCase{"Body", false}, ObstacleCase{"Player", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficTest, CarsWaitAtARedSignalAndCrossOnGreen) {
    // A junction at the origin with streets to the south, north, east and west.
    network({{0, 0, 0}, {0, 0, -120}, {0, 0, 120}, {120, 0, 0}, {-120, 0, 0}}, {1, 0, 0, 2, 0, 3, 0, 4});
    // Its active flag is the signal: the stop holds the lane while this object is active and lets
    // go once it is switched off.
    SceneObject red = object("RedPhase");
    SceneObject stopLine = object("SouthStop", Vec3(2.0f, 0.0f, -6.0f));   // faces +Z: holds the northbound lane
    auto* stop = stopLine.addComponent<TrafficStop>();
    stop->redWhile = {red};
    // The lane from node 1 in the south to node 0 at the junction is looked up by its ends, so the
    // test does not depend on the order in which lanes are built.
    int northbound = -1;
    for (int i = 0; i < static_cast<int>(net->lanes().size()); ++i)
        if (net->lanes()[i].from == 1 && net->lanes()[i].to == 0) northbound = i;
    ASSERT_GE(northbound, 0);
    // If the stop were tied to another lane, the red signal would hold nobody here and the counts
    // below would mean nothing.
    ASSERT_EQ(net->stopOf(northbound), stop);

    TrafficSpawner* s = spawner(Vec3(0.0f), 8, 0, 110.0f, 1000.0f);
    int ranTheRed = 0;
    bool someoneWaited = false;
    // 60 s, looked at after each step so that a short run through the red cannot fall between two
    // samples.
    for (int i = 0; i < 3000; ++i) {
        steps(1);
        for (const auto& c : s->cars()) {
            if (c.lane != northbound) continue;
            // A car in the junction still carries the index of the lane it came from, so turning
            // together with northbound means it has passed the line. The count is in car-steps,
            // not cars.
            if (c.turning) ++ranTheRed;
            // Distance driven along the lane. It runs towards +Z, so the z difference from its
            // start is enough.
            const float s0 = glm::dot(c.object.position() - net->lanes()[northbound].start, Vec3(0, 0, 1));
            // Standing in the last metre singles out the car held by the signal from those queuing
            // behind it.
            if (c.speed == 0.0f && s0 > net->lanes()[northbound].length - 1.0f) someoneWaited = true;
        }
    }
    EXPECT_EQ(ranTheRed, 0);
    ASSERT_TRUE(someoneWaited) << "no car came to the red signal";

    red.setActive(false);
    bool crossed = false;
    for (int i = 0; i < 1000 && !crossed; ++i) {
        steps(1);
        for (const auto& c : s->cars()) crossed = crossed || (c.lane == northbound && c.turning);
    }

    EXPECT_TRUE(crossed);
}

TEST_F(TrafficTest, CarsFarBehindAreRecycledAheadOfAMovingCentre) {
    // 4 km of street, so that neither the drive to z = 600 nor the jump to z = -1500 takes the
    // centre off it.
    straight(2000.0f);
    TrafficSpawner* s = spawner(Vec3(0.0f), 10, 0, 100.0f, 140.0f);
    steps(1);
    // The centre drives north at 30 m/s for 20 s.
    for (int i = 0; i < 1000; ++i) {
        // 0.6 m a step at 50 steps a second makes 30 m/s, and 1000 steps make 600 m, several times
        // the despawn radius.
        s->object().setPosition(s->object().position() + Vec3(0.0f, 0.0f, 0.6f));
        steps(1);
        for (const auto& c : s->cars())
            ASSERT_LE(glm::length(c.object.position() - s->center()), s->despawnRadius + 1.0f) << "step " << i;
    }
    EXPECT_GT(s->recycledCount(), 5);
    steps(100);
    // Recycling moves cars instead of adding or losing them, so the count is still the one asked
    // for.
    EXPECT_EQ(s->cars().size(), 10u);
    for (const auto& c : s->cars()) EXPECT_LE(glm::length(c.object.position() - s->center()), s->despawnRadius);

    // A jump (the vehicle put on its spawn point) gathers the traffic round the new place at once.
    s->object().setPosition(Vec3(0.0f, 0.0f, -1500.0f));
    // A single step has to be enough. The centre has jumped about 2100 m, which puts the old cars
    // far outside the despawn radius, and the check below uses the tighter spawn radius.
    steps(1);
    EXPECT_EQ(s->cars().size(), 10u);
    for (const auto& c : s->cars()) EXPECT_LE(glm::length(c.object.position() - s->center()), s->spawnRadius + 1.0f);
}

TEST_F(TrafficTest, SwitchingOffHidesAndFreezesTheTrafficAndSwitchingOnBringsItBack) {
    straight(400.0f);
    // Walk nodes and walkways use the same pair layout as nodes and roads; this is one pavement
    // beside the street.
    net->walkNodes = {{6, 0.15f, -200}, {6, 0.15f, 200}};
    net->walkways = {0, 1};
    TrafficSpawner* s = spawner(Vec3(0.0f), 6, 4, 100.0f, 300.0f);
    steps(10);
    ASSERT_EQ(s->cars().size(), 6u);
    ASSERT_EQ(s->pedestrians().size(), 4u);
    // Taken with six cars and four people on. The checks for minus ten below therefore expect one
    // renderer and one body from each of them.
    const int bodiesOn = Physics::bodyCount();
    const size_t drawnOn = MeshRenderer::active().size();

    // Disabling the component and deactivating its object are separate ways to switch off, and
    // both must have the same effect.
    struct Way { const char* name; std::function<void(bool)> set; };
    const Way ways[] = {{"component", [&](bool on) { s->setEnabled(on); }},
                        {"object", [&](bool on) { s->object().setActive(on); }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.set(false);
        EXPECT_FALSE(s->pool().activeInHierarchy());
        for (const auto& c : s->cars()) EXPECT_FALSE(c.object.activeInHierarchy());
        EXPECT_EQ(MeshRenderer::active().size(), drawnOn - 10);
        EXPECT_EQ(Physics::bodyCount(), bodiesOn - 10);
        // Compared by index later, so cars() has to keep its order while the traffic is off and
        // after it returns.
        std::vector<Vec3> frozen;
        for (const auto& c : s->cars()) frozen.push_back(c.object.position());
        steps(100);
        for (size_t i = 0; i < frozen.size(); ++i) EXPECT_EQ(s->cars()[i].object.position(), frozen[i]);

        way.set(true);
        EXPECT_TRUE(s->pool().activeInHierarchy());
        // Back to exactly the first counts: nothing was left out and nothing was created twice.
        EXPECT_EQ(MeshRenderer::active().size(), drawnOn);
        EXPECT_EQ(Physics::bodyCount(), bodiesOn);
        steps(100);
        float travelled = 0.0f;
        for (size_t i = 0; i < frozen.size(); ++i) travelled += glm::length(s->cars()[i].object.position() - frozen[i]);
        // Six cars in 2 s must cover 30 m between them; a single slow car does not fail the test.
        EXPECT_GT(travelled, 6 * 5.0f);
    }
}

TEST_F(TrafficTest, TheTrafficStaysPutWhenTheSpawnerMovesUnderAnotherParent) {
    straight(400.0f);
    TrafficSpawner* s = spawner(Vec3(0.0f), 4, 0, 100.0f, 300.0f);
    steps(1);
    SceneObject rig = object("Rig", Vec3(0.0f, 0.0f, 30.0f));
    s->attachTo(rig);
    EXPECT_EQ(s->object().parent(), rig);
    // The spawner sat at the origin and keeps its local position, so under the rig its centre
    // becomes the rig's own place.
    EXPECT_EQ(s->center(), Vec3(0.0f, 0.0f, 30.0f));
    // Noted after attaching and compared without a step in between, so a difference can only come
    // from moving the rig.
    std::vector<Vec3> before;
    for (const auto& c : s->cars()) before.push_back(c.object.position());
    rig.setPosition(Vec3(0.0f, 0.0f, 40.0f));
    // The cars go their own way: none jumped with the rig.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s->cars()[i].object.position(), before[i]);
    EXPECT_FALSE(s->cars()[0].object.parent() == s->object());
}

class PedestrianTest : public TrafficTest {
protected:
    // Pavements round a block: a square of walk nodes 30 m a side, and a crossing from its east
    // side over the street to a pavement beyond.
    void SetUp() override {
        TrafficTest::SetUp();
        // Must come first, since it creates the net that the lines below fill in.
        straight(400.0f);
        net->walkNodes = {{-15, 0.15f, -15}, {15, 0.15f, -15}, {15, 0.15f, 15}, {-15, 0.15f, 15}, {25, 0.15f, 15}, {25, 0.15f, 60}};
        // The first four pairs close the square, 2-4 is the way over the street and 4-5 the
        // pavement beyond. The crossing has to be listed as a walkway too, and crossings then
        // marks that pair.
        net->walkways = {0, 1, 1, 2, 2, 3, 3, 0, 2, 4, 4, 5};
        net->crossings = {2, 4};
        // Takes the street away again, leaving pavements for people only.
        net->roads.clear();
        net->nodes.clear();
    }
};

TEST_F(PedestrianTest, PeopleAreTaggedKinematicCapsulesWalkingThePavements) {
    TrafficSpawner* s = spawner(Vec3(0.0f), 0, 10, 100.0f, 300.0f);
    steps(1);
    const auto people = s->pedestrians();
    ASSERT_EQ(people.size(), 10u);
    int men = 0, women = 0;
    std::vector<Vec3> start;
    for (SceneObject p : people) {
        // The tags are compared as spelled here, so the spelling must match what the spawner sets.
        men += p.tag() == "Pedestrain";
        women += p.tag() == "FemalePedestrain";
        auto* rb = p.getComponent<RigidBody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isKinematic);
        EXPECT_NE(p.getComponent<CapsuleCollider>(), nullptr);
        auto* mr = p.getComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr);
        EXPECT_EQ(mr->mesh.name, p.tag() == "Pedestrain" ? "person" : "person_female");
        start.push_back(p.position());
    }
    EXPECT_EQ(men, 5);
    EXPECT_EQ(women, 5);
    // Returns the distance in metres to the nearest walkway, not a yes or no.
    auto onPavement = [&](const Vec3& p) {
        float best = 1e9f;
        for (size_t i = 0; i + 1 < net->walkways.size(); i += 2) {
            const Vec3 a = net->walkNodes[net->walkways[i]], b = net->walkNodes[net->walkways[i + 1]];
            // The place of the nearest point along the walkway, clamped so that it stays between
            // the ends. For a person at (15.5, 0.15, 0) beside the east side, t is 0.5, the
            // nearest point (15, 0.15, 0) and the distance 0.5.
            const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
            best = std::min(best, glm::length(p - (a + (b - a) * t)));
        }
        return best;
    };
    for (int i = 0; i < 20; ++i) {
        steps(50);
        for (SceneObject p : people) EXPECT_LT(onPavement(p.position()), 0.7f) << p.name();
    }
    int walked = 0;
    // Measured in a straight line from the start, so somebody who has come back round the block
    // does not count. That is why eight of ten are enough.
    for (size_t i = 0; i < people.size(); ++i) walked += glm::length(people[i].position() - start[i]) > 5.0f;
    EXPECT_GE(walked, 8);
}

TEST_F(PedestrianTest, AVehicleRunningIntoAPersonHearsACollisionWithTheirTag) {
    TrafficSpawner* s = spawner(Vec3(0.0f), 0, 1, 100.0f, 300.0f);
    steps(1);
    ASSERT_EQ(s->pedestrians().size(), 1u);
    SceneObject person = s->pedestrians()[0];
    // A vehicle rolls at the person from 6 m away, across their way.
    const Vec3 at = person.position();
    // Starts 6 m to the person's left and rolls to their right. At 8 m/s the 60 steps below carry
    // it up to 9.6 m, enough to reach them.
    RigidBody* truck = box("Truck", at + Vec3(0.0f, 1.0f, 0.0f) - person.right() * 6.0f, Vec3(2.0f), 3000.0f, false);
    truck->setVelocity(person.right() * 8.0f);
    ContactProbe* probe = this->probe(truck->object());
    steps(60);
    const ContactRecord* hit = probe->first("collisionEnter");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->contact.object(), person);
    EXPECT_EQ(hit->contact.object().tag(), person.tag());
}

TEST_F(PedestrianTest, PeopleWaitToCrossWhileAVehicleIsNearAndCrossOnceItIsGone) {
    TrafficSpawner* s = spawner(Vec3(0.0f), 0, 6, 100.0f, 300.0f);
    SceneObject player = object("Player", Vec3(20.0f, 1.0f, 22.0f));   // on the street beside the crossing
    player.setTag("Player");
    // The crossing runs from x = 15 to x = 25 at z = 15. Leaving out a metre at each end keeps
    // people waiting at the kerb from counting as on it.
    auto onCrossing = [&](const Vec3& p) { return p.x > 16.0f && p.x < 24.0f && std::fabs(p.z - 15.0f) < 1.0f; };
    // 80 s, checked at each step, since one person on the crossing at any moment is a failure.
    for (int i = 0; i < 4000; ++i) {
        steps(1);
        for (SceneObject p : s->pedestrians()) ASSERT_FALSE(onCrossing(p.position())) << "step " << i << " " << p.name();
    }
    player.setPosition(Vec3(500.0f, 1.0f, 0.0f));
    bool crossed = false;
    for (int i = 0; i < 6000 && !crossed; ++i) {
        steps(1);
        for (SceneObject p : s->pedestrians()) crossed = crossed || onCrossing(p.position());
    }
    EXPECT_TRUE(crossed);
}

TEST_F(TrafficTest, ABrokenNetworkIsReportedAndTheRestStillDrives) {
    // The pair 0-1 is sound, 1-7 names a node that does not exist and the last 2 has no partner.
    // The sound road alone gives two lanes, one each way.
    network({{0, 0, -200}, {0, 0, 200}, {50, 0, 0}}, {0, 1, 1, 7, 2});
    // Cleared before lanes() is asked for, because the messages checked below are logged by that
    // call.
    Log::clearCaptured();
    EXPECT_EQ(net->lanes().size(), 2u);
    EXPECT_TRUE(logged("RoadNetwork on /Roads: road 1 joins nodes 1 and 7"));
    EXPECT_TRUE(logged("roads has an odd number of entries"));
    TrafficSpawner* s = spawner(Vec3(0.0f), 3, 0, 100.0f, 300.0f);
    steps(50);
    EXPECT_EQ(s->cars().size(), 3u);
}

TEST_F(TrafficTest, TurnsLeaveAndEnterAlongTheirLanes) {
    // A junction at the origin with streets north, east and west, and a dead end at the north.
    network({{0, 0, 0}, {0, 0, 80}, {80, 0, 0}, {-80, 0, 0}}, {0, 1, 0, 2, 0, 3});
    const auto& lanes = net->lanes();
    // Gives the index of the lane between two nodes, or -1, which the assertions below catch
    // before it is used as an index.
    auto lane = [&](int from, int to) {
        for (int i = 0; i < static_cast<int>(lanes.size()); ++i)
            if (lanes[i].from == from && lanes[i].to == to) return i;
        return -1;
    };
    // A car heading south faces -Z and has -X on its right, so node 3 at x = -80 is the right turn
    // and node 2 the left.
    struct Case { const char* name; int in, out; };
    const Case cases[] = {
        {"turning round at the dead end", lane(0, 1), lane(1, 0)},
        {"right from the south-bound street", lane(1, 0), lane(0, 3)},
        {"left from the south-bound street", lane(1, 0), lane(0, 2)},
        {"straight on from the west", lane(3, 0), lane(0, 2)},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.in, 0) << c.name;
        ASSERT_GE(c.out, 0) << c.name;
        const RoadNetwork::Turn t = net->turn(c.in, c.out);
        // A car following the curve faces along its lane at both ends: no swing round on the spot.
        EXPECT_GT(glm::dot(t.tangent(0.0f), lanes[c.in].dir), 0.999f) << c.name;
        EXPECT_GT(glm::dot(t.tangent(1.0f), lanes[c.out].dir), 0.999f) << c.name;
        // The curve has to join the lanes end to start within a millimetre, or a car would jump on
        // entering or leaving the junction.
        EXPECT_LT(glm::length(t.point(0.0f) - lanes[c.in].end), 1e-3f) << c.name;
        EXPECT_LT(glm::length(t.point(1.0f) - lanes[c.out].start), 1e-3f) << c.name;
    }
    // Round at the dead end the curve swings out past the road's end, within the street's width.
    const RoadNetwork::Turn round = net->turn(lane(0, 1), lane(1, 0));
    float furthest = 0.0f, widest = 0.0f;
    // 33 points along the curve, both ends included.
    for (int k = 0; k <= 32; ++k) {
        const Vec3 p = round.point(k / 32.0f);
        furthest = std::max(furthest, p.z - lanes[lane(0, 1)].end.z);
        widest = std::max(widest, std::fabs(p.x));
    }
    EXPECT_GT(furthest, 1.5f);
    // The lanes run at x = 2 and x = -2, so the curve may bulge forwards but not sideways beyond
    // them.
    EXPECT_LE(widest, 2.0f + 1e-3f);
}

TEST_F(TrafficTest, ACarTurningRoundAtADeadEndSwingsRoundSmoothly) {
    // Only 90 m from end to end, so that one car meets both dead ends within the 30 s below.
    straight(45.0f);
    TrafficSpawner* s = spawner(Vec3(0.0f), 1, 0, 120.0f, 300.0f);
    steps(1);
    ASSERT_EQ(s->cars().size(), 1u);
    const SceneObject car = s->cars()[0].object;
    // Heading in degrees: 0 along +Z and 90 along +X.
    auto yaw = [&] { const Vec3 f = car.forward(); return glm::degrees(std::atan2(f.x, f.z)); };
    float last = yaw(), sharpest = 0.0f, turned = 0.0f;
    for (int i = 0; i < 1500; ++i) {
        steps(1);
        float d = yaw() - last;
        // Brings the change back into -180 to 180 where the heading wraps: from 179 to -179 the
        // difference is -358, which becomes 2.
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        sharpest = std::max(sharpest, std::fabs(d));
        // Adds sizes without signs, so that turns to opposite sides do not cancel out. Two half
        // turns come to about 360.
        turned += std::fabs(d);
        last = yaw();
    }
    // A kinematic car that turns on the spot flings whatever stands beside it.
    EXPECT_LT(sharpest, 8.0f);
    EXPECT_GT(turned, 350.0f) << "the car never turned round at both ends: the test shows nothing";
}

TEST_F(TrafficTest, RoutesFollowTheStreetsToTheGoal) {
    // A ring of four streets with a spur: the way from the south-west corner to the spur's end.
    network({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {100, 0, 180}}, {0, 1, 1, 2, 2, 3, 3, 0, 2, 4});
    const auto& lanes = net->lanes();
    int start = -1;
    for (int i = 0; i < static_cast<int>(lanes.size()); ++i)
        if (lanes[i].from == 0 && lanes[i].to == 1) start = i;
    // The route is a list of lane indices beginning with the lane the car is on; the goal is a
    // node, not a lane.
    const std::vector<int> r = net->route(start, 4);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(lanes[r[0]].to, 1);
    EXPECT_EQ(lanes[r[1]].to, 2);
    EXPECT_EQ(lanes[r[2]].to, 4);
    // There is no node 17, and the answer is an empty route.
    EXPECT_TRUE(net->route(start, 17).empty());
}

} // namespace
} // namespace ll::test
