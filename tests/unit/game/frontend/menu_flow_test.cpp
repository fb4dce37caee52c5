// The menu's first frame: the panel switcher and the start menu agree on the panel whichever of
// the two the engine starts first; the loading panel's background load, its hold and its
// display; the one menu music across scenes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <thread>

#include "game/ads/AdmobScript.h"
#include "game/frontend/GameScenesManager.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SocailManager.h"
#include "game/game_types.h"
#include "game/level/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/audio/audio_listener.h"
#include "platform/platform_types.h"
#include "platform/store/progress_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Start is the one panel active at load. The Recorder on Loading writes to the journal when it is
// created and started, which shows whether that panel was ever switched on, even for a moment. The
// text is a single entry of the objects array, so a scene can append it after its own objects.
const char* kPanels = R"(
  { "name": "Canvas", "children": [
      { "name": "Start" }, { "name": "Shop", "active": false }, { "name": "Levels", "active": false },
      { "name": "Loading", "active": false, "components": [ { "type": "Recorder", "label": "loading" } ] } ] })";

// One set of paths serves both components, so the switcher and the start menu point at the very
// same four panels and any disagreement between them shows up in the active flags.
const char* kPanelFields =
    R"("StartMenuScene": "/Canvas/Start", "ShopScene": "/Canvas/Shop", "levelSelectionScene": "/Canvas/Levels", "loadingScene": "/Canvas/Loading")";

// A menu whose switcher and start-menu options sit on two objects, in the order given.
std::string menuScene(bool switcherFirst) {
    const std::string switcher = std::string(R"({ "name": "Switcher", "components": [ { "type": "GameScenesManager", )") +
                                 kPanelFields + " } ] }";
    const std::string options = std::string(R"({ "name": "Options", "components": [ { "type": "SocailManager", )") +
                                kPanelFields + " } ] }";
    // The panels come last in the array although the entries before them refer to them by path, so
    // the loader has to resolve such paths against the whole scene and not just the objects read
    // so far.
    return std::string(R"({ "objects": [ )") + (switcherFirst ? switcher + ", " + options : options + ", " + switcher) +
           ", " + kPanels + " ] }";
}

// The panel code, the music instance, the ad state, the store, the volume and the time scale are
// static and outlive a world. They are therefore set to known values before each test.
class MenuTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
        // The database lies in the fixture's own temporary folder, and deleteAll leaves it without
        // keys, so a key found later was written by the menu under test.
        ProgressStore::instance().open(storeFolder_.file("progress.db"));
        ProgressStore::instance().deleteAll();
        // The static code tells the switcher which panel to show on its first frame. Here 0 leads
        // to Start; 1 would lead to Loading and 2 to Levels.
        GameManager::Scene = 0;
        MusicManager::instance = nullptr;
        AdmobScript::resetProcessState();
        AudioListener::setVolume(1.0f);
        Time::setTimeScale(1.0f);
    }
    void TearDown() override {
        GameManager::Scene = 0;
        MusicManager::instance = nullptr;
        // The store is closed here because storeFolder_, which holds its file, is destroyed right
        // after TearDown.
        ProgressStore::instance().close();
        AudioListener::setVolume(1.0f);
        Time::setTimeScale(1.0f);
        WorldTest::TearDown();
        // LoadingTest swaps the process-wide build list for a single entry, so it is emptied and
        // loaded afresh for whatever test runs next.
        SceneManager::buildList().clear();
        std::string err;
        SceneManager::loadBuildList(err);
    }
    static std::string writeScene(const std::string& name, const std::string& text) { return tempFile(name + ".json", text); }
    // loadScene returns an error text, empty on success. The ASSERT needs a void function and ends
    // this helper alone: after a failed load the calling test still runs on.
    static void loadText(const std::string& name, const std::string& text, int buildIndex) {
        ASSERT_EQ(loadScene(name + ".json", text, name, buildIndex), "");
    }
    // Returns the names of the active panels, joined by spaces in a fixed order. Skipping the 8
    // characters of "/Canvas/" turns "/Canvas/Levels" into "Levels". Two active panels would give
    // "Start Levels", so comparing with a single name also proves that the other three are off.
    static std::string shownPanels() {
        std::string s;
        for (const char* p : {"/Canvas/Start", "/Canvas/Shop", "/Canvas/Levels", "/Canvas/Loading"})
            if (at(p).activeSelf()) s += std::string(s.empty() ? "" : " ") + (p + 8);
        return s;
    }
    // Counts whole entries equal to the text; each comparison adds 0 or 1.
    static int journalCount(const std::string& entry) {
        int n = 0;
        for (const auto& j : journal()) n += j == entry;
        return n;
    }

    TempFolder storeFolder_{"menu"};
};

TEST_F(MenuTest, SwitcherChoiceStandsAfterTheFirstFrameWhicheverStartsFirst) {
    struct Case {
        int code;
        const char* shown;
    };
    // Code 7 has no panel of its own and falls back to Start, as 0 does.
    const Case cases[] = {{0, "Start"}, {1, "Loading"}, {2, "Levels"}, {7, "Start"}};
    for (bool switcherFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("code " + std::to_string(c.code) + (switcherFirst ? ", switcher first" : ", options first"));
            // All cases share one test, so what the previous one left behind is cleared first.
            // Volume 0 and time scale 0.1 differ on purpose from the 1 expected below: the checks
            // pass only if the menu's first frame sets both.
            ProgressStore::instance().deleteAll();
            AudioListener::setVolume(0.0f);
            Time::setTimeScale(0.1f);
            journal().clear();
            GameManager::Scene = c.code;
            loadText("Menu", menuScene(switcherFirst), 1);
            frames(1);
            EXPECT_EQ(shownPanels(), c.shown);
            // The start menu's own first frame ran in full either way.
            EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::SoundControll, -1), 1);
            EXPECT_TRUE(ProgressStore::instance().hasKey(ProgressKeys::playerCash));
            EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
            EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
            // The loading panel was created and started once, only when it is the choice.
            EXPECT_EQ(journalCount("loading.awake"), c.code == 1 ? 1 : 0);
            EXPECT_EQ(journalCount("loading.start"), c.code == 1 ? 1 : 0);
            // A few more frames reveal a panel choice that holds for one frame and is then
            // overturned by something running later.
            frames(3);
            EXPECT_EQ(shownPanels(), c.shown);
        }
    }
}

TEST_F(MenuTest, SwitcherRepeatsItsRoutingOnlyWithinItsFirstFrame) {
    // Code 2 routes to Levels, so a repeated routing after the shop has been opened would be
    // visible as Levels instead of Shop.
    GameManager::Scene = 2;
    loadText("Menu", menuScene(true), 1);
    auto* router = findObjectOfType<GameScenesManager>();
    ASSERT_NE(router, nullptr);
    EXPECT_FALSE(router->reapplyRoute());   // not routed yet
    frames(1);
    // A later press of the garage button is not undone by a late repeat.
    router->goToShop();
    frames(1);
    // The frame in which the routing happened is over, so the call must refuse, report false and
    // leave the panels as they are.
    EXPECT_FALSE(router->reapplyRoute());
    EXPECT_EQ(shownPanels(), "Shop");
}

// ShopScene is left out of the fields. No frame runs, so the switch to Levels comes from the
// direct call and not from the first frame's routing.
TEST_F(MenuTest, MissingPanelIsNamedAndTheOthersStillSwitch) {
    loadText("Menu", std::string(R"({ "objects": [ { "name": "Switcher", "components": [ { "type": "GameScenesManager",
        "StartMenuScene": "/Canvas/Start", "levelSelectionScene": "/Canvas/Levels", "loadingScene": "/Canvas/Loading" } ] }, )") +
                         kPanels + " ] }",
             1);
    auto* router = findObjectOfType<GameScenesManager>();
    router->goToLevelSelection();
    EXPECT_EQ(shownPanels(), "Levels");
    EXPECT_TRUE(logged("GameScenesManager on /Switcher: ShopScene is not set"));
}

// --- loading panel -------------------------------------------------------------------------------------

class LoadingTest : public MenuTest {
protected:
    // The base set-up comes first because it registers the component types the Menu scene needs.
    // Target must be in the build list before a test switches the panel on, since starting the
    // panel looks the name up there. The panel is inactive at load, so no load has begun when
    // SetUp returns.
    void SetUp() override {
        MenuTest::SetUp();
        SceneManager::buildList().clear();
        SceneManager::buildList().add(BuildEntry{
            7, {"Target"}, writeScene("Target", R"({ "objects": [ { "name": "Arrived" }, { "name": "More", "children": [
                { "name": "A" }, { "name": "B" }, { "name": "C" } ] } ] })")});
        loadText("Menu", R"({ "objects": [
          { "name": "MenuMusic" },
          { "name": "Loading", "active": false, "components": [ { "type": "LoadingManager", "Music": "/MenuMusic",
              "loadingText": "/Loading/Text", "LevelName": "Target", "loadingSlider": "/Loading/Bar" } ],
            "children": [
              { "name": "Text", "components": [ { "type": "TextLabel", "text": "Loading..." } ] },
              { "name": "Bar", "components": [ { "type": "Slider" } ] } ] } ] })",
                 1);
        // These raw pointers lead into the Menu scene and must not be used once Target has
        // replaced it. The tests hold the load through their own shared_ptr, which stays valid
        // across the swap.
        manager = World::instance().findPath("/Loading").getComponent<LoadingManager>();
        text = at("/Loading/Text").getComponent<TextLabel>();
        slider = at("/Loading/Bar").getComponent<Slider>();
    }
    // Waits (on the main thread, without running frames) until `load` has been built.
    static void waitBuilt(const std::shared_ptr<AsyncLoad>& load) {
        // A held load stops at 0.9, so that value means built but not yet let in. The loop gives
        // up after 2000 sleeps of a millisecond, or at once when the load fails, and the assertion
        // then reports it instead of hanging.
        for (int i = 0; i < 2000 && load->progress() < 0.9f && !load->failed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(load->progress(), 0.9f);
    }
    LoadingManager* manager = nullptr;
    TextLabel* text = nullptr;
    Slider* slider = nullptr;
};

TEST_F(LoadingTest, AlmostReadyOnlyPastEightTenths) {
    struct Case {
        float progress;
        const char* text;
    };
    // The boundary itself still counts as loading. As a float, 0.8f is slightly above the double
    // 0.8, so showProgress has to compare in float: against a double, the 0.8 case would already
    // read "Almost Ready".
    for (const Case& c : {Case{0.0f, "Loading..."}, Case{0.4f, "Loading..."}, Case{0.8f, "Loading..."},
                          Case{0.81f, "Almost Ready"}, Case{0.9f, "Almost Ready"}, Case{1.0f, "Almost Ready"}}) {
        // The label is put back before each call, so "Almost Ready" can only come from the
        // progress being tested.
        text->setText("Loading...");
        manager->showProgress(c.progress);
        EXPECT_EQ(text->text(), c.text) << c.progress;
        EXPECT_FLOAT_EQ(slider->value(), c.progress);
    }
}

TEST_F(LoadingTest, HeldUntilThePanelsFrameStepThenSwappedIn) {
    at("/Loading").setActive(true);
    // Just the start step runs, not a whole frame, because the panel's update step is what
    // releases the hold.
    World::instance().runStarts();   // the panel's first frame: the load starts, held
    std::shared_ptr<AsyncLoad> load = manager->asyncOper;
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->allowSceneActivation());
    EXPECT_TRUE(at("/MenuMusic"));   // destroyed at the end of the frame
    // Waiting for the build before the end of the frame matters: otherwise the menu might remain
    // merely because the background work was unfinished, and the hold would not be tested.
    waitBuilt(load);
    SceneManager::processEndOfFrame();
    EXPECT_FALSE(at("/MenuMusic"));
    // Built but held: the menu is still the scene.
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(load->isDone());
    // The frame step shows the progress and lets the scene in.
    World::instance().runUpdates();
    EXPECT_FLOAT_EQ(slider->value(), 0.9f);
    EXPECT_EQ(text->text(), "Almost Ready");
    // Letting the scene in only sets permission. The swap itself takes place at the end of the
    // frame, so the update above leaves the menu in place until here.
    SceneManager::processEndOfFrame();
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Target");
    EXPECT_TRUE(at("/Arrived"));
}

TEST_F(LoadingTest, ReopeningThePanelStartsNoSecondLoadButStartLoadingDoesAndNoneIsLeftWaiting) {
    at("/Loading").setActive(true);
    World::instance().runStarts();
    std::shared_ptr<AsyncLoad> first = manager->asyncOper;
    ASSERT_TRUE(first);
    // A component is started once in its life, so switching the panel off and on again does not
    // begin another load.
    at("/Loading").setActive(false);
    at("/Loading").setActive(true);
    World::instance().runStarts();
    EXPECT_EQ(manager->asyncOper, first);

    // A direct call does begin a new load and overwrites asyncOper. The manager no longer refers
    // to the first one, which must still be released and finish.
    manager->startLoading();
    std::shared_ptr<AsyncLoad> second = manager->asyncOper;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->allowSceneActivation());
    // Frames until the background work is over: both loads finish, neither stays held.
    for (int i = 0; i < 3000 && SceneManager::hasPendingLoad(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(SceneManager::hasPendingLoad());
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Target");
}

TEST_F(LoadingTest, UnknownSceneIsReportedAndThePanelStaysUsable) {
    // The name is changed while the panel is still inactive, before its start reads it.
    manager->LevelName = "Nowhere";
    at("/Loading").setActive(true);
    // The second frame takes the panel through another update with no load to follow; progress
    // then reads 0.
    frames(2);
    EXPECT_FALSE(manager->asyncOper);
    EXPECT_TRUE(logged("Scene 'Nowhere' is not in the build list"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_FLOAT_EQ(manager->progress(), 0.0f);
}

// --- menu music --------------------------------------------------------------------------------------

TEST_F(MenuTest, MusicSurvivesUpToBuildIndexThreeAndLeavesPastIt) {
    // Each menu scene brings its own MusicManager, so every return to a menu creates a second one
    // that has to give way to the first.
    const std::string music = R"({ "objects": [ { "name": "MenuMusic", "components": [ { "type": "MusicManager" } ] } ] })";
    const std::string plain = R"({ "objects": [ { "name": "Nothing" } ] })";
    loadText("MenuA", music, 0);
    frames(1);
    MusicManager* first = MusicManager::instance.get();
    ASSERT_NE(first, nullptr);
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        loadText("MenuB", music, index);
        frames(1);
        EXPECT_EQ(MusicManager::instance.get(), first);
        // Comparing the instance alone would not reveal a duplicate still present beside it, so
        // the components are counted too.
        EXPECT_EQ(World::instance().findComponents(*TypeRegistry::instance().get<MusicManager>(), true).size(), 1u);
    }
    // The game scene has no music of its own, so a MusicManager found here is the one carried
    // over. Index 4 is the first past the limit of 3.
    loadText("Game", plain, 4);
    EXPECT_EQ(MusicManager::instance.get(), first);   // still there until its frame step
    frames(1);
    EXPECT_FALSE(MusicManager::instance);
    EXPECT_FALSE(at("/MenuMusic"));
    // The next menu's music takes over.
    loadText("MenuA", music, 1);
    frames(1);
    EXPECT_TRUE(MusicManager::instance);
    EXPECT_NE(MusicManager::instance.get(), first);
}

} // namespace
} // namespace ll::test
