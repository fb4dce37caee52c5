// Scene files that are wrong: each error names the file and where, and leaves the scene that
// was running untouched. Also the synchronous load at the end of the frame.
#include <algorithm>

#include "tests/unit/platform/core/core_test_support.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// A small base scene runs while bad files are loaded over it, a rewritten file is loaded twice,
// and a component asks for another scene in the middle of a frame. Loads go two ways: at once by
// file path, with the error returned in a string, or by name through the build list, where the
// request is taken first and carried out at the end of a frame. Recorder components write their
// steps to a shared journal, which the tests clear before the frame they want to judge. That list,
// the journal and the build list outlive a single test, so their state has to be reset before use.
const char* kBase = R"({"objects":[
  {"name":"Root","components":[{"type":"Recorder","label":"Base"}],
   "children":[{"name":"Kid","components":[{"type":"Recorder","label":"BaseKid"}]}]},
  {"name":"Plain"}
]})";

class SceneValidationTest : public WorldTest {
protected:
    // Order matters: the build list is emptied before "Base" goes in, and the scene is loaded
    // before the frame runs. That one frame uses up the first-time steps (awake, enable, start),
    // and the journal is cleared last. A test therefore sees a scene already in its stride: its
    // first frame logs "Base.update" with no "Base.start" before it.
    void SetUp() override {
        WorldTest::SetUp();
        SceneManager::buildList().clear();
        SceneManager::buildList().add({1, {"Base"}, tempFile("valid_base.json", kBase)});
        std::string err;
        ASSERT_TRUE(SceneManager::loadSceneNow("Base", err)) << err;
        frames(1);
        journal().clear();
    }
};

// Each text goes through both ways of loading, with the base scene still in place from the case
// before. A case that damaged the world would therefore also disturb the ones after it.
TEST_F(SceneValidationTest, BadSceneFilesAreRejectedWithWhereAndWhyAndChangeNothing) {
    struct Case {
        const char* what;
        const char* text;
        std::string expected;   // after "<file>"
    };
    const Case cases[] = {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", ":2:16: syntax error"},
        {"syntax error at the end", "{\"objects\": [\n  {\"name\": \"A\"}\n", ":3:1: syntax error"},
        {"unknown component type",
         R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"NoSuchThing"}]}]}]})",
         ": /Root/Kid: unknown component type NoSuchThing"},
        {"unknown field", R"({"objects":[{"name":"Root","components":[{"type":"Recorder","colour":3}]}]})",
         ": /Root: Recorder.colour: unknown field"},
        {"unknown field inside fields",
         R"({"objects":[{"name":"Root","components":[{"type":"Recorder","fields":{"count":2,"colour":3}}]}]})",
         ": /Root: Recorder.fields.colour: unknown field"},
        {"fields not an object", R"({"objects":[{"name":"Root","components":[{"type":"Recorder","fields":["count"]}]}]})",
         ": /Root: Recorder.fields: expected an object of field names and values"},
        {"field set in both places",
         R"({"objects":[{"name":"Root","components":[{"type":"Recorder","count":1,"fields":{"count":2}}]}]})",
         ": /Root: Recorder.count: set both here and in fields"},
        {"bad value inside fields",
         R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"Recorder","fields":{"count":"three"}}]}]}]})",
         ": /Root/Kid: Recorder.fields.count: expected an integer"},
        {"bad field value type",
         R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"Recorder","count":"three"}]}]}]})",
         ": /Root/Kid: Recorder.count: expected an integer"},
        {"bad entry in an array field",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","others":["/A",5]}]}]})",
         ": /A: Recorder.others: entry 1: expected an object path"},
        {"reference to a missing object",
         R"({"objects":[{"name":"Root","components":[{"type":"Recorder","other":"/Root/Nowhere"}]}]})",
         ": /Root: Recorder.other: no object at path /Root/Nowhere"},
        {"reference to an object without the component",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","peer":"/B"}]},{"name":"B"}]})",
         ": /A: Recorder.peer: object /B has no Recorder"},
        {"unknown top-level key", R"({"objects":[],"lights":3})", ": unknown key \"lights\" at the top of the scene"},
        {"unknown object key", R"({"objects":[{"name":"A","colour":"red"}]})", ": /A: unknown key \"colour\""},
        {"object without a name", R"({"objects":[{"name":"A","children":[{"tag":"x"}]}]})", ": /A/?: object without a name"},
        {"position of two numbers", R"({"objects":[{"name":"A","position":[1,2]}]})", ": /A: position must be an array of 3 numbers"},
        {"no objects array", R"({"things":[]})", ": a scene file must be a JSON object with an \"objects\" array"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Bad" + std::to_string(n);
        // The counter goes up inside this call, after the name was built from it. The first case
        // is thus "Bad0" in invalid_0.json, with build index 101 on the next line.
        const std::string path = tempFile("invalid_" + std::to_string(n++) + ".json", c.text);
        SceneManager::buildList().add({100 + n, {name}, path});
        // Counted before either load, so the comparison after the frame covers both attempts.
        const size_t objects = World::instance().liveObjects();
        const size_t components = World::instance().liveComponents();

        std::string err;
        EXPECT_FALSE(SceneManager::loadSceneFileNow(path, name, 7, err));
        // Found at position 0 means the message begins with the path and the expected text; more
        // detail may follow it.
        EXPECT_EQ(err.find(path + c.expected), 0u) << err;

        // The same through a load by name at the end of a frame: logged, nothing changed.
        Log::clearCaptured();
        // True even for a broken file: the name is in the build list, and the failure only shows
        // when the frame ends.
        EXPECT_TRUE(SceneManager::loadScene(name));
        journal().clear();
        frames(1);
        EXPECT_TRUE(logged("Loading scene '" + name + "' failed: " + path + c.expected));
        EXPECT_EQ(SceneManager::activeSceneName(), "Base");
        EXPECT_EQ(World::instance().liveObjects(), objects);
        EXPECT_EQ(World::instance().liveComponents(), components);
        // Exactly one update each: the old scene ran its frame as usual, neither skipped nor
        // stepped twice.
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "Base.update"), 1);
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "BaseKid.update"), 1);
        // No component of the rejected scene may have been woken, not even where the fault is a
        // reference found among otherwise good objects.
        EXPECT_EQ(std::count_if(journal().begin(), journal().end(), [](auto& l) { return l.find("awake") != std::string::npos; }), 0);
        EXPECT_TRUE(worldConsistent());
    }
}

TEST_F(SceneValidationTest, ARewrittenFileIsReadAgainEvenWithTheSameSizeAtOnce) {
    // Same length, written back to back: a cache keyed on file time and size would keep the old parse.
    const std::string path = tempFile("rewritten.json", R"({"objects":[{"name":"A","components":[{"type":"Recorder","count":1}]}]})");
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "One", 2, err)) << err;
    EXPECT_EQ(World::instance().findPath("/A").getComponent<Recorder>()->count, 1);
    // Only the digit differs, so the length stays the same. The path from the first write is used
    // again below.
    tempFile("rewritten.json", R"({"objects":[{"name":"A","components":[{"type":"Recorder","count":2}]}]})");
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "One", 2, err)) << err;
    // The object is looked up afresh, because the second load replaced the one checked above.
    EXPECT_EQ(World::instance().findPath("/A").getComponent<Recorder>()->count, 2);
}

// Asks for a load by name from its frame step, once.
class LoadOnUpdate : public Component {
    LL_COMPONENT(LoadOnUpdate)
public:
    std::string target;
    // Without this, each further update before the scene goes would ask again and add another
    // journal line.
    bool asked = false;
    static bool& accepted() {   // outlives the component, which goes with its scene
        static bool a = false;
        return a;
    }
    static void reflect(TypeBuilder<LoadOnUpdate>& t) { t.field("target", &LoadOnUpdate::target); }
    // The journal line goes in before the request, so its place among the others shows where in
    // the frame the load was asked for.
    void update() override {
        if (asked) return;
        asked = true;
        journal().push_back("loader.asks");
        accepted() = SceneManager::loadScene(target);
    }
};

TEST_F(SceneValidationTest, SynchronousLoadReplacesTheSceneAtTheEndOfTheFrame) {
    TypeRegistry::instance().add<LoadOnUpdate>();
    // One entry with two names. The test loads by the second, and the active scene's name is then
    // the one asked for, while the build index is the entry's own, 2.
    SceneManager::buildList().add({2, {"Next", "AlsoNext"}, tempFile("valid_next.json",
        R"({"objects":[{"name":"N","components":[{"type":"Recorder","label":"N"}]}]})")});
    SceneObject asker = World::instance().createObject("Asker");
    auto* loader = asker.addComponent<LoadOnUpdate>();
    loader->target = "AlsoNext";
    // The flag is static and would keep a true from an earlier run.
    LoadOnUpdate::accepted() = false;
    frames(1, 0.0f);   // the loader's first step (no time passes: no fixed steps)
    using Lines = std::vector<std::string>;
    EXPECT_TRUE(LoadOnUpdate::accepted());
    // Everything of the old scene runs to the end of the frame; then it goes and the new scene
    // is created. Its first step is next frame.
    EXPECT_EQ(journal(), (Lines{"Base.update", "BaseKid.update", "loader.asks", "Base.late", "BaseKid.late", "BaseKid.disable",
                                "BaseKid.destroy", "Base.disable", "Base.destroy", "N.awake", "N.enable"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "AlsoNext");
    EXPECT_EQ(SceneManager::activeBuildIndex(), 2);
    EXPECT_FALSE(asker);   // it belonged to the old scene
    EXPECT_TRUE(worldConsistent());
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"N.start", "N.update", "N.late"}));

    // A name that is not in the build list is refused at once and changes nothing.
    EXPECT_FALSE(SceneManager::loadScene("Elsewhere"));
    EXPECT_TRUE(logged("Scene 'Elsewhere' is not in the build list"));
    // With nothing pending, the frame that follows has no load to carry out at its end.
    EXPECT_FALSE(SceneManager::hasPendingLoad());
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "AlsoNext");
}

} // namespace
} // namespace ll::test
