// A level manager whose designer references were left empty says so once per field, in the one
// form every component uses ("<Type> on <path>: <field> is not set"), and carries on.
#include <functional>
#include <string>
#include <vector>

#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

class MissingReferenceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<GameManager>();
        TypeRegistry::instance().add<PlayerPositionManager>();
        TypeRegistry::instance().add<TimeManager>();
    }
    void TearDown() override {
        // The time scale is static and outlives the world, so it is set back to 1 in case a
        // component under test changed it.
        Time::setTimeScale(1.0f);
        WorldTest::TearDown();
    }
    // Counts only captured lines of Error level whose whole text matches, so the same words at
    // another level do not count.
    static int count(const std::string& text) {
        int n = 0;
        for (const auto& l : Log::captured()) n += l.level == LogLevel::Error && l.text == text;
        return n;
    }
};

TEST_F(MissingReferenceTest, EachEmptyFieldIsNamedOnceWithItsComponentAndObject) {
    struct Case {
        const char* object;
        std::function<void(SceneObject)> add;
        std::vector<std::string> reports;
    };
    // Each case names the object, adds one component with all its references empty, and lists the
    // complete set of errors expected from it. GameManager, for instance, must give six.
    const Case cases[] = {
        {"Clock", [](SceneObject o) { o.addComponent<TimeManager>(); }, {"TimeManager on /Clock: mPellion is not set"}},
        {"Setup", [](SceneObject o) { o.addComponent<PlayerPositionManager>(); },
         {"PlayerPositionManager on /Setup: blockOut is not set"}},
        {"Game", [](SceneObject o) { o.addComponent<GameManager>(); },
         {"GameManager on /Game: pauseMenu is not set", "GameManager on /Game: levelFailedMenu is not set",
          "GameManager on /Game: levelCompleteMenu is not set", "GameManager on /Game: objectiveMenu is not set",
          "GameManager on /Game: timesUp is not set", "GameManager on /Game: mPellion is not set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Log::clearCaptured();
        // The object is active when the component is added, so creation happens within this call.
        // No frame is run: the reports have to come from creation itself.
        c.add(World::instance().createObject(c.object));
        for (const std::string& r : c.reports) EXPECT_EQ(count(r), 1) << r;
        // Finding each report once would not rule out others. Comparing the total with the list
        // also catches an error about a field that is not listed.
        size_t errors = 0;
        for (const auto& l : Log::captured()) errors += l.level == LogLevel::Error;
        EXPECT_EQ(errors, c.reports.size());
    }
}

} // namespace
} // namespace ll::test
