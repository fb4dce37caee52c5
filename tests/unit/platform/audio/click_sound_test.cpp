// The interface's click: every press of a button plays the "click" clip on the one shared source,
// from its beginning; presses that do nothing (locked or hidden buttons, hold-only widgets) are
// silent.
#include "platform/audio/clips.h"
#include "platform/audio/ui_sound.h"
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

std::string box(int x) {
    return R"({"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[)" +
           std::to_string(x) + R"(,0],"sizeDelta":[100,100]})";
}

// 100x100 widgets along the bottom of a 1280x720 canvas.
std::string clickScene() {
    return R"({"objects":[
  {"name":"Logic","components":[{"type":"UiProbe","label":"logic"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Play","components":[)" + box(0) + R"(,{"type":"Image"},{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"ping"}]}]},
    {"name":"Locked","components":[)" + box(200) + R"(,{"type":"Image"},{"type":"Button","interactable":false}]},
    {"name":"Gas","components":[)" + box(400) + R"(,{"type":"Image"},{"type":"PointerBindings",
        "onPointerDown":[{"target":"/Logic","type":"UiProbe","method":"ping"}]}]},
    {"name":"Hidden","active":false,"components":[)" + box(600) + R"(,{"type":"Image"},{"type":"Button"}]}
  ]}
]})";
}

const Vec2 kPlay{50, 670}, kLocked{250, 670}, kGas{450, 670}, kHidden{650, 670};

class ClickSoundTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(loadScene("click_sound.json", clickScene()), "");
        frames(1);
        // Whatever an earlier test clicked has long finished.
        frames(60);
        ASSERT_FALSE(UiSound::source().isPlaying());
    }
};

TEST_F(ClickSoundTest, APressPlaysTheClickFromItsBeginning) {
    const long long before = UiSound::clicks();
    touch(kPlay);
    frames(1);
    ASSERT_EQ(journal(), std::vector<std::string>{"logic.ping"});
    EXPECT_EQ(UiSound::clicks(), before + 1);
    const AudioSource& s = UiSound::source();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip, UiSound::kClickClip);
    EXPECT_FALSE(s.loop);

    // It runs its course and stops by itself.
    frames(3);
    EXPECT_GT(s.time(), 0.0f);
    const float length = Clips::get(UiSound::kClickClip)->length();
    ASSERT_GT(length, 0.0f);
    frames(static_cast<int>(length * 60.0f) + 2);
    EXPECT_FALSE(s.isPlaying());

    // A quick second press starts it over rather than adding to the first.
    touch(kPlay);
    frames(4);
    const float partway = s.time();
    EXPECT_GT(partway, 0.0f);
    touch(kPlay);
    frames(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), partway);
    EXPECT_EQ(UiSound::clicks(), before + 3);
}

TEST_F(ClickSoundTest, PressesThatDoNothingAreSilent) {
    const long long before = UiSound::clicks();
    for (Vec2 p : {kLocked, kGas, kHidden}) touch(p);
    frames(1);
    // The hold widget acted, but it is no button.
    EXPECT_EQ(journal(), std::vector<std::string>{"logic.ping"});
    EXPECT_EQ(UiSound::clicks(), before);
    EXPECT_FALSE(UiSound::source().isPlaying());

    // A click from code sounds like a tap; one on a locked button does not.
    at("/Canvas/Locked").getComponent<Button>()->click();
    EXPECT_EQ(UiSound::clicks(), before);
    at("/Canvas/Play").getComponent<Button>()->click();
    EXPECT_EQ(UiSound::clicks(), before + 1);
    EXPECT_TRUE(UiSound::source().isPlaying());
}

} // namespace
} // namespace ll::test
