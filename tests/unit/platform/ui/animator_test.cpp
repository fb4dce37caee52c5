// The animator: transitions on boolean parameters, clips that move, fade and switch objects,
// events at a clip time, time scale, and the checks its definition gets when a scene loads.
#include <nlohmann/json.hpp>

#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// A chooser panel that slides up when shown and down when hidden, as the driving controls'
// chooser does; its close button appears at the end of the slide.
const char* kChooserAnimator = R"({"type":"Animator",
  "parameters":[{"name":"isShowing","value":false},{"name":"isHidding"}],
  "states":[
    {"name":"Hidden","clip":{"tracks":[{"property":"RectTransform.anchoredPosition","keys":[{"time":0,"value":[0,-300]}]}]}},
    {"name":"Showing","clip":{"length":0.5,
      "tracks":[
        {"property":"RectTransform.anchoredPosition","from":[0,-300],"to":[0,0]},
        {"property":"Image.color.a","keys":[{"time":0,"value":0},{"time":0.25,"value":1}]},
        {"target":"/Canvas/Chooser/Close","property":"active","keys":[{"time":0,"value":false},{"time":0.5,"value":true}]}],
      "events":[{"time":0.5,"method":"ping"}]}},
    {"name":"Shown","clip":{"length":1,"loop":true,"events":[{"time":0,"method":"add","arg":1,"type":"UiProbe"}]}},
    {"name":"Hiding","clip":{"length":0.5,"tracks":[
        {"property":"RectTransform.anchoredPosition","from":[0,0],"to":[0,-300]}]}}],
  "transitions":[
    {"from":"Hidden","to":"Showing","param":"isShowing","value":true},
    {"from":"Showing","to":"Shown","atEnd":true},
    {"from":"Showing","to":"Hiding","param":"isHidding"},
    {"from":"Shown","to":"Hiding","param":"isHidding","value":true},
    {"from":"Hiding","to":"Hidden","atEnd":true}]})";

// Puts one animator definition into a scene on the Chooser object. The Image and UiProbe stand
// beside it because tracks and events look for their component or method there, and the label
// makes a ping appear in the journal as "chooser.ping". Close starts inactive, so a clip has to
// switch it on.
std::string chooserScene(const std::string& animator) {
    return R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Chooser","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"UiProbe","label":"chooser"},)" +
           animator + R"(],
     "children":[{"name":"Close","active":false,"components":[{"type":"Button"}]}]}]}
]})";
}

// Ten frames make up a slide of 0.5 s, so the panel moves 30 of its 300 units each frame.
constexpr float kFrame = 0.05f;

// The three pointers belong to the scene loaded in SetUp. A test that loads another scene has to
// look its components up again.
class AnimatorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // loadScene returns the error text, so an empty string means that the scene loaded.
        ASSERT_EQ(loadScene("chooser.json", chooserScene(kChooserAnimator)), "");
        anim = at("/Canvas/Chooser").getComponent<Animator>();
        rect = at("/Canvas/Chooser").getComponent<RectTransform>();
        probe = at("/Canvas/Chooser").getComponent<UiProbe>();
        // One frame lets the animator settle in Hidden and apply its position. The journal is
        // emptied after it so that counts start with the test's own actions.
        frames(1, kFrame);
        journal().clear();
    }
    float alpha() { return at("/Canvas/Chooser").getComponent<Image>()->color.a; }
    // Matches whole journal entries, not parts of them.
    int count(const std::string& entry) { return static_cast<int>(std::count(journal().begin(), journal().end(), entry)); }
    Animator* anim = nullptr;
    RectTransform* rect = nullptr;
    UiProbe* probe = nullptr;
};

TEST_F(AnimatorTest, ShowAndHideFollowTheTwoBooleans) {
    EXPECT_EQ(anim->currentState(), "Hidden");
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -300.0f);
    EXPECT_FALSE(anim->getBool("isShowing"));

    anim->setBool("isShowing", true);
    anim->setBool("isHidding", false);
    EXPECT_TRUE(anim->getBool("isShowing"));
    // The transition and the first 0.05 s of the clip fall in the same frame: the slide is a tenth
    // done, -300 + 30 = -270, and the fade a fifth, 0.05 / 0.25 = 0.2.
    frames(1, kFrame);
    EXPECT_EQ(anim->currentState(), "Showing");
    EXPECT_NEAR(rect->anchoredPosition.y, -270.0f, 1e-3f);
    EXPECT_NEAR(alpha(), 0.2f, 1e-4f);
    // A boolean track does not blend; it holds the value of its last key until the next one at 0.5
    // s.
    EXPECT_FALSE(at("/Canvas/Chooser/Close").activeSelf());
    // Five frames in, 0.25 s: half the slide and the whole fade.
    frames(4, kFrame);
    EXPECT_NEAR(rect->anchoredPosition.y, -150.0f, 1e-3f);
    EXPECT_NEAR(alpha(), 1.0f, 1e-4f);   // the fade is over before the slide
    EXPECT_EQ(count("chooser.ping"), 0);

    frames(6, kFrame);   // past the end of the slide
    // Shown has no position track, so the panel stays where the slide left it.
    EXPECT_NEAR(rect->anchoredPosition.y, 0.0f, 1e-3f);
    EXPECT_TRUE(at("/Canvas/Chooser/Close").activeSelf());
    EXPECT_EQ(count("chooser.ping"), 1);   // the event fires once, when its time is reached
    EXPECT_EQ(anim->currentState(), "Shown");

    // Both parameters have to change. With isShowing still on, the panel would start to slide up
    // again as soon as it came back to Hidden.
    anim->setBool("isShowing", false);
    anim->setBool("isHidding", true);
    frames(1, kFrame);
    EXPECT_EQ(anim->currentState(), "Hiding");
    EXPECT_NEAR(rect->anchoredPosition.y, -30.0f, 1e-3f);
    // 13 frames since the change, past the 0.5 s of Hiding. Hidden then sets its single key,
    // exactly -300.
    frames(12, kFrame);
    EXPECT_EQ(anim->currentState(), "Hidden");
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -300.0f);
    EXPECT_EQ(count("chooser.ping"), 1);
}

// A cutscene hides the canvas halfway through the slide and shows it again: the two parameters,
// the state and the place in the clip are as they were, the slide goes on from there, and a dump
// shows the live pair.
TEST_F(AnimatorTest, SwitchedOffAndOnItKeepsParametersAndState) {
    anim->setBool("isShowing", true);
    anim->setBool("isHidding", false);
    // 0.1 s into the slide: -300 + 60 = -240.
    frames(2, kFrame);
    EXPECT_NEAR(rect->anchoredPosition.y, -240.0f, 1e-3f);
    at("/Canvas").setActive(false);
    // Ten frames would finish the slide if the clip ran on while the canvas is off; the state time
    // of 0.1 below shows that it did not.
    frames(10, kFrame);
    at("/Canvas").setActive(true);
    EXPECT_TRUE(anim->getBool("isShowing"));
    EXPECT_FALSE(anim->getBool("isHidding"));
    EXPECT_EQ(anim->currentState(), "Showing");
    EXPECT_NEAR(anim->stateTime(), 0.1f, 1e-4f);
    // Goes on from 0.1 s to 0.15 s, a further 30 units, with no restart at -300.
    frames(1, kFrame);
    EXPECT_NEAR(rect->anchoredPosition.y, -210.0f, 1e-3f);
    frames(10, kFrame);
    EXPECT_EQ(anim->currentState(), "Shown");

    const FieldInfo* params = TypeRegistry::instance().get<Animator>()->field("parameters");
    ASSERT_NE(params, nullptr);
    // Saved through the reflected field, as a dump does. An entry holds the live value beside the
    // default from the definition, so isShowing reads true with a default of false.
    const Json dumped = params->save(anim);
    ASSERT_EQ(dumped.size(), 2u);
    EXPECT_EQ(dumped[0]["name"], "isShowing");
    EXPECT_EQ(dumped[0]["value"], true);
    EXPECT_EQ(dumped[0]["default"], false);
    EXPECT_EQ(dumped[1]["value"], false);
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventOnEveryLoop) {
    // play() goes straight to the state without a transition or a parameter.
    anim->play("Shown");
    frames(1, kFrame);
    // The event adds its argument of 1 to the probe's total, so the total is the number of loops
    // begun.
    EXPECT_EQ(probe->total, 1);   // the event at the start of the clip
    frames(18, kFrame);           // 0.95 s in
    EXPECT_EQ(probe->total, 1);
    frames(2, kFrame);            // past 1 s: the second loop starts
    EXPECT_EQ(probe->total, 2);
    // 41 frames, 2.05 s, so the third loop has begun. None of the checks falls exactly on 1 s or 2
    // s, where rounding would decide the result.
    frames(20, kFrame);
    EXPECT_EQ(probe->total, 3);
}

TEST_F(AnimatorTest, ScaledTimeFreezesTheClipUnlessItRunsOnRealTime) {
    anim->setBool("isShowing", true);
    frames(1, kFrame);
    Time::setTimeScale(0.0f);
    // At scale 0 the clip stays at 0.05 s, whatever number of frames run.
    frames(10, kFrame);
    EXPECT_NEAR(rect->anchoredPosition.y, -270.0f, 1e-3f);
    Time::setTimeScale(0.1f);
    frames(10, kFrame);   // 0.05 s of game time
    EXPECT_NEAR(rect->anchoredPosition.y, -240.0f, 1e-2f);
    // From here the scale of 0.1 no longer counts: two frames add 0.1 s and bring the clip to 0.2
    // s, -300 + 120 = -180. On scaled time it would have reached only -234.
    anim->unscaledTime = true;
    frames(2, kFrame);
    EXPECT_NEAR(rect->anchoredPosition.y, -180.0f, 1e-2f);
    // The scale is a static setting, so it is put back before the test ends.
    Time::setTimeScale(1.0f);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedAndIgnored) {
    // The definition spells the parameter isHidding. Setting an unknown name must not create it,
    // which hasParameter checks below.
    anim->setBool("isHiding", true);
    EXPECT_TRUE(logged("Animator on /Canvas/Chooser: no parameter named \"isHiding\""));
    EXPECT_FALSE(anim->getBool("isHiding"));
    EXPECT_FALSE(anim->hasParameter("isHiding"));
    EXPECT_TRUE(anim->hasParameter("isHidding"));
    anim->play("Gone");
    EXPECT_TRUE(logged("Animator on /Canvas/Chooser: no state named \"Gone\""));
    frames(2, kFrame);
    // Neither the unknown parameter nor the unknown state moved the animator.
    EXPECT_EQ(anim->currentState(), "Hidden");
}

TEST_F(AnimatorTest, AnyStateTransitionsDoNotRestartTheStatePlaying) {
    // A transition without "from" counts as one from any state, like the one that says "Any". Its
    // condition stays true while On is playing, so without a check for the current state it would
    // start On afresh each frame.
    const char* any = R"({"type":"Animator","parameters":["on"],
      "states":[{"name":"Off"},{"name":"On","clip":{"length":2,"events":[{"time":0,"method":"ping"}]}}],
      "transitions":[{"to":"On","param":"on"},{"from":"Any","to":"Off","param":"on","value":false}]})";
    ASSERT_EQ(loadScene("any.json", chooserScene(any)), "");
    // Looked up again, because anim was taken from the scene loaded before.
    Animator* a = at("/Canvas/Chooser").getComponent<Animator>();
    frames(1, kFrame);
    a->setTrue("on");
    frames(5, kFrame);
    EXPECT_EQ(a->currentState(), "On");
    // Five frames without a restart add up to 0.25 s, and the event at time 0 has fired once. A
    // restart each frame would keep the time near 0 and ping again and again.
    EXPECT_NEAR(a->stateTime(), 0.25f, 1e-4f);
    EXPECT_EQ(count("chooser.ping"), 1);
    a->setFalse("on");
    frames(1, kFrame);
    EXPECT_EQ(a->currentState(), "Off");
}

// Runs without the fixture, since these scenes must fail to load. It therefore registers the
// types, quiets the log and cleans up the world itself.
TEST(AnimatorLoad, BadDefinitionsNameWhereAndWhat) {
    struct Case {
        const char* what;
        const char* animator;
        std::string expected;   // after "<file>: /Canvas/Chooser: "
    };
    // An expected text first says where, by field, state and the index of the track, event or
    // transition counted from 0, and then what is wrong.
    const Case cases[] = {
        {"transition to a missing state",
         R"({"type":"Animator","states":[{"name":"Shown"}],"transitions":[{"to":"Shwn","param":"p"}],"parameters":["p"]})",
         "Animator.transitions: transition 0 (Any -> Shwn): no state named Shwn"},
        {"transition on a missing parameter",
         R"({"type":"Animator","states":[{"name":"A"},{"name":"B"}],"transitions":[{"from":"A","to":"B","param":"isHiding"}],"parameters":["isHidding"]})",
         "Animator.transitions: transition 0 (A -> B): no parameter named isHiding"},
        {"transition without a condition",
         R"({"type":"Animator","states":[{"name":"A"}],"transitions":[{"from":"A","to":"A"}]})",
         "Animator.transitions: transition 0 needs a \"param\" or \"atEnd\": true"},
        {"unknown field of a component",
         R"({"type":"Animator","states":[{"name":"S","clip":{"length":1,"tracks":[{"property":"Image.colour.a","from":0,"to":1}]}}]})",
         "Animator.states: state S: track 0: property Image.colour.a: Image has no field colour that can be animated"},
        {"component missing on the target",
         R"({"type":"Animator","states":[{"name":"S","clip":{"tracks":[{"target":"/Canvas/Chooser/Close","property":"Image.color","keys":[{"time":0,"value":[1,1,1,1]}]}]}}]})",
         "Animator.states: state S: track 0: property Image.color: object /Canvas/Chooser/Close has no Image"},
        {"element of a number",
         R"({"type":"Animator","states":[{"name":"S","clip":{"tracks":[{"property":"Image.fillAmount.x","keys":[{"time":0,"value":1}]}]}}]})",
         "Animator.states: state S: track 0: property Image.fillAmount.x: fillAmount has no element x"},
        {"key of the wrong size",
         R"({"type":"Animator","states":[{"name":"S","clip":{"tracks":[{"property":"RectTransform.anchoredPosition","keys":[{"time":0,"value":[1,2,3]}]}]}}]})",
         "Animator.states: state S: track 0: track RectTransform.anchoredPosition key 0: expected an array of 2 numbers"},
        {"from and to without a length",
         R"({"type":"Animator","states":[{"name":"S","clip":{"tracks":[{"property":"Image.color.a","from":0,"to":1}]}}]})",
         "Animator.states: state S: track 0: track Image.color.a: \"from\"/\"to\" needs the clip's \"length\" or an \"end\""},
        {"event method missing",
         R"({"type":"Animator","states":[{"name":"S","clip":{"events":[{"time":0.2,"method":"pong"}]}}]})",
         "Animator.states: state S: event 0: event pong: no component of /Canvas/Chooser has a method pong"},
        {"event argument missing",
         R"({"type":"Animator","states":[{"name":"S","clip":{"events":[{"time":0.2,"method":"add"}]}}]})",
         "Animator.states: state S: event 0: event add: method add takes an integer argument (\"arg\")"},
        {"event after the end",
         R"({"type":"Animator","states":[{"name":"S","clip":{"length":0.5,"events":[{"time":0.7,"method":"ping"}]}}]})",
         "Animator.states: state S: clip: a key or event lies after the clip's length 0.5"},
        {"state given twice",
         R"({"type":"Animator","states":[{"name":"S"},{"name":"S"}]})", "Animator.states: state S is given twice"},
    };
    registerPlatformTypes();
    // The chooser scene contains a UiProbe, and the event cases look for its methods, so the type
    // has to be known before the first load.
    TypeRegistry::instance().add<UiProbe>();
    Log::setEcho(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tempFile("bad_animator.json", chooserScene(c.animator));
        std::string err;
        EXPECT_FALSE(SceneManager::loadSceneFileNow(path, "Bad", 1, err));
        // The whole message is compared, path included, so a change of wording in the loader has
        // to be made here as well.
        EXPECT_EQ(err, path + ": /Canvas/Chooser: " + c.expected);
    }
    // Drops whatever the loads left behind. The checks in the loop are EXPECTs, so a failed case
    // still reaches this line and the log's echo is restored.
    World::instance().reset();
    Log::setEcho(true);
}

} // namespace
} // namespace ll::test
