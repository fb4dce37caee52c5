// Steering schemes and truck variants: the scheme flags, the chooser panel, the kept truck body,
// the power mode and the scheme buttons.
#include "game/controls/ControlChangeAnim.h"
#include "game/controls/TruckSwitchManager.h"
#include "game/game_types.h"
#include "platform/platform_types.h"
#include "platform/ui/animator.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Drives the scheme chooser and the truck manager through their public methods and reads the
// outcome from flags, active states, animator booleans and the truck's engine figures. SchemeTest
// prepares the world and the helpers; TruckTest adds a complete rig that a test builds itself with
// build(), so that it can set the static truck selection first. The scheme flags and that
// selection are static and belong to no object, so they outlive the components that use them.
// Where the manager is tested, a frame runs after build() and before the first button call,
// because the starting faces are settled in that frame.
class SchemeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
    }
    static SceneObject make(const std::string& name, SceneObject parent = {}) { return World::instance().createObject(name, parent); }
    // Folds both static flags into one text, such as "wheel/-", so a single comparison also
    // catches both being on at once ("wheel/tilt").
    static std::string flags() {
        return std::string(VehicleSettings::useSteeringWheel ? "wheel" : "-") + "/" + (VehicleSettings::useTilt ? "tilt" : "-");
    }
};

TEST_F(SchemeTest, EveryNewChooserStartsOnTheButtons) {
    VehicleSettings::useTilt = true;   // chosen in an earlier load of the scene
    auto* c = make("Chooser").addComponent<ControlChangeAnim>();
    // No frame has run since addComponent, so the stale tilt flag must already be cleared by the
    // time the component is in place.
    EXPECT_EQ(flags(), "-/-");
    struct Step {
        void (ControlChangeAnim::*op)();
        const char* after;
    };
    // Each step starts from the flags the one before it left. Going from tilt to wheel and back
    // shows that switching one on switches the other off.
    const Step steps[] = {{&ControlChangeAnim::useTiltNow, "-/tilt"},
                          {&ControlChangeAnim::useStreeingNow, "wheel/-"},
                          {&ControlChangeAnim::useTiltNow, "-/tilt"},
                          {&ControlChangeAnim::useBTNnow, "-/-"},
                          {&ControlChangeAnim::useStreeingNow, "wheel/-"}};
    for (const Step& s : steps) {
        (c->*s.op)();
        EXPECT_EQ(flags(), s.after);
    }
}

TEST_F(SchemeTest, ChooserPanelShowsAndHidesAsAPair) {
    SceneObject panel = make("Panel");
    auto* anim = panel.addComponent<Animator>();
    // The parameters are filled in by hand and marked as loaded; the checks read them back under
    // these two names.
    anim->parameters.items = {{"isShowing", false}, {"isHidding", false}};
    anim->parameters.loaded = true;
    SceneObject show = make("Show");
    SceneObject hide = make("Hide");
    // Starts with only the show button visible, so the first showControlNow() has to change both
    // buttons.
    hide.setActive(false);
    auto* c = make("Chooser").addComponent<ControlChangeAnim>();
    c->showBTN = show;
    c->hideBTN = hide;
    c->mAnimator = anim;
    for (int i = 0; i < 2; ++i) {   // twice in a row is the same as once
        c->showControlNow();
        EXPECT_TRUE(anim->getBool("isShowing"));
        EXPECT_FALSE(anim->getBool("isHidding"));
        EXPECT_FALSE(show.activeSelf());
        EXPECT_TRUE(hide.activeSelf());
    }
    // Runs from the shown state, so all four values have to flip.
    c->hideControlNow();
    EXPECT_FALSE(anim->getBool("isShowing"));
    EXPECT_TRUE(anim->getBool("isHidding"));
    EXPECT_TRUE(show.activeSelf());
    EXPECT_FALSE(hide.activeSelf());
}

TEST_F(SchemeTest, ChooserWithoutAnAnimatorSaysSoAndStillSwitchesTheButtons) {
    SceneObject show = make("Show");
    SceneObject hide = make("Hide");
    // mAnimator stays unset here; the call must log that and carry on to the buttons. The hide
    // button is already active, so only the show button can prove the switch.
    auto* c = make("Chooser").addComponent<ControlChangeAnim>();
    c->showBTN = show;
    c->hideBTN = hide;
    c->showControlNow();
    EXPECT_TRUE(logged("has no mAnimator"));
    EXPECT_FALSE(show.activeSelf());
}

class TruckTest : public SchemeTest {
protected:
    // The truck goes on the rig before the manager and is not handed to it through a field. All
    // references are set before a frame runs, so the manager's first frame finds them.
    void build() {
        SceneObject rig = make("Truck");
        truck = rig.addComponent<VehicleController>();
        p1 = make("p1", rig);
        p3 = make("p3", rig);
        p4 = make("p4", rig);
        // Bodies and camera start hidden, so a visible one later proves that the manager switched
        // it on.
        for (SceneObject o : {p1, p3, p4}) o.setActive(false);
        cam = make("CarCam");
        cam.setActive(false);
        btn6x = make("btn6x");
        btn4x = make("btn4x");
        streeing = make("streeing");
        btns = make("btns");
        tlit = make("tlit");
        // Leaves only the wheel face showing, the starting point of the scheme tests.
        btns.setActive(false);
        tlit.setActive(false);
        tsm = rig.addComponent<TruckSwitchManager>();
        tsm->p1 = p1;
        tsm->p3 = p3;
        tsm->p4 = p4;
        tsm->CarCam = cam;
        tsm->btn6x = btn6x;
        tsm->btn4x = btn4x;
        tsm->streeing = streeing;
        tsm->btns = btns;
        tsm->tlit = tlit;
    }
    // Joins the names of the active faces in a fixed order, for example "btns+tlit", so an extra
    // visible face fails the comparison too.
    std::string visibleScheme() const {
        std::string s;
        for (auto [o, n] : {std::pair{streeing, "streeing"}, {btns, "btns"}, {tlit, "tlit"}})
            if (o.activeSelf()) s += (s.empty() ? "" : "+") + std::string(n);
        return s;
    }
    VehicleController* truck = nullptr;
    TruckSwitchManager* tsm = nullptr;
    SceneObject p1, p3, p4, cam, btn6x, btn4x, streeing, btns, tlit;
};

TEST_F(TruckTest, FirstFrameKeepsThePickedBodyOnly) {
    struct Case {
        int selected;
        const char* kept;   // "p1", "p3", "p4" or "" for none kept and none destroyed
    };
    for (const Case& c : {Case{0, "p1"}, Case{1, "p3"}, Case{2, "p4"}, Case{3, ""}, Case{42, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.selected);
        // Drops the previous case's rig. The selection must be set before build() and the first
        // frame, which acts on it.
        World::instance().reset();
        TruckSwitchManager::SELECTED_TRUCK = c.selected;
        build();
        frames(2);   // first frame, then the destroys of its end of frame
        // Points at the fixture's own handles, which turn false once their object is destroyed.
        for (auto [name, o] : {std::pair{"p1", &p1}, {"p3", &p3}, {"p4", &p4}}) {
            const bool kept = std::string(c.kept) == name;
            const bool none = std::string(c.kept).empty();
            // With selection 1 only p3 survives. With 3, 42 or -1 no body matches, so all three
            // survive and stay hidden.
            EXPECT_EQ(static_cast<bool>(*o), kept || none) << name;
            if (*o) EXPECT_EQ(o->activeSelf(), kept) << name;
        }
        EXPECT_FALSE(btn4x.activeSelf());
        EXPECT_TRUE(btn6x.activeSelf());
        EXPECT_TRUE(cam.activeSelf());
        EXPECT_FLOAT_EQ(tsm->addedEngineTourque, 3000.0f);
        EXPECT_FLOAT_EQ(tsm->addedEngineRPM, 4000.0f);
    }
}

TEST_F(TruckTest, PowerButtonSwapsFacesAndPowersTheTruck) {
    build();
    frames(1);
    EXPECT_FLOAT_EQ(truck->torqueOffset, 0.0f);
    // Taken as a baseline, so the test depends on the 4000 added and not on the truck's own limit.
    const float limit = truck->rpmLimit();
    tsm->changePower();
    EXPECT_TRUE(tsm->isPoweredUP);
    EXPECT_FALSE(btn6x.activeSelf());
    EXPECT_TRUE(btn4x.activeSelf());
    EXPECT_FLOAT_EQ(truck->torqueOffset, 3000.0f);
    EXPECT_FLOAT_EQ(truck->rpmLimit(), limit + 4000.0f);
    EXPECT_FLOAT_EQ(truck->engineTorqueAt(1000.0f), truck->maxMotorTorque + 3000.0f);
    // The second press must return to the exact starting figures, so nothing piles up over
    // repeated presses.
    tsm->changePower();
    EXPECT_FALSE(tsm->isPoweredUP);
    EXPECT_TRUE(btn6x.activeSelf());
    EXPECT_FALSE(btn4x.activeSelf());
    EXPECT_FLOAT_EQ(truck->torqueOffset, 0.0f);
    EXPECT_FLOAT_EQ(truck->rpmLimit(), limit);
}

TEST_F(TruckTest, SchemeButtonsShowTheNextSchemeOfTheCycle) {
    build();
    frames(1);
    struct Step {
        void (TruckSwitchManager::*op)();
        const char* visible;
    };
    // The face shown belongs to the scheme a press would choose next: wheel shows tilt, tilt shows
    // buttons, buttons show the wheel.
    const Step steps[] = {{&TruckSwitchManager::useStreeingNow, "tlit"},
                          {&TruckSwitchManager::useTiltNow, "btns"},
                          {&TruckSwitchManager::useBTNnow, "streeing"}};
    for (const Step& s : steps) {
        (tsm->*s.op)();
        EXPECT_EQ(visibleScheme(), s.visible);
    }
    EXPECT_EQ(flags(), "-/-") << "these buttons do not touch the driving package's flags";
}

TEST_F(TruckTest, ToggleSwapsOnlyTheWheelAndButtonsFaces) {
    build();
    // Switched on by hand so that the toggles can be seen to leave it alone.
    tlit.setActive(true);
    frames(1);
    tsm->toggleControls();
    EXPECT_TRUE(tsm->isStreering);
    EXPECT_EQ(visibleScheme(), "btns+tlit");
    tsm->toggleControls();
    EXPECT_EQ(visibleScheme(), "streeing+tlit");
}

} // namespace
} // namespace ll::test
