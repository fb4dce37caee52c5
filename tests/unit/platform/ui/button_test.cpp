// Buttons: clicks through scene bindings, pressed state, pointer events, hit order, and the
// checks a scene file's bindings get when it loads.
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// Buttons 100x100 along the bottom-left of a 1280x720 canvas (screen y = 720 - bottom - 100).
std::string box(int x, int y, int w = 100, int h = 100) {
    // Anchors and pivot all sit at 0, so x and y are the distance of the widget's lower-left
    // corner from its parent's lower-left corner. box(200, 0) covers x 200 to 300 and, counted
    // downwards, screen y 620 to 720, which puts its centre at (250, 670), the value of kLevel.
    return R"({"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[)" +
           std::to_string(x) + "," + std::to_string(y) + R"(],"sizeDelta":[)" + std::to_string(w) + "," +
           std::to_string(h) + "]}";
}

// The order of the canvas children matters, because a later sibling lies on top: Over must follow
// Under, and Blocker must stay last. Logic sits outside the canvas and receives the bound calls.
// Hold's Button has no onClick, so a press on it leaves only pointer entries in the journal.
// Moving a box means moving its point constant below as well.
std::string buttonScene() {
    return R"({"objects":[
  {"name":"Logic","components":[{"type":"UiProbe","label":"logic"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Pause","components":[)" + box(0, 0) + R"(,{"type":"Image"},{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"ping"}]}]},
    {"name":"Level","components":[)" + box(200, 0) + R"(,{"type":"Image"},{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"add","arg":3}]}]},
    {"name":"Say","components":[)" + box(400, 0) + R"(,{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"say","arg":"hello"},
        {"target":"/Logic","type":"UiProbe","method":"scale","arg":2.5},
        {"target":"/Logic","type":"UiProbe","method":"ping"}]}]},
    {"name":"Locked","components":[)" + box(600, 0) + R"(,{"type":"Image"},{"type":"UiProbe","label":"locked"},
        {"type":"Button","interactable":false,"onClick":[{"target":"/Logic","type":"UiProbe","method":"ping"}]}]},
    {"name":"Under","components":[)" + box(800, 0, 200, 100) + R"(,{"type":"Image"},{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"add","arg":1}]}]},
    {"name":"Over","components":[)" + box(850, 0) + R"(,{"type":"Image"},{"type":"Button","onClick":[
        {"target":"/Logic","type":"UiProbe","method":"add","arg":10}]}]},
    {"name":"Hold","components":[)" + box(0, 300) + R"(,{"type":"Image"},{"type":"Button"},
        {"type":"UiProbe","label":"hold"},
        {"type":"PointerBindings",
         "onPointerDown":[{"target":"/Logic","type":"UiProbe","method":"say","arg":"down"}],
         "onPointerUp":[{"target":"/Logic","type":"UiProbe","method":"say","arg":"up"}]}],
     "children":[{"name":"Icon","components":[)" + box(0, 0, 50, 50) + R"(,{"type":"Image"}]}]},
    {"name":"Blocker","active":false,"components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Image"}]}
  ]}
]})";
}

// These are screen points with y growing downwards, for the 1280x720 size only. Hold is placed 300
// up, so it spans y 320 to 420 with its centre at 370; its Icon fills the lower-left 50x50 of
// that, y 370 to 420, which contains (20, 400).
const Vec2 kPause{50, 670}, kLevel{250, 670}, kSay{450, 670}, kLocked{650, 670};
// Under spans x 800 to 1000 and Over x 850 to 950, so 820 touches Under alone while 900 lies
// inside both.
const Vec2 kUnderOnly{820, 670}, kOverlap{900, 670}, kHold{50, 370}, kHoldIcon{20, 400};

// Every test starts from a freshly loaded button scene and an empty journal, so the expected
// journals list only what the test itself caused.
class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // loadScene returns the error text, empty on success. A fatal failure here makes the test
        // framework skip the test body, so no test goes on to look up objects in a scene that did
        // not load.
        ASSERT_EQ(loadScene("buttons.json", buttonScene()), "");
        // The first frame runs before the journal is cleared, so that whatever loading and that
        // frame record is dropped too.
        frames(1);
        journal().clear();
    }
    UiProbe* logic() { return at("/Logic").getComponent<UiProbe>(); }
    Button* button(const char* path) { return at(path).getComponent<Button>(); }
};

TEST_F(ButtonTest, ClickCallsTheBoundMethodsInOrderWithTheirArguments) {
    // All three touches are queued before a single frame runs. The two on Level must both count,
    // giving 3 + 3 = 6 rather than merging into one click.
    touch(kPause);
    touch(kLevel);
    touch(kLevel);
    frames(1);
    touch(kSay);
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"logic.ping", "logic.add(3)", "logic.add(3)", "logic.say(hello)",
                                                   "logic.scale", "logic.ping"}));
    EXPECT_EQ(logic()->total, 6);
    // The journal entry for scale carries no argument, so the value passed is checked here.
    EXPECT_FLOAT_EQ(logic()->factor, 2.5f);
}

TEST_F(ButtonTest, ScriptedTapClicksLikeAFinger) {
    ui::tap(at("/Canvas/Level"));
    ui::tap(at("/Canvas/Say"));
    // No frame runs between the taps and these checks: a scripted tap has to deliver its click
    // before it returns.
    EXPECT_EQ(logic()->total, 3);
    EXPECT_EQ(logic()->said, "hello");
    // Code that owns a button can listen to its clicks too; they run after the bindings.
    button("/Canvas/Pause")->addClickListener([] { journal().push_back("listener"); });
    journal().clear();
    ui::tap(at("/Canvas/Pause"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"logic.ping", "listener"}));
}

TEST_F(ButtonTest, NonInteractableOrInactiveButtonsDoNothing) {
    touch(kLocked);
    frames(1);
    ui::tap(at("/Canvas/Locked"));
    // A refused press must not leave the button pressed, and the release that follows must stay
    // silent as well.
    ui::pressButton(at("/Canvas/Locked"));
    EXPECT_FALSE(button("/Canvas/Locked")->isPressed());
    ui::releaseButton(at("/Canvas/Locked"));
    // Not even the pointer events reach its components.
    EXPECT_TRUE(journal().empty()) << journal().front();

    // Three ways of being inactive are covered: Pause is switched off itself, Level is active but
    // sits under an inactive canvas, and Say is clicked directly through click(), with no pointer
    // involved.
    at("/Canvas/Pause").setActive(false);
    touch(kPause);
    frames(1);
    ui::tap(at("/Canvas/Pause"));
    at("/Canvas").setActive(false);
    ui::tap(at("/Canvas/Level"));
    button("/Canvas/Say")->click();
    EXPECT_TRUE(journal().empty());

    // Once interactable again, the locked button works.
    at("/Canvas").setActive(true);
    button("/Canvas/Locked")->interactable = true;
    touch(kLocked);
    frames(1);
    // The button's own object hears down and up, tagged with the pointer id, before the click
    // binding runs.
    EXPECT_EQ(journal(), (std::vector<std::string>{"locked.down#1", "locked.up#1", "logic.ping"}));
}

TEST_F(ButtonTest, PressedWhileHeldAndPointerEventsReachEveryComponent) {
    Button* hold = button("/Canvas/Hold");
    EXPECT_EQ(hold->currentTint(), hold->normalColor);
    // The id is arbitrary, but it must be the same for down, move and up; it comes back in the
    // journal as #7.
    Input::pointerDown(7, kHold);
    frames(1);
    EXPECT_TRUE(hold->isPressed());
    EXPECT_EQ(hold->currentTint(), hold->pressedColor);
    EXPECT_EQ(logic()->said, "down");
    // Frames without new input must not end the press.
    frames(3);
    EXPECT_TRUE(hold->isPressed());
    Input::pointerMove(7, kHold + Vec2(3, 3));
    Input::pointerUp(7, kHold + Vec2(3, 3));
    frames(1);
    EXPECT_FALSE(hold->isPressed());
    EXPECT_EQ(logic()->said, "up");
    // The probe on Hold is listed before PointerBindings in the scene, and its entry comes first
    // for both events. The small move in between adds no entry.
    EXPECT_EQ(journal(), (std::vector<std::string>{"hold.down#7", "logic.say(down)", "hold.up#7", "logic.say(up)"}));

    // The scenario's press and release do the same with their own pointer.
    journal().clear();
    ui::pressButton(at("/Canvas/Hold"));
    EXPECT_TRUE(hold->isPressed());
    ui::releaseButton(at("/Canvas/Hold"));
    ui::releaseButton(at("/Canvas/Hold"));   // a second release has nothing to release
    EXPECT_FALSE(hold->isPressed());
    // Scripted presses use pointer id -1, which keeps them apart from the finger ids used here.
    // The doubled release adds no second up entry.
    EXPECT_EQ(journal(), (std::vector<std::string>{"hold.down#-1", "logic.say(down)", "hold.up#-1", "logic.say(up)"}));

    const Button* locked = button("/Canvas/Locked");
    EXPECT_EQ(locked->currentTint(), locked->disabledColor);
}

TEST_F(ButtonTest, PressOnAChildImageGoesToItsButton) {
    // hitTest names the topmost widget under the point, while raycast names the object whose
    // button takes the press, here the Icon's parent.
    EXPECT_EQ(ui::hitTest(kHoldIcon), at("/Canvas/Hold/Icon"));
    EXPECT_EQ(ui::raycast(kHoldIcon), at("/Canvas/Hold"));
    Input::pointerDown(1, kHoldIcon);
    frames(1);
    EXPECT_TRUE(button("/Canvas/Hold")->isPressed());
}

TEST_F(ButtonTest, ClickNeedsDownAndUpOnTheSameButton) {
    // Down, move and up all arrive within one frame. Neither Pause's ping nor Level's add(3) may
    // run, so the total stays 0.
    Input::pointerDown(1, kPause);
    Input::pointerMove(1, kLevel);
    Input::pointerUp(1, kLevel);
    frames(1);
    EXPECT_EQ(logic()->total, 0);
    EXPECT_EQ(journal(), std::vector<std::string>{});
    EXPECT_FALSE(button("/Canvas/Pause")->isPressed());

    // Sliding off and back on before lifting the finger still clicks.
    Input::pointerDown(1, kLevel);
    Input::pointerMove(1, kPause);
    Input::pointerMove(1, kLevel);
    Input::pointerUp(1, kLevel);
    frames(1);
    EXPECT_EQ(logic()->total, 3);

    // Made non-interactable while held: the release still comes, the click does not.
    Input::pointerDown(2, kHold);
    frames(1);
    button("/Canvas/Hold")->interactable = false;
    // Clearing after the press has been handled leaves only the release to compare.
    journal().clear();
    Input::pointerUp(2, kHold);
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"hold.up#2", "logic.say(up)"}));
}

TEST_F(ButtonTest, TheTopmostWidgetTakesThePress) {
    touch(kOverlap);
    frames(1);
    // Over adds 10 and Under adds 1, so a press that reached both would give 11.
    EXPECT_EQ(logic()->total, 10);
    touch(kUnderOnly);
    frames(1);
    EXPECT_EQ(logic()->total, 11);
    // A full-screen image drawn last swallows every press once shown.
    at("/Canvas/Blocker").setActive(true);
    touch(kOverlap);
    touch(kPause);
    frames(1);
    EXPECT_EQ(logic()->total, 11);
    // Not when it is no raycast target.
    at("/Canvas/Blocker").getComponent<Image>()->raycastTarget = false;
    touch(kOverlap);
    frames(1);
    // The hidden-behind-image touches added nothing, so the total goes from 11 to 21 by Over's 10.
    EXPECT_EQ(logic()->total, 21);
}

TEST_F(ButtonTest, TwoFingersHoldAButtonUntilBothLift) {
    Button* hold = button("/Canvas/Hold");
    Input::pointerDown(1, kHold);
    Input::pointerDown(2, kHold + Vec2(10, 0));
    frames(1);
    // The second finger still holds the button, so this lift alone must not release it.
    Input::pointerUp(1, kHold);
    frames(1);
    EXPECT_TRUE(hold->isPressed());
    Input::pointerUp(2, kHold);
    frames(1);
    EXPECT_FALSE(hold->isPressed());
}

TEST_F(ButtonTest, HidingAHeldButtonReleasesIt) {
    Input::pointerDown(1, kHold);
    frames(1);
    at("/Canvas/Hold").setActive(false);
    // Checked without running a frame: deactivating the object must itself drop the press.
    EXPECT_FALSE(button("/Canvas/Hold")->isPressed());
    at("/Canvas/Hold").setActive(true);
    journal().clear();
    // The finger is still down as far as Input knows. Its late lift must not disturb the button
    // that was shown again.
    Input::pointerUp(1, kHold);
    frames(1);
    EXPECT_FALSE(button("/Canvas/Hold")->isPressed());
}

TEST_F(ButtonTest, ABindingWhoseTargetWasDestroyedIsLoggedNotCalled) {
    // The scene loaded with a valid target, so load-time checks cannot catch this; the binding has
    // to notice the loss when it is clicked.
    at("/Logic").destroy();
    frames(1);
    ui::tap(at("/Canvas/Pause"));
    EXPECT_TRUE(logged("Button on /Canvas/Pause: binding UiProbe.ping has lost its target"));
}

// --- scene validation --------------------------------------------------------------------

TEST(ButtonBindingLoad, BadBindingsNameFileObjectComponentFieldAndProblem) {
    struct Case {
        const char* what;
        const char* component;   // a component on /Canvas/Btn
        std::string expected;    // after "<file>: "
    };
    // Each case breaks one thing and leaves the rest valid, so just one message fits. The missing
    // object case puts a good binding first to show that entries count from 0. The last case is a
    // plain field rather than a binding and gets the same object, component and field prefix.
    const Case cases[] = {
        {"missing method", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"pong"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: UiProbe has no method pong"},
        {"unknown type", R"({"type":"Button","onClick":[{"target":"/Logic","type":"GameManagr","method":"ping"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: unknown component type GameManagr"},
        {"type not on the object", R"({"type":"Button","onClick":[{"target":"/Canvas","type":"UiProbe","method":"ping"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: object /Canvas has no UiProbe"},
        {"missing object", R"({"type":"Button","onClick":[
            {"target":"/Logic","type":"UiProbe","method":"ping"},{"target":"/Logik","type":"UiProbe","method":"ping"}]})",
         "/Canvas/Btn: Button.onClick: entry 1: no object at path /Logik"},
        {"argument of the wrong kind", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"add","arg":"three"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: UiProbe.add takes an integer argument, got \"three\""},
        {"fraction for an integer", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"add","arg":1.5}]})",
         "/Canvas/Btn: Button.onClick: entry 0: UiProbe.add takes an integer argument, got 1.5"},
        {"argument missing", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"say"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: UiProbe.say takes a text argument (\"arg\")"},
        {"argument not taken", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"ping","arg":1}]})",
         "/Canvas/Btn: Button.onClick: entry 0: UiProbe.ping takes no argument"},
        {"binding without a method", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe"}]})",
         "/Canvas/Btn: Button.onClick: entry 0: binding without a \"method\" text"},
        {"misspelt key", R"({"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"ping","args":1}]})",
         "/Canvas/Btn: Button.onClick: entry 0: unknown key \"args\" in a binding"},
        {"pointer binding", R"({"type":"PointerBindings","onPointerUp":[{"target":"/Logic","type":"UiProbe","method":"OnPointerUp"}]})",
         "/Canvas/Btn: PointerBindings.onPointerUp: entry 0: UiProbe has no method OnPointerUp"},
        {"bad alignment", R"({"type":"TextLabel","alignment":"Centre"})",
         "/Canvas/Btn: TextLabel.alignment: expected one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, "
         "MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight"},
    };
    // This test does not use the fixture, so it registers the types itself, including the probe
    // that the bindings name.
    registerPlatformTypes();
    TypeRegistry::instance().add<UiProbe>();
    Log::setEcho(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The component under test always lands on /Canvas/Btn, which is why every expected text
        // starts with that path.
        const std::string text = std::string(R"({"objects":[
          {"name":"Logic","components":[{"type":"UiProbe"}]},
          {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
            {"name":"Btn","components":[)") + c.component + "]}]}]}";
        const std::string path = tempFile("bad_binding.json", text);
        std::string err;
        // The checks in this loop are non-fatal, so one failing case neither hides the others nor
        // skips the reset and the log echo restore after the loop.
        EXPECT_FALSE(SceneManager::loadSceneFileNow(path, "Bad", 1, err));
        EXPECT_EQ(err, path + ": " + c.expected);
    }
    World::instance().reset();
    Log::setEcho(true);
}

} // namespace
} // namespace ll::test
