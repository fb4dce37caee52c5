// The scripted world: the light cycle's phase table, run in time and on a short list; what each
// cutscene step leaves alone; a mid-level trigger whose vehicle has no body; the wheel bob.
#include "game/world/HelicopterMidlelVideoStartManager.h"
#include "game/world/LevelVideoManager.h"
#include "game/world/MidleVideoManager.h"
#include "game/world/PellionSuspension.h"
#include "game/world/TrafficLightSystem.h"
#include "game/world/levelHelicopterVideoManager.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Fixture for components built in code instead of loaded from a scene file. Tests make objects
// with obj(), fill the component's fields directly, then either advance scaled time with run() or
// call a step themselves.
class ScriptedWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto& r = TypeRegistry::instance();
        r.add<TrafficLightSystem>();
        r.add<LevelVideoManager>();
        r.add<levelHelicopterVideoManager>();
        r.add<MidleVideoManager>();
        r.add<HelicopterMidlelVideoStartManager>();
        r.add<PellionSuspension>();
    }
    void TearDown() override {
        // The time scale outlives the world, and a test that stopped at a slow or frozen scale
        // would stall the next one.
        Time::setTimeScale(1.0f);
        WorldTest::TearDown();
    }
    // Without a parent the object becomes a root, with a path such as "/Intro". Passing active =
    // false lets a test add a component and fill its fields before activating it.
    static SceneObject obj(const std::string& name, bool active = true, SceneObject parent = {}) {
        SceneObject o = World::instance().createObject(name, parent);
        o.setActive(active);
        return o;
    }
    // Runs frames of 1/60 s until `seconds` of scaled time have passed.
    static void run(double seconds) {
        // The end point is in scaled time, so at a time scale of 0 the loop would never finish;
        // frozen stretches must use frames() instead. The small tolerance avoids an extra frame
        // when the summed steps land just short of the end.
        const double until = Time::time() + seconds;
        while (Time::time() < until - 1e-9) frames(1);
    }
    // One character per light in list order, read from each light's own flag and not from its
    // parent's state.
    static std::string onMask(const std::vector<SceneObject>& lights) {
        std::string m;
        for (SceneObject l : lights) m += l.activeSelf() ? '1' : '0';
        return m;
    }
};

// The next phase is the current one plus one, back to 0 after 7. Four phases of 10 s and four of 2
// s make the 48 s cycle that the timetable test below relies on.
TEST(LightPhases, EvenPhasesLastTenSecondsOddOnesTwoAndSevenWrapsToZero) {
    const int next[] = {1, 2, 3, 4, 5, 6, 7, 0};
    const int length[] = {10, 2, 10, 2, 10, 2, 10, 2};
    int cycle = 0;
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(TrafficLightSystem::nextPhase(c), next[c]) << c;
        EXPECT_EQ(TrafficLightSystem::phaseLength(c), length[c]) << c;
        cycle += TrafficLightSystem::phaseLength(c);
    }
    EXPECT_EQ(cycle, 48);
}

TEST_F(ScriptedWorldTest, TheLightCycleFollowsItsTimetableWithOneRoutinePending) {
    // The junction stays inactive until its list is complete, so the cycle cannot start on a
    // half-filled one.
    SceneObject junction = obj("Junction", false);
    auto* system = junction.addComponent<TrafficLightSystem>();
    for (int i = 0; i < 9; ++i) system->trafficLights.push_back(obj("Light" + std::to_string(i), true, junction));
    system->trafficLights[8].setActive(false);   // a ninth entry, never touched
    junction.setActive(true);
    frames(1);   // the first frame starts the cycle
    // Taken after the first frame, because the phases are timed from the frame that starts the
    // cycle.
    const double start = Time::time();

    struct Row {
        double at;          // seconds after the first frame (checked just after)
        int count;
        const char* lights; // entries 0..8 on (1) or off (0)
    };
    // A switch turns off the entry of the phase just ended and turns on the entry of the new one;
    // the others are left alone. Lights laid out as on therefore go out one by one during the
    // first cycle, and only from 48 s is exactly one lit.
    const Row rows[] = {
        {9.9, 0, "111111110"},   // the scene's visibility until the first switch
        {10.0, 1, "011111110"},
        {12.0, 2, "001111110"},
        {22.0, 3, "000111110"},
        {24.0, 4, "000011110"},
        {34.0, 5, "000001110"},
        {36.0, 6, "000000110"},
        {46.0, 7, "000000010"},
        {48.0, 0, "100000000"},
        {58.0, 1, "010000000"},
        {60.0, 2, "001000000"},
        {96.0, 0, "100000000"},  // a second whole cycle
    };
    for (const Row& r : rows) {
        // The wait is worked out from the fixed start, so overshoot in one row does not add up
        // over the next. The extra 0.05 s is three frames, enough to be past a switch at the
        // stated second while 9.9 still falls before the one at 10.
        run(start + r.at + 0.05 - Time::time());
        EXPECT_EQ(system->count, r.count) << "at " << r.at;
        EXPECT_EQ(onMask(system->trafficLights), r.lights) << "at " << r.at;
        // Each phase must not leave an earlier wait behind; leftover routines would switch the
        // lights more than once.
        EXPECT_EQ(Routines::running(), 1u) << "at " << r.at;
    }
}

TEST_F(ScriptedWorldTest, TheCycleWaitsInScaledTime) {
    SceneObject junction = obj("Junction");
    auto* system = junction.addComponent<TrafficLightSystem>();
    for (int i = 0; i < 8; ++i) system->trafficLights.push_back(obj("L" + std::to_string(i), false, junction));
    frames(1);
    Time::setTimeScale(0.0f);
    frames(60 * 30);   // half a minute frozen
    EXPECT_EQ(system->count, 0);
    Time::setTimeScale(0.1f);
    // 3000 frames at a tenth of normal speed add 5 s to the 10 s phase, so it is only half done.
    frames(60 * 50);   // 50 s of real time are 5 s of the phase
    EXPECT_EQ(system->count, 0);
    Time::setTimeScale(1.0f);
    // The remaining 5 s plus three frames of slack bring the phase to its end.
    frames(60 * 5 + 3);
    EXPECT_EQ(system->count, 1);
}

// Entries that do not exist are skipped while the phase number and its timing go on as with a full
// list.
TEST_F(ScriptedWorldTest, AShortListKeepsTheTimingAndSwitchesOnlyWhatItHas) {
    SceneObject junction = obj("Junction");
    auto* system = junction.addComponent<TrafficLightSystem>();
    for (int i = 0; i < 3; ++i) system->trafficLights.push_back(obj("L" + std::to_string(i), false, junction));
    frames(1);
    EXPECT_TRUE(logged("TrafficLightSystem on /Junction: trafficLights holds 3 light states; the cycle needs 8"));
    // By 24 s the phases have moved past entries 0 to 2, so the whole short list is dark here.
    run(36.05);   // phase 6: entries 3 to 6 do not exist
    EXPECT_EQ(system->count, 6);
    EXPECT_EQ(onMask(system->trafficLights), "000");
    run(12.0);    // phase 0 again, entry 7 switched off (missing) and entry 0 on
    EXPECT_EQ(system->count, 0);
    EXPECT_EQ(onMask(system->trafficLights), "100");
    // A phase number nobody should have written is counted on and switches nothing.
    system->count = -5;
    run(10.0);
    EXPECT_EQ(system->count, -4);
    EXPECT_EQ(onMask(system->trafficLights), "100");
}

// The steps are called directly and no frame runs, so the component's own timing cannot interfere
// with the state checked between them.
TEST_F(ScriptedWorldTest, TheHelicopterIntroLeavesTheGeneralLayerAtItsSecondShotAndTheChaseCameraOff) {
    auto* intro = obj("Intro").addComponent<levelHelicopterVideoManager>();
    intro->Video1 = obj("V1", false);
    intro->Video2 = obj("V2", false);
    intro->Video3 = obj("V3", false);
    intro->DrvCarCamera = obj("Chase");
    intro->DRVUi = obj("Drv");
    intro->UICanvas = obj("UI");
    intro->GeneralCanvas = obj("General");
    intro->HelicopterJoyStick = obj("Joy");
    intro->Video1Activate();
    EXPECT_FALSE(intro->GeneralCanvas.activeSelf());
    // Without this the canvas would still be hidden from the first step, and the check below could
    // not tell whether the second step touches it.
    intro->GeneralCanvas.setActive(true);   // something else shows it during the first shot
    intro->Video2Activate();
    EXPECT_TRUE(intro->GeneralCanvas.activeSelf());
    EXPECT_FALSE(intro->HelicopterJoyStick.activeSelf());
    intro->Video3Activate();
    // The chase camera stays off after the last shot, unlike in LevelVideoManager, whose intro
    // ends with it on.
    EXPECT_FALSE(intro->DrvCarCamera.activeSelf());
    EXPECT_TRUE(intro->HelicopterJoyStick.activeSelf());
    EXPECT_TRUE(intro->Video3.activeSelf());
    EXPECT_FALSE(intro->Video2.activeSelf());
}

// trafficSpawner is left empty on purpose. The missing field is logged by name, and the steps
// still switch the videos and the camera through to the third shot.
TEST_F(ScriptedWorldTest, AnIntroWithAnEmptyFieldNamesItAndPlaysTheRest) {
    auto* intro = obj("Intro").addComponent<LevelVideoManager>();
    intro->Video1 = obj("V1", false);
    intro->Video2 = obj("V2", false);
    intro->Video3 = obj("V3", false);
    intro->DrvCarCamera = obj("Chase");
    frames(1);
    run(0.15);
    EXPECT_TRUE(logged("LevelVideoManager on /Intro: trafficSpawner is not set"));
    EXPECT_TRUE(intro->Video1.activeSelf());
    EXPECT_FALSE(intro->DrvCarCamera.activeSelf());
    run(13.0);
    EXPECT_TRUE(intro->Video3.activeSelf());
    EXPECT_TRUE(intro->DrvCarCamera.activeSelf());
}

TEST_F(ScriptedWorldTest, AMidLevelTriggerIgnoresOthersAndRunsItsTimelineForABodilessVehicle) {
    SceneObject volume = obj("Trigger");
    auto* trigger = volume.addComponent<MidleVideoManager>();
    // Starts active so that the check after the first frame proves the component hides it.
    trigger->MidleVideo = obj("Sequence", true);
    trigger->StartingVideo = obj("Arrival");
    frames(1);
    EXPECT_FALSE(trigger->MidleVideo.activeSelf());

    SceneObject van = obj("Van");
    van.setTag("Traffic");
    // The callback is called by hand, without physics. Only the tag differs between the two
    // visitors: the van changes nothing and leaves the trigger armed.
    trigger->onTriggerEnter(Contact{van, van});
    EXPECT_FALSE(trigger->MidleVideo.activeSelf());
    EXPECT_TRUE(volume.activeSelf());

    SceneObject truck = obj("Truck");
    truck.setTag("Player");
    trigger->onTriggerEnter(Contact{truck, truck});
    EXPECT_TRUE(trigger->MidleVideo.activeSelf());
    // The trigger switches its own object off at once, yet its timeline must keep running on that
    // inactive object for the checks below to hold.
    EXPECT_FALSE(volume.activeSelf());
    EXPECT_TRUE(logged("MidleVideoManager on /Trigger: /Truck entered without a RigidBody of its own"));
    run(1.55);
    EXPECT_TRUE(trigger->StartingVideo.activeSelf());
    // Total 1.65 s since the entry: the arrival video goes off between 1.55 and 1.65 s.
    run(0.1);
    EXPECT_FALSE(trigger->StartingVideo.activeSelf());
    // Total 3.55 s: the volume is inactive but still exists. It is destroyed within the next 0.1
    // s, after which its handle tests false.
    run(1.9);
    EXPECT_TRUE(volume);
    run(0.1);
    EXPECT_FALSE(volume);
}

TEST_F(ScriptedWorldTest, AMidLevelSequenceWithoutAPlayerSaysSoAndStillRuns) {
    SceneObject scene = obj("CliffScene", false);
    auto* director = scene.addComponent<HelicopterMidlelVideoStartManager>();
    director->GoTowardsPatient = obj("Go");
    director->CarryPatient = obj("Carry");
    director->Accident = obj("Hiker");
    director->previousDestination = obj("Cliff");
    director->nextDestination = obj("Helipad");
    director->HelicopterJoyStick = obj("Joy");
    director->Player = obj("DesignerPick");   // replaced on the first frame
    scene.setActive(true);
    frames(1);
    // The player is looked up by tag and the result overwrites the field even when nothing is
    // found, so the object assigned above is lost.
    EXPECT_FALSE(director->Player);
    EXPECT_TRUE(logged("HelicopterMidlelVideoStartManager on /CliffScene: no active object is tagged Player"));
    // The missing player does not stop the sequence: by 6.25 s the old destination is off, while
    // the next one and the joystick are on.
    run(6.25);
    EXPECT_TRUE(director->Accident.activeSelf());
    EXPECT_TRUE(director->nextDestination.activeSelf());
    EXPECT_FALSE(director->previousDestination.activeSelf());
    EXPECT_TRUE(director->HelicopterJoyStick.activeSelf());
}

// The part takes its height from the wheel's local y, each in its own parent's space. With the
// wheel at -0.32 the part goes from 3 to 0; with the wheel at 0.18 it goes to 0.5. In world space
// the wheel starts at 5 - 1 - 0.32 = 3.68, which plays no role.
TEST_F(ScriptedWorldTest, TheWheelBobFollowsLocalHeightsAcrossParents) {
    SceneObject body = obj("Body");
    body.setPosition(Vec3(0.0f, 5.0f, 0.0f));
    SceneObject axle = obj("Axle", true, body);
    axle.setLocalPosition(Vec3(0.0f, -1.0f, 0.0f));
    SceneObject wheel = obj("Wheel", true, axle);
    wheel.setLocalPosition(Vec3(0.7f, -0.32f, 1.2f));
    SceneObject part = obj("Part", true, body);
    part.setLocalPosition(Vec3(-0.4f, 3.0f, 2.5f));
    auto* bob = part.addComponent<PellionSuspension>();
    bob->wheel = wheel;
    frames(1);
    // The wheel's height in the axle's space, the part's in the body's: 0 here, whatever the
    // world heights are.
    EXPECT_EQ(part.localPosition(), Vec3(-0.4f, 0.0f, 2.5f));
    wheel.setLocalPosition(Vec3(0.7f, 0.18f, 1.2f));
    frames(1);
    EXPECT_NEAR(part.localPosition().y, 0.5f, 1e-6f);
    EXPECT_NEAR(bob->number, 0.5f, 1e-6f);
    // Only the height is driven; the sideways and lengthwise offsets stay as laid out.
    EXPECT_FLOAT_EQ(part.localPosition().x, -0.4f);
    EXPECT_FLOAT_EQ(part.localPosition().z, 2.5f);
}

TEST_F(ScriptedWorldTest, AWheelBobWithoutAWheelIsReportedOnce) {
    auto* bob = obj("Part").addComponent<PellionSuspension>();
    bob->object().setLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
    frames(30);
    int reports = 0;
    // Each exact match adds one, so a report repeated every frame would show up as 30 instead of
    // 1.
    for (const auto& l : Log::captured()) reports += l.text == "PellionSuspension on /Part: wheel is not set";
    EXPECT_EQ(reports, 1);
    // With no wheel to follow, the part keeps its laid-out height as well.
    EXPECT_EQ(bob->object().localPosition(), Vec3(1.0f, 2.0f, 3.0f));
}

} // namespace
} // namespace ll::test
