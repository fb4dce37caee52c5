/*
 * Checks how the minimap turns world positions into screen pixels, which goals it lists and pins,
 * and what it paints. The fixture gives each test a fresh map and truck, and the tests hand the
 * truck to the map as its player before asking for points. Painting is judged by comparing vertex
 * counts, not by looking at pixels.
 */
#include <cmath>

#include "platform/minimap/minimap.h"
#include "platform/traffic/road_network.h"
#include "tests/unit/platform/minimap/minimap_test_support.h"

namespace ll::test {
namespace {

class MinimapTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        map = World::instance().createObject("Map").addComponent<Minimap>();
        // The range reaches from the player to the edge, so 100 m fills half of the 200 pixel
        // rectangle. Its middle, where the player stands, is (1000 + 100, 20 + 100) = (1100, 120).
        map->range = 100.0f;
        truck = World::instance().createObject("Truck");
        truck.setPosition(Vec3(50.0f, 0.0f, -20.0f));
    }
    Minimap* map = nullptr;
    SceneObject truck;
    const Rect rect{1000.0f, 20.0f, 200.0f, 200.0f};   // 1 pixel per metre
};

TEST_F(MinimapTest, TheLevelSetUpPointsItAtTheRigThroughTheFollowerInterface) {
    TargetFollower* f = TargetFollower::on(map->object());
    ASSERT_NE(f, nullptr);
    f->setFollowTarget(truck);
    EXPECT_EQ(map->player, truck);
    EXPECT_EQ(f->followTarget(), truck);
}

TEST_F(MinimapTest, ThePlayerStaysInTheMiddleFacingTheTopWhicheverWayItTurns) {
    map->setPlayer(truck);
    for (float yaw : {0.0f, 90.0f, 135.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        truck.setEulerAngles(Vec3(0.0f, yaw, 0.0f));
        expectNear(map->mapPoint(truck.position(), rect), Vec2(1100.0f, 120.0f));
        // 30 m ahead is 30 pixels up, 20 m to the right 20 pixels right.
        expectNear(map->mapPoint(truck.position() + truck.forward() * 30.0f, rect), Vec2(1100.0f, 90.0f));
        expectNear(map->mapPoint(truck.position() + truck.right() * 20.0f, rect), Vec2(1120.0f, 120.0f));
        EXPECT_NEAR(map->heading(), yaw, 1e-3f);
    }
}

TEST_F(MinimapTest, NorthUpKeepsTheWorldStill) {
    map->setPlayer(truck);
    map->headingUp = false;
    truck.setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    // With the truck facing east, 40 m north still lands straight up, at 120 - 40 = 80; a map
    // turned by heading would put it to the left.
    expectNear(map->mapPoint(truck.position() + Vec3(0.0f, 0.0f, 40.0f), rect), Vec2(1100.0f, 80.0f));
    // The 5 m of height must not shift the point: only x and z count.
    expectNear(map->mapPoint(truck.position() + Vec3(-10.0f, 5.0f, 0.0f), rect), Vec2(1090.0f, 120.0f));
}

TEST_F(MinimapTest, OnlyActiveGoalsShowAndOneOffTheMapIsPinnedToItsEdge) {
    map->setPlayer(truck);
    MinimapMarker* hospital = placeMarker("Hospital", truck.position() + Vec3(0.0f, 0.0f, 40.0f));
    MinimapMarker* accident = placeMarker("Accident", truck.position() + Vec3(0.0f, 0.0f, 900.0f));
    // Lies right under the player, so only its kind can keep it out of the goals.
    placeMarker("Lake", truck.position(), "area");
    accident->object().setActive(false);
    ASSERT_EQ(map->goals().size(), 1u);
    EXPECT_EQ(map->goals()[0], hospital);

    // Starts as true so that the false below proves the call writes it.
    bool pinned = true;
    expectNear(map->goalPoint(hospital->object().position(), rect, pinned), Vec2(1100.0f, 80.0f));
    EXPECT_FALSE(pinned);

    accident->object().setActive(true);
    EXPECT_EQ(map->goals().size(), 2u);
    const Vec2 edge = map->goalPoint(accident->object().position(), rect, pinned);
    EXPECT_TRUE(pinned);
    EXPECT_NEAR(edge.x, 1100.0f, 1e-3f);
    EXPECT_GT(edge.y, rect.y);
    EXPECT_LT(edge.y, rect.y + 20.0f);

    hospital->object().destroy();
    // Destruction takes effect at the end of a frame, unlike deactivation, which the list shows at
    // once.
    frames(1);
    ASSERT_EQ(map->goals().size(), 1u);
    EXPECT_EQ(map->goals()[0], accident);
}

TEST_F(MinimapTest, PaintsTheStreetsInsideItsRectangle) {
    map->setPlayer(truck);
    UiPainter empty;
    empty.begin(1280, 720);
    map->paintUi(empty, rect, 1.0f);
    const size_t bare = empty.vertices().size();
    ASSERT_GT(bare, 0u);

    auto* net = World::instance().createObject("Roads").addComponent<RoadNetwork>();
    // One street through the map, one far outside it.
    net->nodes = {{50, 0, -100}, {50, 0, 100}, {2000, 0, 0}, {2000, 0, 300}};
    // Each pair of indices into the nodes is one street. The first passes through the player at x
    // = 50; the second lies 1950 m to the east, far beyond the range.
    net->roads = {0, 1, 2, 3};
    UiPainter painter;
    painter.begin(1280, 720);
    map->paintUi(painter, rect, 1.0f);
    const size_t withOne = painter.vertices().size();
    EXPECT_GT(withOne, bare);
    // The far street adds nothing: neither its line nor its corner dots.
    net->roads = {0, 1};
    UiPainter again;
    again.begin(1280, 720);
    map->paintUi(again, rect, 1.0f);
    EXPECT_EQ(again.vertices().size(), withOne);
}

} // namespace
} // namespace ll::test
