// Showing the player the way: the search along the streets, the minimap keeping that way up to
// date, and the pointer to the goal.
#include <algorithm>
#include <cmath>

#include "platform/minimap/minimap.h"
#include "platform/minimap/target_pointer.h"
#include "platform/render/camera.h"
#include "platform/traffic/road_network.h"
#include "platform/ui/screen.h"
#include "tests/unit/platform/minimap/minimap_test_support.h"

namespace ll::test {
namespace {

// A square block of streets 100 m on a side with a spur to the east, and a street on its own far
// away (no street leads there):
//
//   3 ---- 2
//   |      |
//   0 ---- 1 ---- 4        5 ---- 6 (at z = 500)
class GuidanceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::reset();
        net = World::instance().createObject("Roads").addComponent<RoadNetwork>();
        net->nodes = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {200, 0, 0}, {500, 0, 500}, {600, 0, 500}};
        net->roads = {0, 1, 1, 2, 2, 3, 3, 0, 1, 4, 5, 6};
    }
    static void path(const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            expectNear(got[i], want[i]);
        }
    }
    static MinimapMarker* goal(const std::string& name, const Vec3& at, int order) { return placeMarker(name, at, "goal", order); }
    RoadNetwork* net = nullptr;
};

TEST_F(GuidanceTest, TheWayIsTheShortestAlongTheStreetsAndTurningRoundCostsExtra) {
    // From the south street near its west end to the north street: west round the corner is
    // 172 m, east round the block 232 m.
    const Vec3 from(10, 0, -1), to(60, 0, 101);
    const RoadNetwork::Way west = net->wayBetween(from, to);
    EXPECT_TRUE(west.onStreets);
    path(west.points, {from, {10, 0, 0}, {0, 0, 0}, {0, 0, 100}, {60, 0, 100}, to});
    EXPECT_NEAR(west.length, 172.0f, 1e-2f);

    struct Case {
        Vec3 heading;
        float turnRound;
        float firstCornerX;   // which corner the way turns at first
    };
    for (const Case& c : {Case{{1, 0, 0}, 40.0f, 0.0f},     // facing east: turning round still pays
                          Case{{1, 0, 0}, 100.0f, 100.0f},  // turning round dearer than the long way
                          Case{{-1, 0, 0}, 100.0f, 0.0f}}) {
        SCOPED_TRACE(c.turnRound);
        const RoadNetwork::Way w = net->wayBetween(from, to, c.heading, 15.0f, c.turnRound);
        ASSERT_GE(w.points.size(), 3u);
        EXPECT_NEAR(w.points[2].x, c.firstCornerX, 1e-3f);
        EXPECT_EQ(w.points.back(), to);
    }
}

TEST_F(GuidanceTest, AlongOneStreetTheWayIsStraight) {
    const RoadNetwork::Way w = net->wayBetween({10, 0, 0}, {180, 0, 0});
    path(w.points, {{10, 0, 0}, {100, 0, 0}, {180, 0, 0}});
    EXPECT_NEAR(w.length, 170.0f, 1e-2f);
}

TEST_F(GuidanceTest, AGoalNoStreetLeadsToHasNoWay) {
    const RoadNetwork::Way w = net->wayBetween({10, 0, 0}, {550, 0, 502});
    EXPECT_TRUE(w.onStreets);
    EXPECT_TRUE(w.points.empty());
    EXPECT_EQ(w.length, 0.0f);
}

TEST_F(GuidanceTest, AGoalOffTheStreetsIsReachedFromTheNearestStreetPoint) {
    // A park 40 m south of the south street: along it to the point nearest the goal, then across.
    const Vec3 park(150, 0, -40);
    const RoadNetwork::Way w = net->wayBetween({10, 0, 1}, park);
    path(w.points, {{10, 0, 1}, {10, 0, 0}, {100, 0, 0}, {150, 0, 0}, park});
    EXPECT_NEAR(w.length, 1.0f + 140.0f + 40.0f, 1e-2f);
}

TEST_F(GuidanceTest, AStartOffTheStreetsFliesStraight) {
    // A helicopter 60 m above the block, and a tractor in a field.
    for (const Vec3& from : {Vec3(50, 60, 0), Vec3(300, 0, 200)}) {
        const RoadNetwork::Way w = net->wayBetween(from, {0, 0, 100});
        EXPECT_FALSE(w.onStreets);
        path(w.points, {from, {0, 0, 100}});
    }
}

// Drives `o` in a straight line to `to`, a metre a frame (60 m/s), turned along its way.
void drive(SceneObject o, const Vec3& to) {
    const Vec3 from = o.position();
    const Vec3 d = to - from;
    const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(d))));
    if (glm::length(Vec3(d.x, 0, d.z)) > 0.1f) o.setEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    for (int i = 1; i <= steps; ++i) {
        o.setPosition(from + d * (static_cast<float>(i) / steps));
        FrameLoop::frame(1.0f / 60.0f);
    }
}

TEST_F(GuidanceTest, TheMinimapSearchesAgainOnlyWhenTheGoalChangesOrThePlayerLeavesTheWay) {
    auto* map = World::instance().createObject("Map").addComponent<Minimap>();
    SceneObject truck = World::instance().createObject("Truck");
    truck.setPosition({40, 0, 2});
    truck.setEulerAngles({0, 270, 0});   // facing west
    map->setPlayer(truck);
    frames(1);
    EXPECT_EQ(map->routeSearches(), 0);
    EXPECT_TRUE(map->route().empty());

    MinimapMarker* north = goal("North", {60, 0, 100}, 6);
    frames(1);
    EXPECT_EQ(map->currentGoal(), north);
    EXPECT_EQ(map->routeSearches(), 1);
    EXPECT_NEAR(map->routeLength(), 2.0f + 40.0f + 100.0f + 60.0f, 0.05f);
    // The way sets off straight ahead, a little to the left onto the centre line.
    EXPECT_LT(map->routeTurn(), 0.0f);
    EXPECT_GT(map->routeTurn(), -15.0f);

    // Driving along it: the way behind is dropped, nothing is searched.
    drive(truck, {1, 0, 1});
    drive(truck, {-1, 0, 99});
    EXPECT_EQ(map->routeSearches(), 1);
    EXPECT_NEAR(map->routeLength(), 61.0f, 0.5f);
    expectNear(map->route().front(), {0, 0, 99});

    // Back down the street a little (still on the way), then off it: a new search.
    drive(truck, {-1, 0, 90});
    EXPECT_EQ(map->routeSearches(), 1) << "going back along the way is still on it";
    frames(150);   // facing against the way for over two seconds: searched again, same way
    EXPECT_EQ(map->routeSearches(), 2);
    drive(truck, {-20, 0, 90});
    EXPECT_EQ(map->routeSearches(), 3);

    // Put somewhere else (a level's start): searched from there at once.
    truck.setPosition({100, 0, 50});
    frames(1);
    EXPECT_EQ(map->routeSearches(), 4);
    EXPECT_NEAR(map->routeLength(), 50.0f + 40.0f, 0.5f);

    // A goal of a lower order comes on: it is the goal now, and is searched for.
    MinimapMarker* gate = goal("Gate", {200, 0, 0}, 4);
    frames(1);
    EXPECT_EQ(map->currentGoal(), gate);
    EXPECT_EQ(map->routeSearches(), 5);
    EXPECT_NEAR(map->routeLength(), 150.0f, 0.5f);
    gate->object().setActive(false);
    frames(1);
    EXPECT_EQ(map->currentGoal(), north);
    EXPECT_EQ(map->routeSearches(), 6);

    // No goal left: no way.
    north->object().setActive(false);
    frames(1);
    EXPECT_EQ(map->currentGoal(), nullptr);
    EXPECT_TRUE(map->route().empty());
}

TEST_F(GuidanceTest, AWayTheStreetsDoNotGiveIsTriedAgainOnlyAfterThePlayerHasMoved) {
    auto* map = World::instance().createObject("Map").addComponent<Minimap>();
    SceneObject truck = World::instance().createObject("Truck");
    truck.setPosition({10, 0, 0});
    map->setPlayer(truck);
    goal("Island", {550, 0, 500}, 5);
    for (int i = 0; i < 5; ++i) map->updateRoute();
    EXPECT_EQ(map->routeSearches(), 1);
    EXPECT_TRUE(map->route().empty());
    truck.setPosition({30, 0, 0});
    map->updateRoute();
    EXPECT_EQ(map->routeSearches(), 2);
}

class GoalPointerTest : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        map = World::instance().createObject("Map").addComponent<Minimap>();
        truck = World::instance().createObject("Truck");
        truck.setPosition({0, 0, 0});
        map->setPlayer(truck);
        // A chase camera 8 m behind and 4 m above the truck, facing north like it. Bearings are the
    // camera's: what the player sees.
        SceneObject eye = World::instance().createObject("Eye");
        eye.setPosition({0, 4, -8});
        cam = eye.addComponent<Camera>();
        cam->fieldOfView = 60.0f;
        pointer = World::instance().createObject("Pointer").addComponent<TargetPointer>();
        pointer->map = map;
        target = goal("Goal", {0, 0, 0}, 5);
    }
    Minimap* map = nullptr;
    SceneObject truck;
    Camera* cam = nullptr;
    TargetPointer* pointer = nullptr;
    MinimapMarker* target = nullptr;
};

TEST_F(GoalPointerTest, ItStandsOverTheGoalInViewAndOtherwisePointsTheWayFromOverTheVehicle) {
    struct Case {
        Vec3 goal;
        bool overGoal;
        float bearing;
        const char* text;
    };
    // Round the vehicle's middle: seen from 4 m up and 8 m back it lies at 77 % of the screen's
    // height, lower than the compass goes (70 %, clear of the pedals). The arrow stands 110 px
    // from there the way the goal lies.
    const Vec2 middle(0.5f, 0.7f);
    for (const Case& c : {
             Case{{0, 0, 100}, true, 0.0f, "100 m"},        // ahead, in view: over it
             Case{{300, 0, -8}, false, 90.0f, "300 m"},     // right
             Case{{-250, 0, -8}, false, -90.0f, "250 m"},   // left
             Case{{0, 0, -42.3f}, false, 180.0f, "42 m"},   // behind
             Case{{1203, 0, 1195}, false, 45.0f, "1700 m"},  // ahead right, out of view
         }) {
        SCOPED_TRACE(c.text);
        target->object().setPosition(c.goal);
        pointer->lateUpdate();
        EXPECT_TRUE(pointer->visible());
        EXPECT_EQ(pointer->overGoal(), c.overGoal);
        if (c.bearing == 180.0f) EXPECT_NEAR(std::fabs(pointer->bearing()), 180.0f, 1.0f);
        else EXPECT_NEAR(pointer->bearing(), c.bearing, 1.0f);
        EXPECT_EQ(pointer->distanceText(), c.text);
        if (c.overGoal) {
            // 4 m over the goal, level with the camera: straight ahead in the picture.
            EXPECT_NEAR(pointer->place().x, 0.5f, 1e-3f);
            EXPECT_NEAR(pointer->place().y, 0.5f, 1e-3f);
            EXPECT_EQ(pointer->angle(), 180.0f) << "pointing down at it";
        } else {
            EXPECT_NEAR(std::fabs(pointer->angle()), std::fabs(c.bearing), 1.0f);
            const float a = glm::radians(c.bearing);
            EXPECT_NEAR(pointer->place().x, middle.x + std::sin(a) * 110.0f / 1280.0f, 2e-3f);
            EXPECT_NEAR(pointer->place().y, middle.y - std::cos(a) * 110.0f / 720.0f, 2e-3f);
        }
    }
}

TEST_F(GoalPointerTest, ItFollowsTheViewNotTheVehicleAndGoesAtTheGoalOrWithoutOne) {
    target->object().setPosition({300, 0, 0});
    // The camera turned to look east (a mounted side view): the goal is ahead of the view now.
    cam->object().setEulerAngles({0, 90, 0});
    pointer->lateUpdate();
    EXPECT_TRUE(pointer->overGoal());
    EXPECT_NEAR(pointer->bearing(), 0.0f, 2.0f);

    target->object().setPosition({3, 0, 2});
    pointer->lateUpdate();
    EXPECT_FALSE(pointer->visible());
    target->object().setActive(false);
    pointer->lateUpdate();
    EXPECT_FALSE(pointer->visible());
}

} // namespace
} // namespace ll::test
