/*
 * Checks when component steps, delayed calls, routines and physics steps run, and what survives a
 * destroy or a scene load. Tests build objects from JSON scenes or directly, advance time with
 * frames(), and compare the journal, a shared list to which Recorder components and the test
 * routine append a line per event. Because that list keeps growing, a test clears it before the
 * stretch it wants to compare. Time scale, scheduler, routines and world are reached through
 * global access points too, so the order of calls within a test matters.
 */
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

using Lines = std::vector<std::string>;

// Scene with an active root, an inactive child and a grandchild: creation order and deferral.
const char* kLifecycleScene = R"({
  "objects": [
    { "name": "A", "components": [ { "type": "Recorder", "label": "A" } ],
      "children": [
        { "name": "Hidden", "active": false, "components": [ { "type": "Recorder", "label": "H" } ] }
      ] },
    { "name": "B", "components": [ { "type": "Recorder", "label": "B" } ] }
  ]
})";

// Loading runs awake and enable before it returns, object by object. The first frame then goes
// phase by phase: start for both components, then fixed, update and late. A frame of 0.02 s is
// exactly one physics step, hence one fixed line each.
TEST_F(WorldTest, CreationOfEverySceneComponentRunsBeforeAnyFirstFrameStep) {
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("life.json", kLifecycleScene), "Life", 5, err)) << err;
    // Hidden is inactive in the scene, so its label H appears neither here nor in the first frame.
    EXPECT_EQ(journal(), (Lines{"A.awake", "A.enable", "B.awake", "B.enable"}));
    journal().clear();
    frames(1, 0.02f);
    EXPECT_EQ(journal(), (Lines{"A.start", "B.start", "A.fixed", "B.fixed", "A.update", "B.update", "A.late", "B.late"}));
    EXPECT_EQ(SceneManager::activeBuildIndex(), 5);
    EXPECT_EQ(SceneManager::activeSceneName(), "Life");
}

TEST_F(WorldTest, InactiveObjectIsCreatedOnFirstActivationAndStartsNextFrame) {
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("life2.json", kLifecycleScene), "Life", 5, err)) << err;
    // Gets the first steps of A and B out of the way. A frame of zero length still runs start,
    // update and late, but no physics step.
    frames(1, 0.0f);
    journal().clear();
    SceneObject hidden = World::instance().findPath("/A/Hidden");
    ASSERT_TRUE(hidden);
    hidden.setActive(true);
    EXPECT_EQ(journal(), (Lines{"H.awake", "H.enable"}));
    journal().clear();
    frames(1, 0.0f);
    // Start comes ahead of the update lines of components that have been running since earlier.
    EXPECT_EQ(journal().front(), "H.start");
    journal().clear();
    hidden.setActive(false);
    frames(1, 0.0f);
    // The disable line is written by setActive itself, before the frame begins, and H then gets no
    // update or late.
    EXPECT_EQ(journal(), (Lines{"H.disable", "A.update", "B.update", "A.late", "B.late"}));
}

// An object marked for destruction still takes its update and late steps in that frame. Afterwards
// the child is disabled and destroyed before its parent.
TEST_F(WorldTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    Recorder* a = make("A");
    Recorder* child = make("C", a->object());
    frames(1, 0.0f);
    journal().clear();
    // The handle outlives the object and can be asked later whether it still exists, which the
    // component pointer cannot.
    SceneObject obj = a->object();
    obj.destroy();
    EXPECT_TRUE(obj);   // still there until the end of the frame
    EXPECT_TRUE(child->object());
    frames(1, 0.0f);
    EXPECT_FALSE(obj);
    EXPECT_EQ(journal(), (Lines{"A.update", "C.update", "A.late", "C.late", "C.disable", "C.destroy", "A.disable", "A.destroy"}));
    // A stale handle is safe: it logs and does nothing.
    obj.setActive(true);
    EXPECT_EQ(obj.name(), "");
    EXPECT_TRUE(logged("destroyed object"));
}

// Due times count scaled seconds: at scale 1, 0.5 s is 30 frames of 1/60 s; at scale 0.1 each
// frame adds only 1/600 s, so it takes 300.
TEST_F(WorldTest, DelayedCallFollowsScaledTime) {
    struct Case {
        float scale;
        int framesUntilDue;   // frames of 1/60 s until a 0.5 s call runs
    };
    for (Case c : {Case{1.0f, 30}, Case{0.1f, 300}}) {
        // The fixture's setup runs again for each case, on top of the run before the test body.
        SetUp();
        Recorder* r = make("R");
        frames(1);
        Time::setTimeScale(c.scale);
        r->invoke("add", 0.5f);   // add(0) on delivery; count stays 0 but we check ping below
        r->invoke("ping", 0.5f);
        journal().clear();
        frames(c.framesUntilDue - 2);
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "R.ping@" + std::to_string(Time::frameCount())), 0);
        bool pinged = false;
        // Looks at the frames from one before the due frame to two after it, so rounding in the
        // summed frame times cannot fail the test.
        for (int i = 0; i < 4 && !pinged; ++i) {
            frames(1);
            // rfind with position 0 tests for a prefix, so whatever follows the method name does
            // not matter.
            for (auto& l : journal()) pinged = pinged || l.rfind("R.ping", 0) == 0;
        }
        EXPECT_TRUE(pinged) << "scale " << c.scale;
    }
}

TEST_F(WorldTest, DelayedCallWaitsWhileTimeIsFrozenAndRunsOnInactiveObjects) {
    Recorder* r = make("R");
    frames(1);
    r->invoke("ping", 0.1f);
    Time::setTimeScale(0.0f);
    journal().clear();
    // At 1/60 s each this is 10 s of real time, far beyond the 0.1 s delay, yet no scaled time
    // passes.
    frames(600);
    for (auto& l : journal()) EXPECT_EQ(l.find("ping"), std::string::npos);
    EXPECT_EQ(FrameLoop::lastFixedSteps(), 0);
    Time::setTimeScale(1.0f);
    r->object().setActive(false);
    EXPECT_EQ(journal().back(), "R.disable");
    journal().clear();
    // Ten frames are about 0.17 s, enough for the 0.1 s that was still to wait.
    frames(10);
    // Only the ping: the inactive object gets no steps but its delayed call still runs.
    ASSERT_EQ(journal().size(), 1u) << ::testing::PrintToString(journal());
    EXPECT_EQ(journal()[0].rfind("R.ping", 0), 0u);
}

TEST_F(WorldTest, DelayedCallIsDroppedWithItsComponent) {
    Recorder* r = make("R");
    r->invoke("ping", 0.1f);
    EXPECT_EQ(Scheduler::pending(), 1u);
    r->object().destroy();
    // Half a second, well past the moment the call would have come due.
    frames(30);
    for (auto& l : journal()) EXPECT_EQ(l.find("ping"), std::string::npos);
    EXPECT_EQ(Scheduler::pending(), 0u);
    // Unknown names are reported, not scheduled.
    Recorder* q = make("Q");
    q->invoke("noSuchStep", 0.1f);
    EXPECT_TRUE(logged("Recorder has no method noSuchStep"));
    EXPECT_EQ(Scheduler::pending(), 0u);
}

TEST_F(WorldTest, PhysicsStepsFollowTheFixedStepOfScaledTime) {
    make("R");
    frames(1, 0.0f);
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        FrameLoop::frame(1.0f / 60.0f);
        steps += FrameLoop::lastFixedSteps();
    }
    // 60 frames of 1/60 s make 1 s, or 50 steps of 0.02 s. At scale 0.1 the same frames make 0.1
    // s, or 5 steps.
    EXPECT_EQ(steps, 50);   // one second of play
    Time::setTimeScale(0.1f);
    steps = 0;
    for (int i = 0; i < 60; ++i) {
        FrameLoop::frame(1.0f / 60.0f);
        steps += FrameLoop::lastFixedSteps();
    }
    EXPECT_EQ(steps, 5);
    // A very slow frame counts as 50 ms at most.
    Time::setTimeScale(1.0f);
    FrameLoop::frame(3.0f);
    // 50 ms hold two and a half steps of 0.02 s, so time left over from earlier frames can make it
    // three. Uncapped, 3 s would need 150.
    EXPECT_LE(FrameLoop::lastFixedSteps(), 3);
}

// Each line after a wait carries the frame number at which the routine resumed, so the test can
// check the exact frame.
TimedRoutine waitTwice(Recorder* r) {
    journal().push_back("routine.begin");
    co_await WaitSeconds{1.0f};
    journal().push_back("routine.after1s@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    journal().push_back("routine.end@" + std::to_string(Time::frameCount()));
}

TEST_F(WorldTest, RoutineWaitsScaledSecondsAndEndsWithItsOwner) {
    Recorder* r = make("R");
    frames(1);
    journal().clear();
    r->startRoutine(waitTwice(r));
    // The part before the first wait has already run when startRoutine returns.
    EXPECT_EQ(journal(), (Lines{"routine.begin"}));
    EXPECT_EQ(Routines::running(), 1u);
    const int64_t f0 = Time::frameCount();
    journal().clear();
    // One second is 60 frames and NextFrame adds one more, so 61 frames are just enough to finish.
    frames(61);
    Lines got;
    // The Recorder's own steps are in the journal as well, so only the routine's lines are picked
    // out.
    for (auto& l : journal())
        if (l.rfind("routine", 0) == 0) got.push_back(l);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "routine.after1s@" + std::to_string(f0 + 60));
    EXPECT_EQ(got[1], "routine.end@" + std::to_string(f0 + 61));
    EXPECT_EQ(Routines::running(), 0u);

    r->startRoutine(waitTwice(r));
    // The routine is suspended in its one-second wait when its owner is destroyed.
    r->object().destroy();
    frames(100);
    EXPECT_EQ(Routines::running(), 0u);
}

TEST_F(WorldTest, SurvivingObjectsOutliveSceneLoads) {
    std::string err;
    const std::string path = tempFile("plain.json", R"({"objects":[{"name":"Keep","components":[{"type":"Recorder","label":"K"}]},{"name":"Go"}]})");
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "One", 1, err)) << err;
    SceneObject keep = World::instance().findPath("/Keep");
    SceneObject go = World::instance().findPath("/Go");
    keep.dontDestroyOnLoad();
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Two", 2, err)) << err;
    EXPECT_TRUE(keep);
    // The second load creates another Go, but this handle stands for the first object, not for the
    // path. No frame was needed for it to go.
    EXPECT_FALSE(go);
    // The surviving Keep and the one created by the second load each carry a Recorder.
    EXPECT_EQ(World::instance().findComponents(*TypeRegistry::instance().get<Recorder>(), true).size(), 2u);
}

TEST_F(WorldTest, HierarchyTransformsAndLookups) {
    SceneObject root = World::instance().createObject("Root");
    SceneObject kid = World::instance().createObject("Kid", root);
    root.setPosition({10, 0, 0});
    root.setEulerAngles({0, 90, 0});
    kid.setLocalPosition({0, 0, 1});
    const Vec3 p = kid.position();
    // Turning the root 90 degrees about y points its local z along world x, so the child's offset
    // of 1 lands at 10 + 1 = 11.
    EXPECT_NEAR(p.x, 11.0f, 1e-4);
    EXPECT_NEAR(p.z, 0.0f, 1e-4);
    EXPECT_NEAR(kid.eulerAngles().y, 90.0f, 1e-3);
    kid.setTag("Player");
    EXPECT_EQ(World::instance().findWithTag("Player"), kid);
    root.setActive(false);
    // Switching off the root hides the child from the tag search, while the child's own flag stays
    // set and a lookup by path still finds it.
    EXPECT_FALSE(World::instance().findWithTag("Player"));
    EXPECT_TRUE(kid.activeSelf());
    EXPECT_FALSE(kid.activeInHierarchy());
    EXPECT_EQ(World::instance().findPath("/Root/Kid"), kid);
    // Re-parenting keeps the world position.
    kid.setParent(SceneObject());
    EXPECT_NEAR(kid.position().x, 11.0f, 1e-4);
}

TEST_F(WorldTest, SceneFieldsAndReferencesAreSet) {
    std::string err;
    const std::string path = tempFile("fields.json", R"({"objects":[
      {"name":"A","components":[{"type":"Recorder","label":"A","count":3,"speed":2.5,"flag":true,
         "other":"/B/C","others":["/B","/B/C"],"peer":"/B"}]},
      {"name":"B","position":[1,2,3],"children":[{"name":"C","tag":"Water"}],"components":[{"type":"Recorder","label":"B"}]}]})");
    // A refers to /B and /B/C, which come later in the file, so references must resolve whatever
    // the order of the objects.
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "F", 1, err)) << err;
    auto* a = World::instance().findPath("/A").getComponent<Recorder>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->other.tag(), "Water");
    ASSERT_EQ(a->others.size(), 2u);
    // peer names an object by path but holds the Recorder found on it.
    EXPECT_EQ(a->peer->label, "B");
    a->peer.object().destroy();
    frames(1);
    EXPECT_FALSE(a->peer);   // a reference to a destroyed component reads empty
}

} // namespace
} // namespace ll::test
