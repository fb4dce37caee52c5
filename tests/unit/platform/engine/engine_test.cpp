// The engine's life in a process: the steps of start, reset and shutdown in the order engine.h
// writes down, and what a reset between runs must undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ads/ad_layout.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"
#include "platform/core/process_value.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/input/input.h"
#include "platform/render/ui_renderer.h"
#include "platform/store/progress_store.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "tests/support/test_context.h"
#include "tests/unit/platform/render/render_test_support.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// Two process values of this test's own, declared as the game declares its statics.
int g_laps = processValue(g_laps, 3);
// The variable is handed to its own initialiser together with its starting value, and a reset
// later puts that value back: g_laps returns to 3 and g_driver to "nobody".
std::string g_driver = processValue(g_driver, std::string("nobody"));

// Runs the real engine inside the test process with its progress database in a temporary folder.
// The step observer writes each reported step into steps_ as "phase: step", and taken() later
// picks one phase out of that record. Engine state is shared by the whole process, so TearDown has
// to put back what SetUp and the test body changed.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content folder is a process-wide setting that the failing-start test redirects, so
        // it is remembered here and restored in TearDown.
        savedContent_ = SceneManager::contentDir();
        Engine::setStepObserver([this](std::string_view phase, std::string_view step) {
            steps_.push_back(std::string(phase) + ": " + std::string(step));
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed before the fixture goes away. The
        // shutdown that follows also runs for tests that have already shut down or never started
        // the engine, so it has to accept both.
        Engine::setStepObserver({});
        Engine::shutdown();
        SceneManager::setContentDir(savedContent_);
    }
    EngineOptions quiet() const {
        EngineOptions o;
        o.echoLog = false;
        o.storePath = (dir_ / "progress.db").string();
        return o;
    }
    std::vector<std::string> taken(const std::string& phase) const {
        std::vector<std::string> out;
        for (const std::string& s : steps_)
            if (s.rfind(phase + ": ", 0) == 0) out.push_back(s.substr(phase.size() + 2));
        return out;
    }

    test::TempFolder folder_{"engine"};
    // Initialised from folder_, so it must stay declared after it: members are built in the order
    // of declaration.
    const fs::path dir_{folder_.path()};
    std::string savedContent_;
    std::vector<std::string> steps_;
};

TEST_F(EngineTest, StartResetAndShutdownRunTheirStepsInTheWrittenOrder) {
    std::string error;
    ASSERT_TRUE(Engine::start(quiet(), error)) << error;
    Engine::resetForRun();
    Engine::shutdown();
    // Whole lists are compared, so a missing, extra or moved step fails the test just as a wrong
    // name does.
    EXPECT_EQ(taken("start"), (std::vector<std::string>{"log", "types", "platform", "build list", "display", "store", "ui",
                                                         "physics", "sound", "ads"}));
    EXPECT_EQ(taken("reset"),
              (std::vector<std::string>{"scenes", "world", "delayed calls", "routines", "clock", "frame loop", "host",
                                        "quality", "store", "input", "physics", "ads", "process values", "run hooks",
                                        "log"}));
    EXPECT_EQ(taken("shutdown"), (std::vector<std::string>{"scenes", "world", "sound", "store"}));
    EXPECT_FALSE(ProgressStore::instance().isOpen());
}

TEST_F(EngineTest, StartStopsAtTheStepThatFailsAndSaysWhy) {
    struct Case {
        const char* what;
        const char* buildList;   // nullptr: no file at all
        const char* platform;
        bool storeRequired;
        const char* storePath;   // relative to the test folder; "" for the default
        const char* lastStep;
        const char* errorHas;
    };
    const Case cases[] = {
        {"an unknown platform", "{\"scenes\": []}", "Amiga", false, "", "platform", "unknown platform Amiga"},
        {"a build list that is not JSON", "{\"scenes\": [", "", false, "", "build list", "broken build list"},
        {"no build list", nullptr, "", false, "", "build list", "broken build list"},
        {"a display that cannot open", "{\"scenes\": []}", "", false, "", "display", "no screen here"},
        {"a store that must open but cannot", "{\"scenes\": []}", "", true, "a-file/progress.db", "store",
         "cannot open a progress database"},
    };
    // An ordinary file standing where the store case needs a folder, so "a-file/progress.db"
    // cannot be created.
    std::ofstream(dir_ / "a-file") << "not a folder";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path content = dir_ / "content";
        // Emptied for each case. Otherwise the case without a build list would find the file the
        // previous case wrote.
        fs::remove_all(content);
        fs::create_directories(content);
        if (c.buildList) std::ofstream(content / "build_list.json") << c.buildList;
        SceneManager::setContentDir(content.string());
        EngineOptions options = quiet();
        options.platform = c.platform;
        options.storeRequired = c.storeRequired;
        // An empty path in the table keeps the one from quiet(), which lies in the test folder.
        if (*c.storePath) options.storePath = (dir_ / c.storePath).string();
        if (std::string(c.lastStep) == "display")
            options.openDisplay = [](std::string& e) {
                e = "no screen here";
                return false;
            };
        // Drops the steps of the previous case, so that the last start step found below belongs to
        // this one.
        steps_.clear();
        std::string error;
        EXPECT_FALSE(Engine::start(options, error));
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        // back() on an empty vector is undefined, so the test stops here if no step was reported.
        ASSERT_FALSE(taken("start").empty());
        // A step is reported even when it fails, so the last entry names the failing step and also
        // proves that nothing after it was begun.
        EXPECT_EQ(taken("start").back(), c.lastStep);
        // A failed start may have completed several steps, and the next case must not build on
        // them.
        Engine::shutdown();
    }
}

TEST_F(EngineTest, AResetLeavesNothingOfThePreviousRun) {
    std::string error;
    ASSERT_TRUE(Engine::start(quiet(), error)) << error;
    // A run that leaves its mark everywhere a run can.
    g_laps = 9;
    g_driver = "Robin";
    SceneObject kept = World::instance().createObject("Kept");
    // An object that outlives scene changes must still go in a reset, which is why liveObjects()
    // is expected to be 0 and not 1.
    World::instance().dontDestroyOnLoad(kept);
    World::instance().createObject("Plain");
    Time::setTimeScale(0.25f);
    Host::quit();
    Input::setKey("Escape", true);
    int undone = 0;
    Engine::addRunReset("engine-test", [&undone] { ++undone; });
    Engine::addRunReset("engine-test", [&undone] { undone += 10; });   // replaces the first
    Log::info("left over");

    Engine::resetForRun();

    EXPECT_EQ(g_laps, 3);
    EXPECT_EQ(g_driver, "nobody");
    EXPECT_EQ(World::instance().liveObjects(), 0u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Host::quitRequested());
    EXPECT_FALSE(Input::key("Escape"));
    // 10 rather than 11 or 1: the second hook took the place of the first under the same key.
    EXPECT_EQ(undone, 10);
    EXPECT_TRUE(Log::captured().empty());
    // Values declared in the game's and the engine's files are enrolled too, not only ours.
    EXPECT_GT(ProcessValues::count(), 2u);
    // A second reset in a row changes nothing more and runs the hook again.
    Engine::resetForRun();
    EXPECT_EQ(undone, 20);
}

TEST_F(EngineTest, TheStartedEngineShowsAndPressesTheSandboxAdsOverTheUi) {
    // Removes any overlay drawer left in the renderer, so the banner painted further down can only
    // come from one installed after this point.
    UiRenderer::setOverlayDrawer({});
    std::string error;
    ASSERT_TRUE(Engine::start(quiet(), error)) << error;
    auto banner = ads::Sandbox::instance().bannerNetwork()->createBanner("unit", ads::BannerSize::Banner,
                                                                          ads::AdAnchor::BottomCenter);
    int clicks = 0;
    banner->events.opening.attach([&clicks] { ++clicks; });
    banner->loadAd(ads::AdRequest{});
    // One frame takes the loaded banner to the list of visible ones, which the lines below index
    // at 0.
    Engine::runFrame(1.0f / 60.0f);
    ASSERT_EQ(ads::Sandbox::instance().visibleBanners().size(), 1u);

    // Painted by the renderer's overlay where the ads' layout puts it, and nothing above it.
    const Rect at = ads::bannerRect(ads::Sandbox::instance().visibleBanners()[0], 1280, 720);
    UiPainter painter;
    // The same size that was given to bannerRect, so the sampled points and the painted banner
    // share one coordinate system.
    painter.begin(1280, 720);
    UiRenderer::paint(painter);
    EXPECT_GT(test::paintedColorAt(painter, at.x + at.width * 0.6f, at.y + at.height * 0.5f).b, 0.7f);
    EXPECT_TRUE(test::near(test::paintedColorAt(painter, at.x + at.width * 0.6f, at.y - 20), {0, 0, 0, 1}));

    // A finger on it reaches the banner, one beside it does not.
    for (const auto& [point, want] : {std::pair{at.center(), 1}, std::pair{Vec2(at.x - 20, at.y + 5), 1}}) {
        Input::pointerDown(1, point);
        // Press and release each get a frame of their own, so the engine sees them as two separate
        // changes.
        Engine::runFrame(1.0f / 60.0f);
        Input::pointerUp(1, point);
        Engine::runFrame(1.0f / 60.0f);
        EXPECT_EQ(clicks, want) << point.x << "," << point.y;
    }
    // The test gives up its banner while the sandbox still holds its state, before the reset
    // clears the ads.
    banner.reset();
    Engine::resetForRun();
}

TEST_F(EngineTest, BackgroundReachesEveryHookOnceByKey) {
    std::vector<std::string> heard;
    Engine::addBackgroundHook("a", [&heard](bool b) { heard.push_back(std::string("a") + (b ? "+" : "-")); });
    Engine::addBackgroundHook("b", [&heard](bool b) { heard.push_back(std::string("b") + (b ? "+" : "-")); });
    Engine::addBackgroundHook("a", [&heard](bool b) { heard.push_back(std::string("A") + (b ? "+" : "-")); });
    Engine::setBackground(true);
    Engine::setBackground(false);
    // "A" and never "a": registering a key again replaces its hook. The new hook still runs ahead
    // of "b", and each change of state calls each key once.
    EXPECT_EQ(heard, (std::vector<std::string>{"A+", "b+", "A-", "b-"}));
    // The hooks above hold a reference to the local vector, so they are replaced by empty ones
    // before it goes out of scope.
    Engine::addBackgroundHook("a", [](bool) {});
    Engine::addBackgroundHook("b", [](bool) {});
}

} // namespace
} // namespace ll
