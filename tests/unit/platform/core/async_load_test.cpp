// Asynchronous scene loads: background build with real progress, the activation hold, the swap
// on the main thread at the end of a frame, waiting routines, and failing loads.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/unit/platform/core/core_test_support.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

using namespace std::chrono_literals;

// Holds the loader thread inside the build while armed, so the test can look at a load that is
// half done.
struct BuildGate {
    std::mutex m;
    std::condition_variable cv;
    bool armed = false;
    bool reached = false;
    bool open = false;
};
BuildGate& gate() {
    static BuildGate g;
    return g;
}

class Gate : public Component {
    LL_COMPONENT(Gate)
public:
    Gate() {
        BuildGate& g = gate();
        std::unique_lock lock(g.m);
        if (!g.armed) return;
        g.reached = true;
        g.cv.notify_all();
        g.cv.wait_for(lock, 20s, [&] { return g.open; });
    }
    static void reflect(TypeBuilder<Gate>&) {}
};

// Notes the thread its creation step runs on.
class ThreadProbe : public Component {
    LL_COMPONENT(ThreadProbe)
public:
    static std::thread::id& awakeThread() {
        static std::thread::id id;
        return id;
    }
    static void reflect(TypeBuilder<ThreadProbe>&) {}
    void awake() override {
        awakeThread() = std::this_thread::get_id();
        journal().push_back("probe.awake");
    }
};

// Starts the next asynchronous load from its creation step.
class ChainLoader : public Component {
    LL_COMPONENT(ChainLoader)
public:
    std::string next;
    static std::shared_ptr<AsyncLoad>& started() {
        static std::shared_ptr<AsyncLoad> load;
        return load;
    }
    static void reflect(TypeBuilder<ChainLoader>& t) { t.field("next", &ChainLoader::next); }
    void awake() override { started() = SceneManager::loadSceneAsync(next); }
};

// Registered only by code, during a background build (see the churn test).
class LateType : public Component {
    LL_COMPONENT(LateType)
public:
    int n = 0;
    static void reflect(TypeBuilder<LateType>& t) { t.field("n", &LateType::n); }
    void update() override { ++n; }
};

TimedRoutine awaitLoad(std::shared_ptr<AsyncLoad> load) {
    journal().push_back("wait.begin");
    co_await load;
    journal().push_back(std::string("wait.resumed ") + (load->isDone() ? "done" : "not done"));
}

int countOf(const std::string& line) { return static_cast<int>(std::count(journal().begin(), journal().end(), line)); }
int countPrefix(const std::string& prefix) {
    return static_cast<int>(std::count_if(journal().begin(), journal().end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}
size_t indexOf(const std::string& line) {
    return static_cast<size_t>(std::find(journal().begin(), journal().end(), line) - journal().begin());
}

class AsyncLoadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<Gate>();
        TypeRegistry::instance().add<ThreadProbe>();
        TypeRegistry::instance().add<ChainLoader>();
        SceneManager::buildList().clear();
        std::string err;
        ASSERT_TRUE(SceneManager::loadSceneFileNow(
            tempFile("async_menu.json", R"({"objects":[{"name":"Old","components":[{"type":"Recorder","label":"Old"}]}]})"), "Menu", 1, err))
            << err;
        keeper_ = make("Keeper");
        keeper_->object().dontDestroyOnLoad();
        frames(1);
        journal().clear();
    }
    void TearDown() override {
        openGate();
        WorldTest::TearDown();
        std::lock_guard lock(gate().m);
        gate().armed = gate().reached = gate().open = false;
    }
    static void armGate() {
        std::lock_guard lock(gate().m);
        gate().armed = true;
        gate().reached = gate().open = false;
    }
    static void openGate() {
        std::lock_guard lock(gate().m);
        gate().open = true;
        gate().cv.notify_all();
    }
    static bool gateReached() {
        std::lock_guard lock(gate().m);
        return gate().reached;
    }
    // Runs frames (with a little real time between them) until `done` or about ten seconds.
    template <class F>
    static bool framesUntil(F done, std::vector<float>* progress = nullptr, const AsyncLoad* load = nullptr) {
        for (int i = 0; i < 10000; ++i) {
            if (done()) return true;
            frames(1);
            if (progress && load) progress->push_back(load->progress());
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    Recorder* keeper_ = nullptr;
};

TEST_F(AsyncLoadTest, BuildsInTheBackgroundHoldsAtNinetyPercentAndSwapsAtTheEndOfAFrame) {
    // 60 roots of 50 objects, plus the gate object in the middle: 3001 objects.
    const std::string path = tempFile("async_big.json",
        bigSceneText(60, 49, 7, R"({"name":"Gatekeeper","components":[{"type":"Gate"},{"type":"ThreadProbe"}]})"));
    SceneManager::buildList().add({4, {"Gameplay"}, path});
    const size_t liveBefore = World::instance().liveObjects();

    armGate();
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Gameplay");
    ASSERT_TRUE(load);
    load->setAllowSceneActivation(false);
    keeper_->startRoutine(awaitLoad(load));
    EXPECT_FALSE(load->isDone());
    std::vector<float> seen{load->progress()};

    // Half way through the objects the build waits at the gate: progress is between the parse
    // and the end of the build, and the menu keeps running.
    ASSERT_TRUE(framesUntil(gateReached, &seen, load.get()));
    const float mid = load->progress();
    EXPECT_GT(mid, 0.4f);
    EXPECT_LT(mid, 0.9f);
    journal().clear();
    frames(3);
    EXPECT_EQ(countOf("Old.update"), 3);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(load->isDone());

    openGate();
    ASSERT_TRUE(framesUntil([&] { return load->progress() >= 0.9f; }, &seen, load.get()));

    // The hold keeps the built scene waiting at 0.9 for as long as it is set.
    journal().clear();
    frames(200);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(countOf("Old.update"), 200);
    EXPECT_EQ(countOf("probe.awake"), 0);          // nothing of the new scene is created yet
    EXPECT_EQ(countPrefix("wait.resumed"), 0);
    EXPECT_FALSE(World::instance().findPath("/R0"));  // nor visible to lookups
    EXPECT_TRUE(World::instance().findPath("/Old"));
    EXPECT_EQ(World::instance().liveObjects(), liveBefore + 3001);
    EXPECT_TRUE(worldConsistent());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_GE(seen.front(), 0.0f);

    // Released: the old scene runs its whole last frame, then it goes and the new one is created,
    // on this thread.
    load->setAllowSceneActivation(true);
    journal().clear();
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Gameplay");
    EXPECT_EQ(SceneManager::activeBuildIndex(), 4);
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(ThreadProbe::awakeThread(), std::this_thread::get_id());
    ASSERT_LT(indexOf("Old.late"), journal().size());
    EXPECT_LT(indexOf("Old.update"), indexOf("Old.late"));
    EXPECT_LT(indexOf("Old.late"), indexOf("Old.destroy"));
    EXPECT_LT(indexOf("Old.destroy"), indexOf("R0C0.awake"));
    EXPECT_LT(indexOf("R0C0.awake"), indexOf("probe.awake"));
    EXPECT_EQ(countPrefix("wait.resumed"), 0);     // routines already ran in that frame
    EXPECT_EQ(World::instance().liveObjects(), 3001u + 1u);   // the new scene and the keeper
    EXPECT_FALSE(World::instance().findPath("/Old"));
    EXPECT_TRUE(World::instance().findPath("/R59/C48"));
    EXPECT_TRUE(worldConsistent());

    // Next frame: the waiting routine resumes and the new components take their first step.
    journal().clear();
    frames(1);
    EXPECT_EQ(countOf("wait.resumed done"), 1);
    EXPECT_EQ(countOf("R0C0.start"), 1);
    EXPECT_EQ(countOf("R0C0.update"), 1);
}

TEST_F(AsyncLoadTest, LoadWithoutHoldSwapsAtTheFirstFrameEndAfterTheBuild) {
    SceneManager::buildList().add({5, {"Small"}, tempFile("async_small.json", bigSceneText(4, 3, 1))});
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Small");
    ASSERT_TRUE(load);
    ASSERT_TRUE(framesUntil([&] { return load->isDone(); }));
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_TRUE(World::instance().findPath("/R3/C2"));
    EXPECT_TRUE(worldConsistent());
    // An unknown name gives no handle and says why.
    EXPECT_FALSE(SceneManager::loadSceneAsync("Nowhere"));
    EXPECT_TRUE(logged("Scene 'Nowhere' is not in the build list"));
}

TEST_F(AsyncLoadTest, FailingLoadLeavesTheCurrentSceneRunningAndNamesTheFile) {
    struct Case {
        const char* name;
        std::string file;
        std::string expected;   // in the logged error, after the file name
    };
    const std::string missing = ::testing::TempDir() + "/async_no_such_scene.json";
    const std::string broken = tempFile("async_broken.json", "{\"objects\": [\n  {\"name\": \"A\" \n]}");
    // Fails only after every object is built: the reference is resolved with the fields.
    const std::string badRef = tempFile("async_badref.json",
        bigSceneText(20, 20, 0, R"({"name":"Pointer","components":[{"type":"Recorder","other":"/R1/Nope"}]})"));
    const Case cases[] = {
        {"Missing", missing, missing + ": cannot read the scene file"},
        {"Broken", broken, broken + ":3:1: syntax error"},
        {"BadRef", badRef, badRef + ": /Pointer: Recorder.other: no object at path /R1/Nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::buildList().add({10 + static_cast<int>(&c - cases), {c.name}, c.file});
        const size_t objectsBefore = World::instance().liveObjects();
        const size_t componentsBefore = World::instance().liveComponents();
        std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync(c.name);
        ASSERT_TRUE(load);
        keeper_->startRoutine(awaitLoad(load));
        journal().clear();
        ASSERT_TRUE(framesUntil([&] { return load->isDone(); }));
        EXPECT_TRUE(load->failed());
        EXPECT_NE(load->error().find(c.expected), std::string::npos) << load->error();
        EXPECT_TRUE(logged("Loading scene '" + std::string(c.name) + "' failed: " + c.expected));
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
        EXPECT_EQ(World::instance().liveObjects(), objectsBefore);
        EXPECT_EQ(World::instance().liveComponents(), componentsBefore);
        EXPECT_TRUE(worldConsistent());
        journal().clear();
        frames(2);
        EXPECT_EQ(countOf("Old.update"), 2);
        EXPECT_EQ(countOf("wait.resumed done"), 1);
    }
}

TEST_F(AsyncLoadTest, SceneWhoseCreationStartsTheNextLoadChainsToIt) {
    SceneManager::buildList().add({5, {"Hop"}, tempFile("async_hop.json",
        R"({"objects":[{"name":"Hopper","components":[{"type":"ChainLoader","next":"Final"}]}]})")});
    SceneManager::buildList().add({6, {"Final"}, tempFile("async_final.json", bigSceneText(3, 3, 1))});
    ChainLoader::started().reset();
    std::shared_ptr<AsyncLoad> hop = SceneManager::loadSceneAsync("Hop");
    ASSERT_TRUE(framesUntil([&] { return hop->isDone(); }));
    EXPECT_FLOAT_EQ(hop->progress(), 1.0f);
    std::shared_ptr<AsyncLoad> final = ChainLoader::started();
    ASSERT_TRUE(final);
    ASSERT_TRUE(framesUntil([&] { return final->isDone(); }));
    EXPECT_FALSE(final->failed());
    EXPECT_EQ(SceneManager::activeSceneName(), "Final");
    EXPECT_TRUE(worldConsistent());
    ChainLoader::started().reset();
}

// The main thread keeps creating and destroying objects, adding components and registering a
// type while the loader builds: slots freed here are reused there, both sides touch the type
// registry. (Run under ThreadSanitizer as well.)
TEST_F(AsyncLoadTest, MainThreadChurnWhileTheSceneBuildsInTheBackground) {
    SceneManager::buildList().add({7, {"Busy"}, tempFile("async_busy.json", bigSceneText(40, 49, 3))});
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Busy");
    ASSERT_TRUE(load);
    load->setAllowSceneActivation(false);
    std::vector<SceneObject> batch;
    int rounds = 0;
    bool lateAdded = false;
    while (load->progress() < 0.9f && rounds < 20000) {
        for (SceneObject o : batch) o.destroy();
        batch.clear();
        for (int i = 0; i < 20; ++i) {
            SceneObject o = World::instance().createObject("Churn" + std::to_string(i));
            o.addComponent<Recorder>()->label = "churn";
            batch.push_back(o);
        }
        if (!lateAdded) {
            lateAdded = batch[0].addComponent<LateType>() != nullptr;
        }
        frames(1, 0.0f);
        ++rounds;
    }
    ASSERT_GE(load->progress(), 0.9f);
    EXPECT_TRUE(lateAdded);
    EXPECT_TRUE(worldConsistent());
    load->setAllowSceneActivation(true);
    frames(1, 0.0f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Busy");
    EXPECT_EQ(World::instance().liveObjects(), 40u * 50u + 1u);   // the scene and the keeper
    EXPECT_TRUE(worldConsistent());
}

// What a preparer saw of the scene it was given.
struct PreparedSeen {
    std::mutex m;
    std::vector<int> scenes;
    std::vector<std::thread::id> threads;
    int roots = 0;
    bool anyActive = false;
    bool wasCurrent = false;

    void clear() {
        std::lock_guard lock(m);
        scenes.clear();
        threads.clear();
        roots = 0;
        anyActive = wasCurrent = false;
    }
};

TEST_F(AsyncLoadTest, PreparersRunOnTheBuiltSceneBeforeItIsSwappedIn) {
    auto seen = std::make_shared<PreparedSeen>();
    // Taken off again however the test ends.
    struct Unregister {
        ~Unregister() { SceneManager::addScenePreparer("test-probe", {}); }
    } unregister;
    SceneManager::addScenePreparer("test-probe", [seen](int sceneId) {
        World& w = World::instance();
        std::lock_guard lock(seen->m);
        seen->scenes.push_back(sceneId);
        seen->threads.push_back(std::this_thread::get_id());
        seen->wasCurrent = seen->wasCurrent || w.currentSceneId() == sceneId;
        if (const SceneRecord* r = w.scene(sceneId)) {
            seen->roots += static_cast<int>(r->roots.size());
            for (SceneObject o : r->roots) seen->anyActive = seen->anyActive || w.data(o)->activeInHierarchy;
        }
        return std::vector<SceneManager::PrepareStep>{};
    });
    const std::string text = bigSceneText(6, 2, 0, R"({"name":"Probe","components":[{"type":"ThreadProbe"}]})");

    struct Case {
        const char* name;
        bool async;
    };
    for (Case c : {Case{"PreparedAsync", true}, Case{"PreparedNow", false}}) {
        SCOPED_TRACE(c.name);
        seen->clear();
        journal().clear();
        SceneManager::buildList().add({20 + c.async, {c.name}, tempFile(std::string(c.name) + ".json", text)});
        if (c.async) {
            std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync(c.name);
            ASSERT_TRUE(load);
            load->setAllowSceneActivation(false);
            ASSERT_TRUE(framesUntil([&] { return load->progress() >= 0.9f; }));
            {
                // Prepared once the hold is reached, on the loader thread, before any creation.
                std::lock_guard lock(seen->m);
                ASSERT_EQ(seen->scenes.size(), 1u);
                EXPECT_NE(seen->threads[0], std::this_thread::get_id());
            }
            load->setAllowSceneActivation(true);
            ASSERT_TRUE(framesUntil([&] { return load->isDone(); }));
        } else {
            std::string err;
            ASSERT_TRUE(SceneManager::loadSceneNow(c.name, err)) << err;
            std::lock_guard lock(seen->m);
            ASSERT_EQ(seen->scenes.size(), 1u);
            EXPECT_EQ(seen->threads[0], std::this_thread::get_id());
        }
        std::lock_guard lock(seen->m);
        EXPECT_EQ(seen->scenes[0], World::instance().currentSceneId());   // the scene that came in
        EXPECT_EQ(seen->roots, 7);
        EXPECT_FALSE(seen->anyActive);
        EXPECT_FALSE(seen->wasCurrent);
        EXPECT_EQ(countOf("probe.awake"), 1);
    }

    // A load that fails (here once its objects are built, at a reference) is not prepared.
    seen->clear();
    std::string err;
    EXPECT_FALSE(SceneManager::loadSceneFileNow(
        tempFile("prepared_badref.json", R"({"objects":[{"name":"P","components":[{"type":"Recorder","other":"/Nope"}]}]})"),
        "BadRef", 30, err));
    EXPECT_NE(err.find("no object at path /Nope"), std::string::npos) << err;
    {
        std::lock_guard lock(seen->m);
        EXPECT_TRUE(seen->scenes.empty());
    }
}

TEST_F(AsyncLoadTest, ShutdownStopsABuildInProgressAndDiscardsIt) {
    const std::string path = tempFile("async_shutdown.json",
        bigSceneText(10, 10, 2, R"({"name":"Gatekeeper","components":[{"type":"Gate"}]})"));
    SceneManager::buildList().add({6, {"Stopped"}, path});
    const size_t before = World::instance().liveObjects();
    armGate();
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Stopped");
    ASSERT_TRUE(framesUntil(gateReached));
    openGate();
    SceneManager::shutdown();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(World::instance().liveObjects(), before);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(SceneManager::hasPendingLoad());
    EXPECT_TRUE(worldConsistent());
}

} // namespace
} // namespace ll::test
