// Objects and components: enabling and disabling, stale handles, the recorded order of the
// lifecycle through a scene load, and the world staying consistent through loads and destroys.
#include <algorithm>
#include <functional>

#include "tests/unit/platform/core/core_test_support.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

using Lines = std::vector<std::string>;

// Switches other objects on from its creation step.
class Activator : public Component {
    LL_COMPONENT(Activator)
public:
    std::vector<SceneObject> targets;
    static void reflect(TypeBuilder<Activator>& t) { t.field("targets", &Activator::targets); }
    void awake() override {
        journal().push_back("activator.awake");
        for (SceneObject o : targets) o.setActive(true);
    }
};

// Hides its own object from its creation step.
class HideInAwake : public Component {
    LL_COMPONENT(HideInAwake)
public:
    static void reflect(TypeBuilder<HideInAwake>&) {}
    void awake() override {
        journal().push_back("hider.awake");
        object().setActive(false);
    }
};

// A surviving driver that installs a scene from inside its frame step (as a test harness or the
// scenario runner may), while other components' steps are still to run in that frame.
class SwapFromUpdate : public Component {
    LL_COMPONENT(SwapFromUpdate)
public:
    std::string file;
    bool done = false;
    static void reflect(TypeBuilder<SwapFromUpdate>&) {}
    void update() override {
        if (done) return;
        done = true;
        std::string err;
        EXPECT_TRUE(SceneManager::loadSceneFileNow(file, "Swapped", 3, err)) << err;
    }
};

class ObjectLifecycleTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<Activator>();
        TypeRegistry::instance().add<HideInAwake>();
        TypeRegistry::instance().add<SwapFromUpdate>();
    }
    static bool load(const std::string& file, const std::string& text) {
        std::string err;
        const bool ok = SceneManager::loadSceneFileNow(tempFile(file, text), file, 5, err);
        EXPECT_TRUE(ok) << err;
        return ok;
    }
};

TEST_F(ObjectLifecycleTest, LifecycleOrderThroughASceneLoadWithInactiveObjectsAndAnActivator) {
    // First holds an activator that switches on Later/Sleeper (under a root not created yet)
    // and the inactive root Late (created at once, and not again when its turn comes).
    ASSERT_TRUE(load("order.json", R"({"objects":[
      {"name":"First","components":[{"type":"Recorder","label":"F"},
                                    {"type":"Activator","targets":["/Later/Sleeper","/Late"]}]},
      {"name":"Later","components":[{"type":"Recorder","label":"L"}],"children":[
         {"name":"Sleeper","active":false,"components":[{"type":"Recorder","label":"S"}]},
         {"name":"Dormant","active":false,"components":[{"type":"Recorder","label":"D"}]}]},
      {"name":"Off","active":false,"components":[{"type":"Recorder","label":"O"}],"children":[
         {"name":"Kid","components":[{"type":"Recorder","label":"K"}]}]},
      {"name":"Late","active":false,"components":[{"type":"Recorder","label":"T"}]}
    ]})"));
    EXPECT_EQ(journal(), (Lines{"F.awake", "F.enable", "activator.awake", "T.awake", "T.enable", "L.awake", "L.enable", "S.awake",
                                "S.enable"}));
    EXPECT_TRUE(worldConsistent());
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"F.start", "T.start", "L.start", "S.start", "F.update", "T.update", "L.update", "S.update", "F.late",
                                "T.late", "L.late", "S.late"}));

    // The inactive subtree is created, parent first, when it is switched on; its first step is the
    // next frame, before the frame steps.
    journal().clear();
    World::instance().findPath("/Off").setActive(true);
    EXPECT_EQ(journal(), (Lines{"O.awake", "O.enable", "K.awake", "K.enable"}));
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(std::vector<std::string>(journal().begin(), journal().begin() + 2), (Lines{"O.start", "K.start"}));
    // Switched off: children first; switched on again: enable only, no second creation.
    journal().clear();
    World::instance().findPath("/Off").setActive(false);
    EXPECT_EQ(journal(), (Lines{"K.disable", "O.disable"}));
    journal().clear();
    World::instance().findPath("/Off").setActive(true);
    EXPECT_EQ(journal(), (Lines{"O.enable", "K.enable"}));
    EXPECT_TRUE(worldConsistent());
}

TEST_F(ObjectLifecycleTest, CreationStepThatHidesItsObjectStopsTheRestOfThatObject) {
    ASSERT_TRUE(load("shy.json", R"({"objects":[
      {"name":"Shy","components":[{"type":"HideInAwake"},{"type":"Recorder","label":"Y"}],
       "children":[{"name":"Kid","components":[{"type":"Recorder","label":"K"}]}]},
      {"name":"Other","components":[{"type":"Recorder","label":"O"}]}
    ]})"));
    // Neither the later component of the hidden object nor its child may be created.
    EXPECT_EQ(journal(), (Lines{"hider.awake", "O.awake", "O.enable"}));
    SceneObject shy = World::instance().findPath("/Shy");
    EXPECT_FALSE(shy.activeInHierarchy());
    EXPECT_FALSE(World::instance().findPath("/Shy/Kid").activeInHierarchy());
    EXPECT_TRUE(worldConsistent());
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"O.start", "O.update", "O.late"}));
    journal().clear();
    shy.setActive(true);
    EXPECT_EQ(journal(), (Lines{"Y.awake", "Y.enable", "K.awake", "K.enable"}));
    EXPECT_TRUE(worldConsistent());
}

TEST_F(ObjectLifecycleTest, EnableAndDisableAComponent) {
    ASSERT_TRUE(load("enable.json", R"({"objects":[
      {"name":"A","components":[{"type":"Recorder","label":"A"},{"type":"Recorder","label":"Off","enabled":false}]}]})"));
    // A component disabled in the scene is created but not enabled, and takes no steps.
    EXPECT_EQ(journal(), (Lines{"A.awake", "A.enable", "Off.awake"}));
    SceneObject a = World::instance().findPath("/A");
    Recorder* on = static_cast<Recorder*>(a.components()[0]);
    Recorder* off = static_cast<Recorder*>(a.components()[1]);
    EXPECT_FALSE(off->enabled());
    EXPECT_FALSE(off->isActiveAndEnabled());
    journal().clear();
    frames(2, 0.0f);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Off.update"), 0);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Off.start"), 0);
    // Its delayed calls still run.
    off->invoke("ping", 0.0f);
    frames(1, 0.0f);
    EXPECT_EQ(std::count_if(journal().begin(), journal().end(), [](auto& l) { return l.rfind("Off.ping", 0) == 0; }), 1);

    // Enabled: onEnable now, first step at the next frame, then every frame.
    journal().clear();
    off->setEnabled(true);
    EXPECT_EQ(journal(), (Lines{"Off.enable"}));
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"Off.start", "A.update", "Off.update", "A.late", "Off.late"}));

    // Disabled: onDisable once, steps stop; enabled again: no second start.
    journal().clear();
    on->setEnabled(false);
    on->setEnabled(false);
    EXPECT_EQ(journal(), (Lines{"A.disable"}));
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"Off.update", "Off.late"}));
    journal().clear();
    on->setEnabled(true);
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"A.enable", "Off.update", "A.update", "Off.late", "A.late"}));
    // Enabling a component of an inactive object changes nothing until the object is active.
    a.setActive(false);
    on->setEnabled(false);
    journal().clear();
    on->setEnabled(true);
    EXPECT_TRUE(journal().empty());
    a.setActive(true);
    EXPECT_EQ(journal(), (Lines{"A.enable", "Off.enable"}));
    EXPECT_TRUE(worldConsistent());
}

TEST_F(ObjectLifecycleTest, EveryOperationOnAStaleHandleLogsAndDoesNothing) {
    Recorder* r = make("Gone");
    SceneObject parent = World::instance().createObject("Parent");
    SceneObject gone = r->object();
    gone.destroy();
    frames(1);
    ASSERT_FALSE(gone);
    const size_t objects = World::instance().liveObjects();

    using Op = std::function<void(SceneObject)>;
    const std::pair<const char*, Op> ops[] = {
        {"name", [](SceneObject o) { EXPECT_EQ(o.name(), ""); }},
        {"setName", [](SceneObject o) { o.setName("x"); }},
        {"tag", [](SceneObject o) { EXPECT_EQ(o.tag(), ""); }},
        {"setTag", [](SceneObject o) { o.setTag("Player"); }},
        {"compareTag", [](SceneObject o) { EXPECT_FALSE(o.compareTag("")); }},
        {"activeSelf", [](SceneObject o) { EXPECT_FALSE(o.activeSelf()); }},
        {"activeInHierarchy", [](SceneObject o) { EXPECT_FALSE(o.activeInHierarchy()); }},
        {"setActive", [](SceneObject o) { o.setActive(true); }},
        {"parent", [](SceneObject o) { EXPECT_FALSE(o.parent()); }},
        {"setParent", [&](SceneObject o) { o.setParent(parent); }},
        {"childCount", [](SceneObject o) { EXPECT_EQ(o.childCount(), 0); }},
        {"child", [](SceneObject o) { EXPECT_FALSE(o.child(0)); }},
        {"find", [](SceneObject o) { EXPECT_FALSE(o.find("A/B")); }},
        {"path", [](SceneObject o) { EXPECT_EQ(o.path(), ""); }},
        {"localPosition", [](SceneObject o) { EXPECT_EQ(o.localPosition(), Vec3(0.0f)); }},
        {"setLocalPosition", [](SceneObject o) { o.setLocalPosition({1, 2, 3}); }},
        {"localRotation", [](SceneObject o) { o.localRotation(); }},
        {"setLocalRotation", [](SceneObject o) { o.setLocalRotation(Quat(1, 0, 0, 0)); }},
        {"localScale", [](SceneObject o) { EXPECT_EQ(o.localScale(), Vec3(1.0f)); }},
        {"setLocalScale", [](SceneObject o) { o.setLocalScale({2, 2, 2}); }},
        {"position", [](SceneObject o) { EXPECT_EQ(o.position(), Vec3(0.0f)); }},
        {"setPosition", [](SceneObject o) { o.setPosition({1, 2, 3}); }},
        {"rotation", [](SceneObject o) { o.rotation(); }},
        {"setRotation", [](SceneObject o) { o.setRotation(Quat(1, 0, 0, 0)); }},
        {"eulerAngles", [](SceneObject o) { o.eulerAngles(); }},
        {"setEulerAngles", [](SceneObject o) { o.setEulerAngles({0, 90, 0}); }},
        {"forward", [](SceneObject o) { o.forward(); }},
        {"right", [](SceneObject o) { o.right(); }},
        {"up", [](SceneObject o) { o.up(); }},
        {"transformPoint", [](SceneObject o) { o.transformPoint({1, 0, 0}); }},
        {"inverseTransformPoint", [](SceneObject o) { o.inverseTransformPoint({1, 0, 0}); }},
        {"worldMatrix", [](SceneObject o) { o.worldMatrix(); }},
        {"destroy", [](SceneObject o) { o.destroy(); }},
        {"dontDestroyOnLoad", [](SceneObject o) { o.dontDestroyOnLoad(); }},
        {"survivesLoads", [](SceneObject o) { EXPECT_FALSE(o.survivesLoads()); }},
        {"getComponent<T>", [](SceneObject o) { EXPECT_EQ(o.getComponent<Recorder>(), nullptr); }},
        {"getComponentInChildren<T>", [](SceneObject o) { EXPECT_EQ(o.getComponentInChildren<Recorder>(), nullptr); }},
        {"getComponent(type)", [](SceneObject o) { EXPECT_EQ(o.getComponent(*TypeRegistry::instance().get<Recorder>()), nullptr); }},
        {"addComponent", [](SceneObject o) { EXPECT_EQ(o.addComponent<Recorder>(), nullptr); }},
        {"components", [](SceneObject o) { EXPECT_TRUE(o.components().empty()); }},
    };
    for (SceneObject handle : {gone, SceneObject()}) {
        const char* expected = handle.index() == 0xffffffffu ? "on an empty reference" : "on a destroyed object";
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(name);
            Log::clearCaptured();
            op(handle);
            ASSERT_FALSE(Log::captured().empty());
            EXPECT_EQ(Log::captured().front().level, LogLevel::Error);
            EXPECT_NE(Log::captured().front().text.find(expected), std::string::npos) << Log::captured().front().text;
        }
    }
    frames(1);
    EXPECT_EQ(World::instance().liveObjects(), objects);
    EXPECT_EQ(parent.childCount(), 0);
    EXPECT_TRUE(worldConsistent());
}

TEST_F(ObjectLifecycleTest, ReparentingMovesTheWholeSubtreeBetweenSceneAndSurvivors) {
    SceneObject keeper = World::instance().createObject("Keeper");
    keeper.dontDestroyOnLoad();
    SceneObject branch = World::instance().createObject("Branch");
    SceneObject leaf = World::instance().createObject("Leaf", branch);
    // Under a surviving root the whole branch survives; taken out again, it belongs to the scene.
    branch.setParent(keeper);
    EXPECT_TRUE(leaf.survivesLoads());
    EXPECT_TRUE(worldConsistent());
    leaf.setParent(SceneObject());
    EXPECT_TRUE(leaf.survivesLoads());   // a root among the survivors now
    branch.setParent(SceneObject());
    EXPECT_TRUE(branch.survivesLoads());
    SceneObject sceneRoot = World::instance().createObject("SceneRoot");
    branch.setParent(sceneRoot);
    leaf.setParent(branch);
    EXPECT_FALSE(branch.survivesLoads());
    EXPECT_FALSE(leaf.survivesLoads());
    EXPECT_TRUE(worldConsistent());
    ASSERT_TRUE(load("reparent.json", R"({"objects":[{"name":"New"}]})"));
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(branch);
    EXPECT_FALSE(leaf);
    EXPECT_TRUE(worldConsistent());
}

TEST_F(ObjectLifecycleTest, SceneInstalledFromInsideAFrameStepLeavesTheStepWalkIntact) {
    // The driver comes first in the step list, then five components of the old scene; the new
    // scene has one. The rest of the walk must neither run removed components nor step past the list.
    SceneObject driver = World::instance().createObject("Driver");
    auto* swap = driver.addComponent<SwapFromUpdate>();
    swap->file = tempFile("swap_new.json", R"({"objects":[{"name":"N","components":[{"type":"Recorder","label":"N"}]}]})");
    driver.dontDestroyOnLoad();
    ASSERT_TRUE(load("swap_old.json", bigSceneText(1, 5, 1)));
    frames(1, 0.0f);   // first steps; the driver swaps during its update
    EXPECT_EQ(SceneManager::activeSceneName(), "Swapped");
    for (const auto& l : journal()) EXPECT_EQ(l.find(".update"), std::string::npos) << l;
    EXPECT_TRUE(worldConsistent());
    journal().clear();
    frames(1, 0.0f);
    EXPECT_EQ(journal(), (Lines{"N.start", "N.update", "N.late"}));
}

TEST_F(ObjectLifecycleTest, WorldStaysConsistentThroughDestroysAndLoads) {
    ASSERT_TRUE(load("churn.json", bigSceneText(10, 10, 3)));
    EXPECT_TRUE(worldConsistent());
    World& w = World::instance();
    // Destroy a mix: whole roots, single children, a child and then its parent in the same frame.
    w.findPath("/R0").destroy();
    w.findPath("/R1/C3").destroy();
    w.findPath("/R2/C0").destroy();
    w.findPath("/R2").destroy();
    w.findPath("/R3/C9").setParent(w.findPath("/R4/C1"));
    w.findPath("/R5").setActive(false);
    frames(1);
    EXPECT_FALSE(w.findPath("/R0"));
    EXPECT_FALSE(w.findPath("/R1/C3"));
    EXPECT_TRUE(w.findPath("/R4/C1/C9"));
    EXPECT_EQ(w.liveObjects(), 110u - 11u - 1u - 11u);
    EXPECT_TRUE(worldConsistent());
    ASSERT_TRUE(load("churn2.json", bigSceneText(3, 2, 1)));
    EXPECT_EQ(w.liveObjects(), 9u);
    EXPECT_TRUE(worldConsistent());
}

// The consistency check itself must see a broken world: here a child listed twice by its parent.
TEST_F(ObjectLifecycleTest, ConsistencyCheckReportsABrokenHierarchy) {
    SceneObject p = World::instance().createObject("P");
    SceneObject c = World::instance().createObject("C", p);
    EXPECT_TRUE(worldConsistent());
    p.data()->children.push_back(c);
    std::string report;
    EXPECT_FALSE(World::instance().checkConsistency(report));
    EXPECT_NE(report.find("'C'"), std::string::npos) << report;
    EXPECT_NE(report.find("listed 2 times"), std::string::npos) << report;
    p.data()->children.pop_back();
    c.data()->activeSelf = false;   // flag changed behind the world's back
    report.clear();
    EXPECT_FALSE(World::instance().checkConsistency(report));
    EXPECT_NE(report.find("active in the hierarchy against"), std::string::npos) << report;
    c.data()->activeSelf = true;
    EXPECT_TRUE(worldConsistent());
}

TimedRoutine stopsItself(Recorder* owner) {
    journal().push_back("self.begin");
    co_await NextFrame{};
    journal().push_back("self.stopping");
    owner->stopAllRoutines();
    journal().push_back("self.after-stop");   // still inside this resume: runs to the next wait
    co_await NextFrame{};
    journal().push_back("self.never");
}

TEST_F(ObjectLifecycleTest, RoutineThatStopsItsOwnersRoutinesEndsSafely) {
    Recorder* r = make("R");
    frames(1, 0.0f);
    journal().clear();
    r->startRoutine(stopsItself(r));
    frames(3, 0.0f);
    Lines got;
    for (auto& l : journal())
        if (l.rfind("self.", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, (Lines{"self.begin", "self.stopping", "self.after-stop"}));
    EXPECT_EQ(Routines::running(), 0u);
}

} // namespace
} // namespace ll::test
