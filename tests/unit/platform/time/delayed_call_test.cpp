// DelayedCall: calls scheduled from inside calls, cancelling, repeating calls, and calls whose
// component went with its scene.
#include <algorithm>

#include "tests/unit/platform/core/core_test_support.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Steps named for DelayedCall; each notes the scaled time it ran at.
class Stepper : public Component {
    LL_COMPONENT(Stepper)
public:
    std::vector<double> stepTimes;
    std::vector<double> tickTimes;
    int chainLength = 3;
    float chainDelay = 0.25f;
    int stopTickAfter = -1;
    static void reflect(TypeBuilder<Stepper>& t) {
        t.method("step", &Stepper::step).method("tick", &Stepper::tick).method("again", &Stepper::again);
    }
    // Schedules itself again until the chain is complete.
    void step() {
        stepTimes.push_back(Time::time());
        if (static_cast<int>(stepTimes.size()) < chainLength) invoke("step", chainDelay);
    }
    void tick() {
        tickTimes.push_back(Time::time());
        if (stopTickAfter >= 0 && static_cast<int>(tickTimes.size()) >= stopTickAfter) cancelInvoke("tick");
    }
    // Schedules itself with no delay: must run next frame, not loop inside this one.
    void again() {
        stepTimes.push_back(static_cast<double>(Time::frameCount()));
        invoke("again", 0.0f);
    }
};

class DelayedCallTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<Stepper>();
    }
    static Stepper* stepper(const std::string& name = "S") {
        return World::instance().createObject(name).addComponent<Stepper>();
    }
    // 0.05 s frames: 20 per scaled second.
    static void seconds(double s) { frames(static_cast<int>(s * 20.0 + 0.5), 0.05f); }
};

TEST_F(DelayedCallTest, CallScheduledFromInsideACallRunsAfterItsOwnDelay) {
    Stepper* s = stepper();
    s->invoke("step", 0.5f);
    seconds(2.0);
    ASSERT_EQ(s->stepTimes.size(), 3u);
    EXPECT_NEAR(s->stepTimes[0], 0.5, 0.051);
    EXPECT_NEAR(s->stepTimes[1] - s->stepTimes[0], 0.25, 0.051);
    EXPECT_NEAR(s->stepTimes[2] - s->stepTimes[1], 0.25, 0.051);
    EXPECT_FALSE(s->isInvoking("step"));

    // A zero delay from inside a call waits for the next frame: once per frame, no endless loop.
    Stepper* z = stepper("Z");
    z->invoke("again", 0.0f);
    frames(5, 0.05f);
    ASSERT_EQ(z->stepTimes.size(), 5u);
    for (size_t i = 1; i < z->stepTimes.size(); ++i) EXPECT_EQ(z->stepTimes[i], z->stepTimes[i - 1] + 1);
}

TEST_F(DelayedCallTest, CancelStopsTheNamedCallOrAllOfThem) {
    Stepper* s = stepper();
    s->invoke("step", 0.3f);
    s->invoke("tick", 0.3f);
    EXPECT_TRUE(s->isInvoking("step"));
    s->cancelInvoke("step");
    EXPECT_FALSE(s->isInvoking("step"));
    EXPECT_TRUE(s->isInvoking("tick"));
    seconds(1.0);
    EXPECT_TRUE(s->stepTimes.empty());
    EXPECT_EQ(s->tickTimes.size(), 1u);

    s->invoke("step", 0.3f);
    s->invokeRepeating("tick", 0.1f, 0.1f);
    s->cancelInvoke();
    EXPECT_EQ(Scheduler::pending(), 0u);
    seconds(1.0);
    EXPECT_TRUE(s->stepTimes.empty());
    EXPECT_EQ(s->tickTimes.size(), 1u);
    // Scheduling again after a cancel works as new.
    s->invoke("step", 0.1f);
    seconds(1.0);
    EXPECT_EQ(s->stepTimes.size(), 3u);
}

TEST_F(DelayedCallTest, RepeatingCallRunsAtItsRateUntilCancelledEvenFromInside) {
    Stepper* s = stepper();
    s->invokeRepeating("tick", 0.1f, 0.2f);
    seconds(1.0);
    // 0.1, 0.3, 0.5, 0.7, 0.9
    ASSERT_EQ(s->tickTimes.size(), 5u);
    for (size_t i = 1; i < s->tickTimes.size(); ++i) EXPECT_NEAR(s->tickTimes[i] - s->tickTimes[i - 1], 0.2, 0.051);
    EXPECT_TRUE(s->isInvoking("tick"));
    // Frozen time holds it.
    Time::setTimeScale(0.0f);
    frames(100, 0.05f);
    EXPECT_EQ(s->tickTimes.size(), 5u);
    Time::setTimeScale(1.0f);

    Stepper* t = stepper("T");
    t->stopTickAfter = 3;
    t->invokeRepeating("tick", 0.0f, 0.1f);
    seconds(2.0);
    EXPECT_EQ(t->tickTimes.size(), 3u);
    EXPECT_FALSE(t->isInvoking("tick"));
}

TEST_F(DelayedCallTest, CallsOfAnUnloadedSceneAreDroppedAndSurvivorsKeepTheirs) {
    std::string err;
    const std::string path = tempFile("delayed_scene.json", R"({"objects":[{"name":"Doomed"},{"name":"Kept"}]})");
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "First", 1, err)) << err;
    SceneObject doomed = World::instance().findPath("/Doomed");
    SceneObject kept = World::instance().findPath("/Kept");
    auto* d = doomed.addComponent<Stepper>();
    auto* k = kept.addComponent<Stepper>();
    kept.dontDestroyOnLoad();
    d->invoke("step", 1.0f);
    k->invoke("step", 1.0f);
    d->invokeRepeating("tick", 0.5f, 0.5f);
    EXPECT_EQ(Scheduler::pending(), 3u);
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Second", 2, err)) << err;
    EXPECT_FALSE(doomed);
    EXPECT_EQ(Scheduler::pending(), 1u);
    seconds(2.0);
    EXPECT_EQ(k->stepTimes.size(), 3u);   // its whole chain: 1.0, 1.25, 1.5
    EXPECT_EQ(Scheduler::pending(), 0u);
    EXPECT_TRUE(worldConsistent());
}

} // namespace
} // namespace ll::test
