// Level set-up: the level's props stay, and the vehicle goes to its spawn point once play runs.
#include <fstream>

#include "game/level/PlayerPositionManager.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Three levels' worth of spawn points and prop groups.
const char* kSetupScene = R"({ "objects": [
  { "name": "Spawns", "children": [
      { "name": "S0", "position": [1, 0, 0], "rotation": [0, 0, 0] },
      { "name": "S1", "position": [10, 2, -4], "rotation": [0, 90, 0] },
      { "name": "S2", "position": [-5, 0, 7], "rotation": [0, 180, 0] } ] },
  { "name": "Props", "children": [ { "name": "P0" }, { "name": "P1", "active": false }, { "name": "P2" } ] },
  { "name": "Holder", "children": [ { "name": "Vehicle", "position": [100, 0, 100] }, { "name": "Spare" } ] },
  { "name": "BlockOut", "active": false },
  { "name": "Setup", "components": [ { "type": "PlayerPositionManager",
      "playerPositions": ["/Spawns/S0", "/Spawns/S1", "/Spawns/S2"],
      "levelItems": ["/Props/P0", "/Props/P1", "/Props/P2"],
      "playerHolder": "HOLDER", "blockOut": "/BlockOut" } ] }
] })";

// Fixture that loads kSetupScene for a chosen level. The level number is a static, not scene data,
// so each test passes it to load() and TearDown puts it back.
class LevelSetupTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<PlayerPositionManager>();
    }
    // The level number and the time scale outlive the world, so a value left here would carry into
    // the next test.
    void TearDown() override {
        PlayerPositionManager::currentLevel = 0;
        Time::setTimeScale(1.0f);
        WorldTest::TearDown();
    }
    // The level is set before the scene loads, so the component sees it from its creation step on.
    void load(int level, const std::string& holder = "/Holder") {
        PlayerPositionManager::currentLevel = level;
        std::string text = kSetupScene;
        // The search is case-sensitive, so it passes over "playerHolder" and the object "Holder"
        // and hits the six-letter HOLDER placeholder.
        text.replace(text.find("HOLDER"), 6, holder);
        const std::string path = tempFile("level_setup.json", text);
        std::string err;
        // A failed ASSERT returns from load() only; the calling test carries on without its scene.
        ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Setup", 5, err)) << err;
    }
    // Looks the path up afresh each time. Inactive objects are found too, while a destroyed one
    // gives a handle that tests false.
    static SceneObject at(const char* path) { return World::instance().findPath(path); }
};

TEST_F(LevelSetupTest, KeepsTheLevelsPropsAndPlacesTheVehicleOnlyOncePlayRuns) {
    load(1);
    EXPECT_TRUE(at("/BlockOut").activeSelf());   // creation
    // The objective panel freezes the world on the first frame, so placement waits.
    Time::setTimeScale(0.0f);
    frames(2);
    // P1 is laid out inactive, so being active shows it was switched on. The other props are gone
    // altogether, not hidden.
    EXPECT_TRUE(at("/Props/P1").activeSelf());
    EXPECT_FALSE(at("/Props/P0"));
    EXPECT_FALSE(at("/Props/P2"));
    frames(120);
    EXPECT_TRUE(at("/BlockOut").activeSelf());
    EXPECT_EQ(at("/Holder/Vehicle").position(), Vec3(100, 0, 100));

    Time::setTimeScale(1.0f);
    // Eleven frames of 1/60 s leave BlockOut up and thirteen (0.217 s) do not, so the hand-over
    // falls between the two.
    frames(11);   // 0.183 s of play
    EXPECT_TRUE(at("/BlockOut").activeSelf());
    frames(2);
    EXPECT_FALSE(at("/BlockOut").activeSelf());
    SceneObject vehicle = at("/Holder/Vehicle");
    EXPECT_NEAR(glm::distance(vehicle.position(), Vec3(10, 2, -4)), 0.0f, 1e-4f);
    EXPECT_NEAR(vehicle.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(at("/Spawns/S1").activeSelf());
    EXPECT_FALSE(at("/Spawns/S0").activeSelf());
    EXPECT_FALSE(at("/Spawns/S2").activeSelf());
    EXPECT_EQ(at("/Holder/Spare").position(), Vec3(0, 0, 0));   // only the first child moves
}

// Index 7 lies past the end of both three-entry lists, so no prop is kept and no spawn point is
// used.
TEST_F(LevelSetupTest, LevelWithoutSpawnPointOrPropsLeavesTheVehicleAndSwitchesEverythingOff) {
    load(7);
    frames(20);
    EXPECT_FALSE(at("/Props/P0"));
    EXPECT_FALSE(at("/Props/P1"));
    EXPECT_FALSE(at("/Props/P2"));
    EXPECT_FALSE(at("/BlockOut").activeSelf());
    EXPECT_EQ(at("/Holder/Vehicle").position(), Vec3(100, 0, 100));
    for (const char* s : {"/Spawns/S0", "/Spawns/S1", "/Spawns/S2"}) EXPECT_FALSE(at(s).activeSelf()) << s;
}

TEST_F(LevelSetupTest, EmptyHolderIsReportedAndTheRestStillHappens) {
    load(2, "/BlockOut");   // an object with no children as the holder
    frames(20);
    EXPECT_TRUE(logged("playerHolder has no vehicle to place"));
    EXPECT_FALSE(at("/BlockOut").activeSelf());
    // The level's spawn point stays active even though there was no vehicle to put on it.
    EXPECT_TRUE(at("/Spawns/S2").activeSelf());
    EXPECT_FALSE(at("/Spawns/S0").activeSelf());
}

} // namespace
} // namespace ll::test
