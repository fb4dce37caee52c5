// The level catalogue: validation of the file and its use as a scene-file field.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/level/CarHolderSwitch.h"
#include "game/level/GameManager.h"
#include "game/level/PellionStudio.h"
#include "platform/core/scene_manager.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// A catalogue text with `count` good entries, entry `bad` replaced by `badEntry` when given.
std::string catalogue(int count, int bad = -1, const std::string& badEntry = "") {
    // Good entries differ by index, so a mix-up of levels is visible: entry 0 has 100 seconds,
    // entry 3 has 130 and entry 9 has 190. The default bad index of -1 matches no entry and leaves
    // them all good.
    std::string s = "{ \"levels\": [\n";
    for (int i = 0; i < count; ++i) {
        if (i) s += ",\n";
        if (i == bad)
            s += badEntry;
        else
            s += "{ \"time\": " + std::to_string(100 + i * 10) + ", \"objective\": \"Reach the hospital number " +
                 std::to_string(i) + ".\" }";
    }
    return s + "\n] }\n";
}

TEST(PellionStudio, ValidCatalogueKeepsEveryLevelInOrder) {
    std::string err;
    auto cat = PellionStudio::parse(catalogue(10), "levels.json", err);
    ASSERT_TRUE(cat) << err;
    ASSERT_EQ(cat->levelTimes.size(), 10u);
    ASSERT_EQ(cat->levelObjectives.size(), 10u);
    EXPECT_EQ(cat->levelTimes[0], 100);
    EXPECT_EQ(cat->levelTimes[9], 190);
    EXPECT_EQ(cat->levelObjectives[3], "Reach the hospital number 3.");
    // timeOf returns a pointer, null when the level is outside the catalogue, so callers have to
    // test it before reading. Level 9 is the last valid one; 10 and -1 lie just outside on either
    // side.
    EXPECT_EQ(*cat->timeOf(9), 190);
    EXPECT_EQ(cat->timeOf(10), nullptr);
    EXPECT_EQ(cat->timeOf(-1), nullptr);
    EXPECT_EQ(cat->objectiveOf(10), nullptr);
}

TEST(PellionStudio, BadCataloguesNameFileAndEntry) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;   // the exact error
    };
    // Apart from the whole-file cases, each text has a single faulty entry among ten, so the
    // number in the message must be that entry's. Nine entries lack level 9, and eleven make entry
    // 10 the surplus one. The time of 4000000000 is a whole number but exceeds the 32-bit int
    // maximum of 2147483647.
    const std::vector<Case> cases = {
        {"missing entry", catalogue(9), "cat.json: 9 entries, expected 10 (one per level 0 to 9): level 9 has no entry"},
        {"extra entry", catalogue(11), "cat.json: entry 10: one entry too many; the game has 10 levels (0 to 9)"},
        {"negative time", catalogue(10, 4, R"({ "time": -30, "objective": "Go." })"), "cat.json: entry 4: time: -30 is negative"},
        {"text for a time", catalogue(10, 2, R"({ "time": "ninety", "objective": "Go." })"),
         "cat.json: entry 2: time: expected a number of seconds, got \"ninety\""},
        {"fractional time", catalogue(10, 7, R"({ "time": 90.5, "objective": "Go." })"),
         "cat.json: entry 7: time: expected a whole number of seconds, got 90.5"},
        {"zero time", catalogue(10, 0, R"({ "time": 0, "objective": "Go." })"), "cat.json: entry 0: time: a level needs more than 0 seconds"},
        {"huge time", catalogue(10, 1, R"({ "time": 4000000000, "objective": "Go." })"),
         "cat.json: entry 1: time: 4000000000 is out of range"},
        {"no time", catalogue(10, 5, R"({ "objective": "Go." })"), "cat.json: entry 5: no \"time\""},
        {"no objective", catalogue(10, 6, R"({ "time": 60 })"), "cat.json: entry 6: no \"objective\""},
        {"number objective", catalogue(10, 8, R"({ "time": 60, "objective": 12 })"), "cat.json: entry 8: objective: expected a text, got 12"},
        {"blank objective", catalogue(10, 9, R"({ "time": 60, "objective": "   " })"), "cat.json: entry 9: objective: the text is empty"},
        {"typo in a key", catalogue(10, 3, R"({ "tme": 60, "objective": "Go." })"), "cat.json: entry 3: unknown key \"tme\""},
        {"entry not an object", catalogue(10, 1, "120"), "cat.json: entry 1: expected an object with \"time\" and \"objective\", got 120"},
        {"no levels array", R"({ "level": [] })", "cat.json: a level catalogue must be a JSON object with a \"levels\" array"},
        {"syntax", "{ \"levels\": [\n  { \"time\": 60, }\n] }", "cat.json:2:"},
        // The design data the generators read is checked for its kind too.
        {"empty name", catalogue(10, 2, R"({ "time": 60, "objective": "Go.", "name": "" })"),
         "cat.json: entry 2: name: expected the level's caption, got \"\""},
        {"unknown vehicle", catalogue(10, 3, R"({ "time": 60, "objective": "Go.", "vehicle": "boat" })"),
         "cat.json: entry 3: vehicle: expected \"truck\", \"ambulance\" or \"helicopter\", got \"boat\""},
        {"fractional reward", catalogue(10, 4, R"({ "time": 60, "objective": "Go.", "reward": 99.5 })"),
         "cat.json: entry 4: reward: expected a whole amount of cash, got 99.5"},
        {"negative reward", catalogue(10, 4, R"({ "time": 60, "objective": "Go.", "reward": -1 })"),
         "cat.json: entry 4: reward: expected a whole amount of cash, got -1"},
        {"scene not an object", catalogue(10, 5, R"({ "time": 60, "objective": "Go.", "scene": [1, 2] })"),
         "cat.json: entry 5: scene: expected an object (the level's place in the gameplay scene), got [1,2]"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(PellionStudio::parse(c.text, "cat.json", err)) << c.what;
        // Only the beginning of the error is compared, as far as the expected text reaches. The
        // syntax case can therefore stop after the file and line number and leave out the parser's
        // own wording.
        EXPECT_EQ(err.substr(0, c.message.size()), c.message) << c.what;
    }
}

TEST(PellionStudio, ShippedCatalogueIsValidAndEveryLevelCanEarnTwoStars) {
    std::string err;
    auto cat = PellionStudio::load(contentFile("levels.json"), err);
    ASSERT_TRUE(cat) << err;
    // A catalogue that loads has exactly one entry per level, as the parser refuses nine or
    // eleven, so indexing both vectors up to kLevelCount stays in range.
    for (int level = 0; level < PellionStudio::kLevelCount; ++level) {
        // Above 40 seconds the two-star band (more than 20 s, at most half the limit) exists.
        EXPECT_GT(cat->levelTimes[level], 40) << "level " << level;
        EXPECT_GT(cat->levelObjectives[level].size(), 40u) << "level " << level;
    }
}

// The level table is the one place a level's data is written; the few per-level values the game's
// rules fix stay in the code, and the table must say the same: one entry per level, each played
// with the rig CarHolderSwitch keeps for it and paying the reward GameManager pays.
TEST(PellionStudio, ShippedTableAgreesWithTheFixedPerLevelValues) {
    // The file is read as plain JSON here because the vehicle, reward, name and scene values are
    // compared as they are written in the table.
    std::ifstream in(std::string(LL_CONTENT_DIR) + "/levels.json");
    ASSERT_TRUE(in);
    const nlohmann::json table = nlohmann::json::parse(in);
    const nlohmann::json& levels = table["levels"];
    // The three sizes are asserted before the loop, which indexes the table and the rewards by
    // level; a shorter one would otherwise be read past its end.
    ASSERT_EQ(levels.size(), static_cast<size_t>(PellionStudio::kLevelCount));
    ASSERT_EQ(CarHolderSwitch::kRigOfLevel.size(), levels.size());
    ASSERT_EQ(GameManager::kLevelRewards.size(), levels.size());
    // The position in the array is the rig number, so level 0 with rig 1 has to say "truck". Rig 0
    // gives "none", which the catalogue does not accept as a vehicle, so a level without a rig
    // cannot match.
    const char* rigNames[] = {"none", "truck", "ambulance", "helicopter"};   // by CarHolderSwitch rig number
    for (int level = 0; level < PellionStudio::kLevelCount; ++level) {
        const nlohmann::json& e = levels[static_cast<size_t>(level)];
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(e.value("vehicle", ""), rigNames[CarHolderSwitch::rigOf(level)]);
        // A missing reward reads as -1, a value the parser refuses as a reward, so its absence is
        // not mistaken for a legitimate amount.
        EXPECT_EQ(e.value("reward", -1), GameManager::kLevelRewards[static_cast<size_t>(level)]);
        // A missing name also reads as empty, so one check covers both an absent and a blank
        // caption.
        EXPECT_FALSE(e.value("name", "").empty());
        EXPECT_TRUE(e.contains("scene") && e["scene"].is_object());
    }
}

// A component holding a catalogue, as the flow controller and the timer do.
class CatalogueHolder : public Component {
    LL_COMPONENT(CatalogueHolder)
public:
    PellionRef mPellion;
    // Registering the member under this name is what lets a scene file fill it from a file path,
    // and lets the field be looked up and saved again by name.
    static void reflect(TypeBuilder<CatalogueHolder>& t) { t.field("mPellion", &CatalogueHolder::mPellion); }
};

class PellionFieldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<CatalogueHolder>();
        // The cache is static and outlives a world. Clearing it makes each test begin by reading
        // its own file.
        PellionStudio::clearCache();
    }
    std::string write(const std::string& name, const std::string& text) { return folder_.write(name, text); }
    // Writes a scene with one holder and returns its path, replacing the previous holder.json. The
    // catalogue path is pasted into the JSON unescaped, so it must not contain quotes or
    // backslashes.
    std::string holderScene(const std::string& catalogueFile) {
        return write("holder.json", R"({ "objects": [ { "name": "Holder", "components": [
            { "type": "CatalogueHolder", "mPellion": ")" + catalogueFile + R"(" } ] } ] })");
    }
    TempFolder folder_{"pellion"};
};

TEST_F(PellionFieldTest, SceneFieldLoadsTheFileOnceAndSharesIt) {
    const std::string file = write("good.json", catalogue(10));
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(holderScene(file), "H", 5, err)) << err;
    auto* h = findObjectOfType<CatalogueHolder>();
    ASSERT_TRUE(h && h->mPellion);
    EXPECT_EQ(h->mPellion->levelTimes[2], 120);
    // The address is kept for comparison. The second load builds a new holder from the same
    // catalogue file, and an equal address shows that it was given the parsed copy already in
    // memory.
    const PellionStudio* first = h->mPellion.get();
    ASSERT_TRUE(SceneManager::loadSceneFileNow(holderScene(file), "H", 5, err)) << err;
    EXPECT_EQ(findObjectOfType<CatalogueHolder>()->mPellion.get(), first);
    // A dump writes the file name back.
    const FieldInfo* f = TypeRegistry::instance().get<CatalogueHolder>()->field("mPellion");
    // Saving gives the path the field was loaded from, not the contents of the catalogue, so a
    // dumped scene still refers to the file.
    EXPECT_EQ(f->save(findObjectOfType<CatalogueHolder>()), Json(file));
}

TEST_F(PellionFieldTest, SceneWithBadCatalogueFailsNamingSceneFieldFileAndEntry) {
    const std::string file = write("bad.json", catalogue(10, 3, R"({ "time": -1, "objective": "Go." })"));
    const std::string scene = holderScene(file);
    std::string err;
    EXPECT_FALSE(SceneManager::loadSceneFileNow(scene, "H", 5, err));
    // The message is built from the outside in: scene file, object path, component and field, then
    // the catalogue's own error with its file and entry. Entry 3 is the one replaced above.
    EXPECT_EQ(err, scene + ": /Holder: CatalogueHolder.mPellion: " + file + ": entry 3: time: -1 is negative");
}

TEST_F(PellionFieldTest, MissingCatalogueFileIsNamed) {
    // The path lies in the test's folder but no file is written there, so opening it must fail.
    const std::string scene = holderScene(folder_.file("nowhere.json"));
    std::string err;
    EXPECT_FALSE(SceneManager::loadSceneFileNow(scene, "H", 5, err));
    // The text is searched for within the error because the scene's own context may stand in front
    // of it.
    EXPECT_NE(err.find(folder_.file("nowhere.json") + ": cannot read the level catalogue"), std::string::npos) << err;
}

TEST_F(PellionFieldTest, RewrittenFileIsReadAgain) {
    const std::string file = write("changing.json", catalogue(10));
    std::string err;
    auto before = PellionStudio::load(file, err);
    ASSERT_TRUE(before) << err;
    // The replacement differs in length as well as in content, so the change can be noticed even
    // if both writes fall within the same tick of the file clock.
    std::string longer = catalogue(10, 0, R"({ "time": 12345, "objective": "A much longer objective than before." })");
    write("changing.json", longer);
    // The same path must now yield a new object with the new time of 12345, while the copy taken
    // before the rewrite is left untouched and still says 100.
    auto after = PellionStudio::load(file, err);
    ASSERT_TRUE(after) << err;
    EXPECT_EQ(after->levelTimes[0], 12345);
    EXPECT_EQ(before->levelTimes[0], 100);   // holders of the old copy keep it intact
}

} // namespace
} // namespace ll::test
