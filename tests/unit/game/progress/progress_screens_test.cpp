// The progress screens on layouts a designer might make: the garage's slots by stored flag
// (negative flags leave the layout alone), a purchase on a store that cannot write, the level
// selection with short arrays and odd star values, and the carousel's wrap-around.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "game/controls/TruckSwitchManager.h"
#include "game/game_types.h"
#include "game/level/GameManager.h"
#include "game/progress/LevelLockManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SelectionManager.h"
#include "game/progress/vehicleLockManager.h"
#include "platform/platform_types.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

class ScreensTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
        ProgressStore::instance().open(storeFolder_.file("progress.db"));
        ProgressStore::instance().deleteAll();
        GameManager::PLAYER_CASH = 0;
        TruckSwitchManager::SELECTED_TRUCK = 0;
    }
    void TearDown() override {
        ProgressStore::instance().setWriteFailureForTesting(false);
        ProgressStore::instance().close();
        GameManager::PLAYER_CASH = 0;
        TruckSwitchManager::SELECTED_TRUCK = 0;
        Time::setTimeScale(1.0f);
        WorldTest::TearDown();
    }
    static void loadText(const std::string& text) { ASSERT_EQ(loadScene("screen.json", text, "Menu", 1), ""); }

    TempFolder storeFolder_{"screens"};
};

// --- garage ------------------------------------------------------------------------------------------

// One slot per flag under test, each laid out "bought" (play shown, buy hidden) so that a slot
// the code leaves alone can be told from one it switches to "not bought".
std::string garage() {
    std::string slots, fields;
    for (int n = 1; n <= 4; ++n) {
        const std::string s = std::to_string(n);
        slots += std::string(n > 1 ? ", " : "") + R"({ "name": "Slot)" + s + R"(", "children": [
            { "name": "Buy", "active": false }, { "name": "Play" }, { "name": "Price" } ] })";
        fields += ", \"buyBTN" + s + "\": \"/Slot" + s + "/Buy\", \"playBTN" + s + "\": \"/Slot" + s +
                  "/Play\", \"priceBTN" + s + "\": \"/Slot" + s + "/Price\"";
    }
    return R"({ "objects": [ )" + slots + R"(, { "name": "Cash", "components": [ { "type": "TextLabel" } ] },
        { "name": "OutOfCash", "active": false }, { "name": "Holder" },
        { "name": "Shop", "components": [ { "type": "vehicleLockManager", "plyerCash": "/Cash",
            "outOfCash": "/OutOfCash", "truckHolder": "/Holder")" +
           fields + " } ] } ] }";
}

TEST_F(ScreensTest, SlotsFollowTheirFlagsAndNegativeFlagsLeaveTheLayout) {
    struct Case {
        int slot;
        int flag;
        bool buy, play, price;
    };
    // Laid out: buy hidden, play and price shown.
    const Case cases[] = {
        {1, 0, true, false, true},    // not bought: buy shown, price as laid out, play hidden
        {2, 1, false, true, false},   // bought
        {3, 7, false, true, false},   // any flag above 1 is bought too
        {4, -1, false, true, true},   // below 0: untouched
    };
    for (const Case& c : cases) ProgressStore::instance().setInt(ProgressKeys::shopSlotKey(c.slot), c.flag);
    loadText(garage());
    frames(1);
    for (const Case& c : cases) {
        const std::string s = "/Slot" + std::to_string(c.slot);
        SCOPED_TRACE(s);
        EXPECT_EQ(at(s + "/Buy").activeSelf(), c.buy);
        EXPECT_EQ(at(s + "/Play").activeSelf(), c.play);
        EXPECT_EQ(at(s + "/Price").activeSelf(), c.price);
    }
    EXPECT_TRUE(logged("0 this is my value"));
}

TEST_F(ScreensTest, PurchaseThatCannotBeStoredTakesNoCash) {
    ASSERT_TRUE(ProgressStore::instance().isPersistent());
    ProgressStore::instance().setInt(ProgressKeys::playerCash, 6000);
    loadText(garage());
    frames(1);
    auto* shop = findObjectOfType<vehicleLockManager>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(GameManager::PLAYER_CASH, 6000);
    ProgressStore::instance().setWriteFailureForTesting(true);
    shop->unlockVehicleONE();
    ProgressStore::instance().setWriteFailureForTesting(false);
    EXPECT_EQ(GameManager::PLAYER_CASH, 6000);
    EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::playerCash), 6000);
    EXPECT_FALSE(ProgressStore::instance().hasKey(ProgressKeys::firstLocked));
    EXPECT_TRUE(logged("Shop slot 1: the purchase could not be stored; nothing was bought"));
    // The store works again: the same button buys.
    shop->unlockVehicleONE();
    EXPECT_EQ(GameManager::PLAYER_CASH, 1000);
    EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::firstLocked), 1);
    EXPECT_EQ(at("/Cash").getComponent<TextLabel>()->text(), "1000");
}

// --- level selection ------------------------------------------------------------------------------------

// Five level buttons only (levels two to six), the fourth without a lock child; ten star arrays
// of three icons.
std::string shortLevelSelection() {
    std::string objects, stars;
    const char* words[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
    for (int l = 1; l <= 10; ++l) {
        const std::string s = std::to_string(l);
        objects += R"({ "name": "Stars)" + s + R"(", "children": [ { "name": "A", "active": false },
            { "name": "B", "active": false }, { "name": "C", "active": false } ] }, )";
        stars += std::string(", \"OnStarsLevel") + words[l - 1] + "\": [\"/Stars" + s + "/A\", \"/Stars" + s +
                 "/B\", \"/Stars" + s + "/C\"]";
    }
    std::string buttons;
    for (int b = 2; b <= 6; ++b) {
        const std::string s = std::to_string(b);
        objects += R"({ "name": "L)" + s + R"(", "components": [ { "type": "Button" } ], "children": [ { "name": "Number" })" +
                   (b == 5 ? std::string() : std::string(R"(, { "name": "Lock" })")) + " ] }, ";
        buttons += std::string(b > 2 ? ", " : "") + "\"/L" + s + "\"";
    }
    return R"({ "objects": [ )" + objects + R"({ "name": "Loading", "active": false }, { "name": "Start", "active": false },
        { "name": "Levels", "components": [ { "type": "LevelLockManager", "buttons": [)" +
           buttons + R"(], "loadingScene": "/Loading", "levelSelectionScene": "/Levels", "StartMenuScene": "/Start")" + stars +
           " } ] } ] }";
}

TEST_F(ScreensTest, ShortButtonArrayMissingLockAndLargeStarValuesAreHandled) {
    auto& store = ProgressStore::instance();
    store.setInt(ProgressKeys::levelTwo, 1);    // L2 open
    store.setInt(ProgressKeys::levelFive, 1);   // L5 open, but it has no lock child
    store.setInt(ProgressKeys::levelOneStars, 7);
    store.setInt(ProgressKeys::levelTwoStars, -2);
    store.setInt(ProgressKeys::levelTenStars, 3);
    loadText(shortLevelSelection());
    frames(1);
    EXPECT_FALSE(at("/L2/Lock"));
    EXPECT_TRUE(at("/L2").getComponent<Button>()->interactable);
    EXPECT_FALSE(at("/L3").getComponent<Button>()->interactable);
    EXPECT_TRUE(at("/L3/Lock"));
    EXPECT_TRUE(at("/L5").getComponent<Button>()->interactable);
    EXPECT_TRUE(logged("LevelLockManager on /Levels: buttons[3] lock overlay (child 1) is not set"));
    for (int i = 5; i < 9; ++i)
        EXPECT_TRUE(logged("LevelLockManager on /Levels: buttons[" + std::to_string(i) + "] is not set")) << i;
    // Four of the nine levels without a button are locked ones: their lines still appear.
    int lockedLines = 0;
    for (const auto& l : Log::captured()) lockedLines += l.text == "value of num is now  0";
    EXPECT_EQ(lockedLines, 7);
    // Seven stars light the three icons there are; a negative rating lights none.
    for (const char* icon : {"/Stars1/A", "/Stars1/B", "/Stars1/C", "/Stars10/A", "/Stars10/B", "/Stars10/C"})
        EXPECT_TRUE(at(icon).activeSelf()) << icon;
    for (const char* icon : {"/Stars2/A", "/Stars2/B", "/Stars2/C"}) EXPECT_FALSE(at(icon).activeSelf()) << icon;
    EXPECT_TRUE(logged("7 This is we get from Prefs for stars"));
}

// --- carousel -----------------------------------------------------------------------------------------------

TEST_F(ScreensTest, CarouselWrapsOverThreePositionsWhateverTheArraysHold) {
    Time::setTimeScale(0.0f);
    loadText(R"({ "objects": [
      { "name": "V0" }, { "name": "V1", "active": false }, { "name": "V2", "active": false }, { "name": "V3" },
      { "name": "D0" }, { "name": "D1", "active": false },
      { "name": "Shop" }, { "name": "Levels", "active": false },
      { "name": "Carousel", "components": [ { "type": "SelectionManager", "vehicles": ["/V0", "/V1", "/V2", "/V3"],
          "descriptions": ["/D0", "/D1"], "ShopScene": "/Shop", "levelSelectionScene": "/Levels" } ] } ] })");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);   // creation puts the game back to speed
    auto* carousel = findObjectOfType<SelectionManager>();
    auto shown = [&] {
        std::string s;
        for (const char* o : {"/V0", "/V1", "/V2", "/V3", "/D0", "/D1"})
            if (at(o).activeSelf()) s += std::string(s.empty() ? "" : " ") + (o + 1);
        return s;
    };
    struct Step {
        bool right;
        const char* shown;
    };
    const Step steps[] = {{false, "V2"},    {false, "V1 D1"}, {false, "V0 D0"}, {true, "V1 D1"},
                          {true, "V2"},     {true, "V0 D0"},  {true, "V1 D1"}};
    for (const Step& s : steps) {
        s.right ? carousel->moveRight() : carousel->moveLeft();
        EXPECT_EQ(shown(), s.shown);
    }
    // The select button's own number is stored, not the position shown.
    carousel->vehiclesSelection(2);
    EXPECT_EQ(TruckSwitchManager::SELECTED_TRUCK, 2);
    EXPECT_TRUE(at("/Levels").activeSelf());
    EXPECT_FALSE(at("/Shop").activeSelf());
    EXPECT_EQ(shown(), "V1 D1");
}

} // namespace
} // namespace ll::test
