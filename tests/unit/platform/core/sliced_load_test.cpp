// Asynchronous loads in slices on the main thread (the browser build's way, switched on here):
// the same world and the same errors as a load at once, monotone progress, the activation hold.
#include <sstream>

#include "platform/core/scene_loader.h"
#include "tests/unit/platform/core/core_test_support.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Every object of the current scene: its path, tag, activity, place and component types.
std::vector<std::string> snapshot() {
    World& w = World::instance();
    std::vector<std::string> out;
    w.forEachObjectInScene(w.currentSceneId(), [&](SceneObject o) {
        const ObjectData* d = w.data(o);
        std::ostringstream s;
        s << o.path() << " [" << d->tag << "] " << d->activeSelf << " " << d->localPosition.x << "," << d->localPosition.y << ","
          << d->localPosition.z << " " << d->localScale.x << " " << d->localRotation.w << ":";
        for (const Component* c : d->components) s << " " << c->typeName() << (c->enabled() ? "" : "(off)");
        out.push_back(s.str());
    });
    return out;
}

class SlicedLoadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SceneManager::buildList().clear();
        std::string err;
        ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("sliced_menu.json", R"({"objects":[{"name":"Menu"}]})"), "Menu", 1, err)) << err;
        SceneManager::setSlicedLoads(true);
    }
    void TearDown() override {
        SceneManager::setSlicedLoads(false);
        SceneManager::setSliceMs(SceneManager::kSliceMs);
        clearParsedSceneCache();
        WorldTest::TearDown();
    }
    // Runs menu frames until the load is done; `progress` gets its figure after every frame.
    static int framesUntilDone(const AsyncLoad& load, std::vector<float>* progress = nullptr) {
        int n = 0;
        for (; n < 20000 && !load.isDone(); ++n) {
            frames(1);
            if (progress) progress->push_back(load.progress());
        }
        return n;
    }
    // The error of a sliced load of `path` ("" when it loads).
    std::string slicedError(const std::string& path, int index) {
        SceneManager::buildList().add({index, {"Sliced" + std::to_string(index)}, path});
        std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Sliced" + std::to_string(index));
        if (!load) return "no load";
        framesUntilDone(*load);
        if (!load->isDone()) return "never finished";
        return load->failed() ? load->error() : "";
    }
};

TEST_F(SlicedLoadTest, GameplaySceneInSlicesIsTheWorldOfALoadAtOnceWithMonotoneProgressAndTheHold) {
    const std::string file = contentFile("scenes/Gameplay.json");
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(file, "Gameplay", 5, err)) << err;
    const std::vector<std::string> whole = snapshot();
    ASSERT_GT(whole.size(), 1000u);

    Engine::resetForRun();
    SceneManager::setSlicedLoads(true);
    clearParsedSceneCache();   // parsed in slices, not taken from the cache
    ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("sliced_menu.json", R"({"objects":[{"name":"Menu"}]})"), "Menu", 1, err)) << err;
    // The thinnest slices, so that every stage is seen spread over frames on any machine.
    SceneManager::setSliceMs(0.0);
    SceneManager::buildList().add({5, {"Gameplay"}, file});
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync("Gameplay");
    ASSERT_TRUE(load);
    load->setAllowSceneActivation(false);
    std::vector<float> progress;
    int n = 0;
    for (; n < 20000 && load->progress() < 0.9f; ++n) {
        frames(1);
        progress.push_back(load->progress());
        ASSERT_EQ(SceneManager::activeSceneName(), "Menu");
    }
    // Built across many frames (a piece or a few objects at a time), and held at 0.9 while held.
    EXPECT_GT(n, 500);
    EXPECT_FALSE(load->failed()) << load->error();
    frames(5);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    load->setAllowSceneActivation(true);
    framesUntilDone(*load, &progress);
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Gameplay");
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    for (size_t i = 1; i < progress.size(); ++i) ASSERT_LE(progress[i - 1], progress[i]) << "frame " << i;
    // Somewhere in each stage on the way: parsing, building and waiting.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0.05f && p < 0.4f; }));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0.4f && p < 0.85f; }));

    const std::vector<std::string> sliced = snapshot();
    ASSERT_EQ(sliced.size(), whole.size());
    EXPECT_EQ(sliced, whole);
    EXPECT_TRUE(World::instance().findPath("/Canvas"));
    EXPECT_TRUE(World::instance().findPath("/GameManager"));
    EXPECT_TRUE(worldConsistent());
}

// A scene large enough to be cut into pieces (its root's text is far over a piece), with `fault`
// put in as the text of one child object deep in it.
std::string bigSceneWith(const std::string& fault) {
    std::string s = "{\n \"comment\": \"fixture\",\n \"objects\": [\n  {\"name\": \"First\"},\n  {\"name\": \"Big\", \"children\": [\n";
    for (int i = 0; i < 300; ++i) {
        s += "   {\"name\": \"Street" + std::to_string(i) + "\", \"tag\": \"Road\", \"position\": [" + std::to_string(i) +
             ", 0, 1.5],\n    \"components\": [{\"type\": \"Recorder\", \"label\": \"brackets ] } in a \\\" text\"}]}";
        s += i == 150 ? ",\n   " + fault + ",\n" : ",\n";
    }
    s += "   {\"name\": \"Last\"}\n  ]},\n  {\"name\": \"After\"}\n ]\n}\n";
    return s;
}

TEST_F(SlicedLoadTest, BrokenScenesFailWithTheSameErrorAsALoadAtOnce) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "[";
    std::string deepClose(300, ']');
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"missing comma deep inside", bigSceneWith(R"({"name": "Broken" "tag": "x"})")},
        {"number out of range", bigSceneWith(R"({"name": "Far", "position": [1e400, 0, 0]})")},
        {"nested too deep", bigSceneWith(R"({"name": "Deep", "comment": )" + deep + deepClose + "}")},
        {"unknown component type", bigSceneWith(R"({"name": "Odd", "components": [{"type": "NoSuchThing"}]})")},
        {"unknown field", bigSceneWith(R"({"name": "Odd", "components": [{"type": "Recorder", "colour": 1}]})")},
        {"reference to no object", bigSceneWith(R"({"name": "Ref", "components": [{"type": "Recorder", "other": "/Nope"}]})")},
        {"brackets that do not match", bigSceneWith(R"({"name": "Bad", "children": [ {"name": "X"} }])")},
        {"cut off in the middle", bigSceneWith("{\"name\": \"Whole\"}").substr(0, 20000)},
        {"objects not an array", R"({"objects": {"name": "A"}})"},
        {"text after the document", bigSceneWith("{\"name\": \"Fine\"}") + "x"},
        {"unknown top key", "{\"extra\": 1," + bigSceneWith("{\"name\": \"Fine\"}").substr(1)},
        {"not an object", R"([{"name": "A"}])"},
        {"empty file", ""},
    };
    int index = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempFile("sliced_bad_" + std::to_string(index) + ".json", c.text);
        std::string whole;
        ASSERT_FALSE(SceneManager::loadSceneFileNow(path, "Whole", 3, whole));
        clearParsedSceneCache();
        EXPECT_EQ(slicedError(path, index++), whole);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    }
    const std::string missing = ::testing::TempDir() + "/sliced_missing.json";
    std::string whole;
    ASSERT_FALSE(SceneManager::loadSceneFileNow(missing, "Whole", 3, whole));
    EXPECT_NE(whole.find("cannot read the scene file"), std::string::npos) << whole;
    EXPECT_EQ(slicedError(missing, index), whole);
    EXPECT_TRUE(worldConsistent());
}

TEST_F(SlicedLoadTest, OddButValidTextsLoadAsTheyDoAtOnce) {
    // A second "children" wins in a parse of the whole; cut at the first, a sliced load would lose it.
    std::string twice = bigSceneWith(R"({"name": "Twice", "children": [{"name": "Lost"}], "children": [{"name": "Kept"}]})");
    // The big root's children given twice.
    std::string rootTwice = bigSceneWith("{\"name\": \"Mid\"}");
    const std::string endOfBig = "   {\"name\": \"Last\"}\n  ]";
    rootTwice.insert(rootTwice.find(endOfBig) + endOfBig.size(), ", \"children\": [{\"name\": \"Only\"}]");
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"children twice", twice},
        {"big object's children twice", rootTwice},
        {"escaped key", R"({"objects": [{"name": "A", "chil\u0064ren": [{"name": "B"}]}]})"},
        {"spaces everywhere", " \n{ \"objects\" : [ { \"name\" : \"A\" , \"children\" : [ ] } ] , \"scene\" : \"S\" } \n"},
        {"no objects", R"({"objects": []})"},
    };
    int index = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempFile("sliced_odd_" + std::to_string(index) + ".json", c.text);
        std::string err;
        ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Whole", 3, err)) << err;
        const std::vector<std::string> whole = snapshot();
        clearParsedSceneCache();
        ASSERT_EQ(slicedError(path, index++), "");
        EXPECT_EQ(snapshot(), whole);
    }
}

} // namespace
} // namespace ll::test
