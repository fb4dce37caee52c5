// The helicopter's flight model: engine force rules of the buttons and the key panel, the stick
// rule, the forces of one step, the rotors, and the ground contact flag.
#include <cmath>
#include <vector>

#include "game/controls/ControlPanel.h"
#include "game/controls/HeliRotorController.h"
#include "platform/audio/audio_source.h"
#include "tests/unit/game/controls/helicopter_test_support.h"

namespace ll::test {
namespace {

// Checks the helicopter's controls one rule at a time on a small rig built in code: a body, two
// rotors, a sound and the button component. Most tests set the engine force, stick or ground flag
// directly, run one part of the flight model and read the forces still pending on the body,
// without a physics step to consume them. Gravity is off except in the contact test, which runs
// real physics. KeyPanelTest adds the desktop key panel, whose key lists reach the helicopter
// through OnKeyPressed. Platform, axes, keys and the button instance are shared state, so the
// fixtures reset them or the tests set them anew.
class HelicopterTest : public HelicopterContext {
protected:
    void SetUp() override {
        HelicopterContext::SetUp();
        Physics::setGravity(Vec3(0.0f));   // the rules below are about the controls, not falling
        SceneObject o = object("Helicopter", Vec3(0.0f, 50.0f, 0.0f));
        addBox(o, Vec3(2.0f, 2.0f, 5.0f));
        body = addBody(o, 2.0f, false);
        heli = o.addComponent<HelicopterController>();
        heli->HelicopterModel = body;
        main = object("MainRotor", Vec3(0.0f, 2.7f, 0.0f), o).addComponent<HeliRotorController>();
        main->RotateAxis = Axis::Y;
        sub = object("TailRotor", Vec3(0.0f, 2.0f, -6.0f), o).addComponent<HeliRotorController>();
        heli->MainRotorController = main;
        heli->SubRotorController = sub;
        sound = o.addComponent<AudioSource>();
        // Keeps the sound from starting by itself.
        sound->playOnAwake = false;
        heli->HelicopterSound = sound;
        // The helicopter is given no reference to the buttons; they meet through the static
        // HeliControlsMobile::instance.
        buttons = object("HeliControls").addComponent<HeliControlsMobile>();
    }

    // One physics step of the flight model alone (the forces it adds stay pending).
    void step() {
        // Inside a fixed step the time difference is the fixed 0.02 s that the expected figures
        // are worked out with. The flag is taken back afterwards so that it does not leak into
        // ordinary frames.
        Time::setInFixedStep(true);
        heli->fixedUpdate();
        Time::setInFixedStep(false);
    }
    // The local force the next step would add, in the helicopter's frame.
    Vec3 pendingLocalForce() const { return glm::inverse(body->object().rotation()) * body->pendingForce(); }
    // Cancels what is pending by adding its opposite: a pending (0, 10, 0) plus (0, -10, 0) leaves
    // nothing. Tests call it before measuring, since forces from earlier calls would otherwise add
    // up.
    void clearForces() {
        // A physics step takes the pending forces.
        body->addForce(-body->pendingForce());
        body->addTorque(-body->pendingTorque());
    }

    HeliRotorController* main = nullptr;
    HeliRotorController* sub = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(HelicopterTest, UpButtonFromTheGroundRisesByATenthAStepAndTwoOnAndroidUpTo20) {
    struct Case {
        const char* platform;
        float perStep;
    };
    for (const Case& c : {Case{"Desktop", 0.1f}, Case{"iOS", 0.1f}, Case{"Android", 0.2f}}) {
        SCOPED_TRACE(c.platform);
        Host::setPlatform(c.platform);
        // Each platform starts again from a standstill on the ground.
        heli->EngineForce(0.0f);
        heli->IsOnGround = true;
        buttons->OnPointerDownUpButton();
        // Thirty steps reach 3.0 on the desktop and 6.0 on Android, so this loop checks the slope
        // and not yet the limit.
        for (int i = 1; i <= 30; ++i) {
            step();
            EXPECT_NEAR(heli->EngineForce(), std::min(20.0f, c.perStep * i), 1e-4f) << "step " << i;
        }
        // With these, the desktop has had 230 steps, which would make 23 without the limit of 20.
        for (int i = 0; i < 200; ++i) step();
        EXPECT_FLOAT_EQ(heli->EngineForce(), 20.0f);
        // The button stays held until it is released, so leaving this out would carry Up into the
        // next platform.
        buttons->OnPointerUpUPButton();
    }
}

TEST_F(HelicopterTest, UpAndDownTogetherHoldTheForceExceptAt20WhereItSettlesAt19_9) {
    for (const char* platform : {"Desktop", "Android"}) {
        SCOPED_TRACE(platform);
        Host::setPlatform(platform);
        buttons->OnPointerDownUpButton();
        buttons->OnPointerDownDownButton();
        heli->IsOnGround = true;
        // In the middle of the range the two buttons cancel: 12 + 0.1 - 0.1 is 12 again, and twice
        // over on Android.
        heli->EngineForce(12.0f);
        for (int i = 0; i < 10; ++i) step();
        EXPECT_NEAR(heli->EngineForce(), 12.0f, 1e-4f);
        // Up acts before Down. At 20 the limit swallows Up's 0.1 and Down then takes 0.1, giving
        // 19.9; the next step goes up to 20 and back to 19.9. The other order would end at 20.
        heli->EngineForce(20.0f);
        for (int i = 0; i < 10; ++i) {
            step();
            EXPECT_NEAR(heli->EngineForce(), 19.9f, 1e-4f);
        }
        buttons->OnPointerUpUPButton();
        buttons->OnPointerUpDownButton();
    }
}

TEST_F(HelicopterTest, DownHeldInTheAirLiftsWith4_9AndOnTheGroundFallsToNothing) {
    // One platform and ground state with the steady figures that holding Down settles at.
    struct Case {
        const char* platform;
        bool onGround;
        float liftEachStep;   // the engine force the step's lift uses, after the first step
        float forceAfter;     // the engine force at the end of each step
    };
    const Case cases[] = {
        {"Desktop", false, 4.9f, 4.9f},
        {"Android", false, 4.8f, 4.8f},
        {"Desktop", true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.onGround ? " on the ground" : " in the air"));
        Host::setPlatform(c.platform);
        heli->IsOnGround = c.onGround;
        heli->EngineForce(3.0f);
        buttons->OnPointerDownDownButton();
        // At 0.1 a step, 3 takes thirty steps to reach nothing; the other ten show that it stays
        // there and does not go negative.
        for (int i = 0; i < 40; ++i) step();   // from 3 down to nothing on the ground
        // The forty steps above left their lift pending. Clearing it makes the next reading the
        // lift of a single step.
        clearForces();
        step();
        EXPECT_NEAR(pendingLocalForce().y, c.liftEachStep * body->mass, 1e-3f);
        EXPECT_NEAR(heli->EngineForce(), c.forceAfter, 1e-4f);
        buttons->OnPointerUpDownButton();
        clearForces();
    }
}

TEST_F(HelicopterTest, TheStickIsReadOnlyAboveAnEngineForceOf6) {
    Axes::hold(Axes::kHorizontal, 0.4f);
    Axes::hold(Axes::kVertical, -0.7f);
    // Differs from the held axes on both parts, so any reading of the stick would show.
    heli->hMove = Vec2(0.1f, 0.2f);
    // 6 itself is included because the limit is strict: at exactly 6 the stick is still ignored,
    // and 6.01 is enough.
    for (float force : {0.0f, 5.0f, 6.0f}) {
        heli->EngineForce(force);
        heli->UpdateControls();
        EXPECT_EQ(heli->hMove, Vec2(0.1f, 0.2f)) << "engine force " << force;
    }
    heli->EngineForce(6.01f);
    heli->UpdateControls();
    EXPECT_FLOAT_EQ(heli->hMove.x, 0.4f);
    EXPECT_FLOAT_EQ(heli->hMove.y, -0.7f);
}

TEST_F(HelicopterTest, OneStepOfForces) {
    // One stick position with the thrust and yaw drive expected from it.
    struct Case {
        Vec2 stick;
        float thrust;   // local z force per unit of mass
        float turn;     // the yaw drive the stick asks for (hTurn moves towards it)
    };
    // Back stick gives no thrust; full forward halves the lateral stick's yaw (1.5 - 1).
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.0f, 0.0f},
        {{0.0f, 1.0f}, 10.0f, 0.0f},
        {{0.0f, -1.0f}, 0.0f, 0.0f},
        {{1.0f, 0.0f}, 0.0f, 3.0f},
        {{1.0f, -1.0f}, 0.0f, 3.0f},
        {{1.0f, 1.0f}, 10.0f, 1.5f},
        // Lerp(-1, -1 × (1.5 - 0.8), 0.8) = -0.76.
        {{-1.0f, 0.8f}, 8.0f, 3.0f * -0.76f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        clearForces();
        heli->hMove = c.stick;
        // The yaw drive moves gradually and keeps its value between calls, so each case must start
        // from 0 for the expected fraction to hold.
        heli->hTurn = 0.0f;
        heli->hTilt = Vec2(0.0f);
        Time::setInFixedStep(true);
        // Called alone so that lift and tilt do not mix into the figures. Stick (1, 0) asks for a
        // drive of 3, and one step covers 0.02 × 3 = 0.06 of the way, which gives 0.18.
        heli->MoveProcess();
        Time::setInFixedStep(false);
        EXPECT_NEAR(pendingLocalForce().z, c.thrust * body->mass, 1e-4f);
        // hTurn goes Δt × TurnForce of the way from 0.
        EXPECT_NEAR(heli->hTurn, c.turn * 0.02f * 3.0f, 1e-5f);
    }
}

TEST_F(HelicopterTest, LiftDoesNotChangeWithHeight) {
    heli->EngineForce(9.0f);
    for (float height : {0.0f, 50.0f, 100.0f, 500.0f}) {
        clearForces();
        body->teleport(Vec3(0.0f, height, 0.0f));
        // The lift is engine force times mass, here 9 per unit of mass, at whatever height the
        // body was put.
        heli->LiftProcess();
        EXPECT_NEAR(pendingLocalForce().y, 9.0f * body->mass, 1e-4f) << "height " << height;
    }
}

TEST_F(HelicopterTest, TiltFollowsTheStickAndKeepsTheYaw) {
    // Starts with a yaw other than zero, so a tilt that overwrote the heading would be noticed.
    body->object().setRotation(quatFromEulerDegrees(Vec3(0.0f, 40.0f, 0.0f)));
    heli->hMove = Vec2(1.0f, -1.0f);   // right and back
    // 600 steps of 0.02 s are 12 s, long enough for the gradual tilt to settle within the 0.01
    // degree tolerance.
    for (int i = 0; i < 600; ++i) {
        Time::setInFixedStep(true);
        heli->TiltProcess();
        Time::setInFixedStep(false);
    }
    // The angles come back between 0 and 360, so a tilt of -20 reads as 340 and one of -30 as 330.
    const Vec3 e = eulerDegreesFromQuat(body->object().localRotation());
    EXPECT_NEAR(e.y, 40.0f, 0.01f);
    // Nose up towards ForwardTiltForce, right side down towards TurnTiltForce.
    EXPECT_NEAR(e.x, 360.0f - 20.0f, 0.01f);
    EXPECT_NEAR(e.z, 360.0f - 30.0f, 0.01f);
}

TEST_F(HelicopterTest, YawButtonsTurnOnlyInTheAirAndTwiceAStepOnAndroid) {
    struct Case {
        const char* platform;
        bool onGround;
        float torque;   // local y torque per unit of mass from one step with the right button
    };
    // Button factor 10 times 1.3 less the forward stick, which is 0 here: 13 per unit of mass.
    const float once = 10.0f * (1.3f - 0.0f);
    const Case cases[] = {{"Desktop", false, once}, {"Android", false, 2 * once}, {"Desktop", true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        Host::setPlatform(c.platform);
        heli->IsOnGround = c.onGround;
        // Below the stick's limit of 6, so UpdateControls leaves hMove at the zero set next and
        // the torque figure stays exact.
        heli->EngineForce(0.0f);
        heli->hMove = Vec2(0.0f);
        heli->hTurn = 0.0f;
        clearForces();
        buttons->OnPointerDownRightButton();
        heli->UpdateControls();
        // Stands for the second reading within one step on the phone. Torques add up while
        // pending, so two calls give 26 per unit of mass.
        if (Host::isAndroid()) heli->UpdateControls();
        const Vec3 torque = glm::inverse(body->object().rotation()) * body->pendingTorque();
        EXPECT_NEAR(torque.y, c.torque * body->mass, 1e-4f);
        buttons->OnPointerUpRightButton();
    }
}

TEST_F(HelicopterTest, WithNoButtonsTheAxesStillSteer) {
    // Clears only the shared pointer; the component itself stays in the world.
    HeliControlsMobile::instance = nullptr;
    Axes::hold(Axes::kVertical, 1.0f);
    // Above 6, as the stick would not be read otherwise. The force must also come out unchanged,
    // since no button acts on it.
    heli->EngineForce(10.0f);
    heli->UpdateControls();
    EXPECT_FLOAT_EQ(heli->hMove.y, 1.0f);
    EXPECT_FLOAT_EQ(heli->EngineForce(), 10.0f);
}

TEST_F(HelicopterTest, RotorsAndSoundFollowTheEngineForce) {
    // Setting the force updates rotors and pitch at once, with no step in between. 20 gives 20 ×
    // 80 = 1600 for the main rotor, 20 × 40 = 800 for the tail and 20 / 40 = 0.5 for the pitch.
    heli->EngineForce(20.0f);
    EXPECT_FLOAT_EQ(main->RotarSpeed(), 1600.0f);
    EXPECT_FLOAT_EQ(sub->RotarSpeed(), 800.0f);
    EXPECT_FLOAT_EQ(sound->effectivePitch(), 0.5f);
    heli->EngineForce(60.0f);   // not limited here; the rotors and the pitch are
    EXPECT_FLOAT_EQ(heli->EngineForce(), 60.0f);
    // 60 × 80 would be 4800, so the rotor stops at its limit of 3000; the pitch stops at 1.2
    // instead of 60 / 40 = 1.5.
    EXPECT_FLOAT_EQ(main->RotarSpeed(), 3000.0f);
    EXPECT_FLOAT_EQ(sound->effectivePitch(), 1.2f);
}

TEST_F(HelicopterTest, RotorSpeedIsClampedAndTheAngleWrapsAround) {
    struct Case {
        float written, stored;
    };
    // Speeds are kept between 0 and 3000. NaN has to become 0, because once added to the angle it
    // would make every later angle NaN as well.
    for (const Case& c : {Case{-5.0f, 0.0f}, Case{5000.0f, 3000.0f}, Case{1234.0f, 1234.0f}, Case{NAN, 0.0f}}) {
        main->RotarSpeed(c.written);
        EXPECT_FLOAT_EQ(main->RotarSpeed(), c.stored) << "written " << c.written;
    }
    main->RotarSpeed(3.0f);
    main->rotateDegree = 359.0f;
    // One second at 3 degrees a second takes 359 to 362, which wraps to 2.
    main->spin(1.0f);
    EXPECT_FLOAT_EQ(main->rotateDegree, 2.0f);
}

TEST_F(HelicopterTest, RotorTurnsAboutItsAxisKeepingThePlacedAngles) {
    struct Case {
        Axis axis;
        Vec3 expected;   // Euler angles after 90 degrees of spin from (10, 20, 30)
    };
    // The spin angle replaces the placed angle on its axis and is not added to it: X ends at 90,
    // not 100. An axis value outside the enum turns about X.
    const Case cases[] = {{Axis::X, {90, 20, 30}}, {Axis::Y, {10, 90, 30}}, {Axis::Z, {10, 20, 90}},
                          {static_cast<Axis>(7), {90, 20, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        main->RotateAxis = c.axis;
        main->OriginalRotate = Vec3(10.0f, 20.0f, 30.0f);
        main->rotateDegree = 0.0f;
        main->RotarSpeed(90.0f);
        main->spin(1.0f);
        const Quat want = quatFromEulerDegrees(c.expected);
        // A quaternion and its negative describe the same rotation, so the size of the dot product
        // is compared with 1 and its sign is ignored.
        EXPECT_NEAR(std::fabs(glm::dot(main->object().localRotation(), want)), 1.0f, 1e-5f);
    }
}

TEST_F(HelicopterTest, RotorsStandStillWhileTimeIsFrozen) {
    frames(1);   // starts the rotors
    main->RotarSpeed(1000.0f);
    // A time scale of 0 makes the frames pass without game time, so the speed of 1000 must not
    // move the angle.
    Time::setTimeScale(0.0f);
    const float before = main->rotateDegree;
    frames(10);
    EXPECT_FLOAT_EQ(main->rotateDegree, before);
    Time::setTimeScale(1.0f);
    frames(1);
    EXPECT_NE(main->rotateDegree, before);
}

// --- the desktop key panel ------------------------------------------------------------------

class KeyPanelTest : public HelicopterTest {
protected:
    // The base set-up comes first because it creates the helicopter that the panel is attached to.
    // Held keys are global, so they are cleared here and again in TearDown.
    void SetUp() override {
        HelicopterTest::SetUp();
        Input::reset();
        panel = object("KeyPanel").addComponent<ControlPanel>();
        heli->ControlPanel = panel;
    }
    void TearDown() override {
        Input::reset();
        HelicopterTest::TearDown();
    }
    void keys(std::initializer_list<PressedKeyCode> held) { heli->OnKeyPressed(std::vector<PressedKeyCode>(held)); }
    // Runs the panel alone; the helicopter's own fixedUpdate is not called, so a change in it can
    // only come from the keys.
    void panelStep() {
        Time::setInFixedStep(true);
        panel->fixedUpdate();
        Time::setInFixedStep(false);
    }
    ControlPanel* panel = nullptr;
};

TEST_F(KeyPanelTest, KeysInPanelOrder) {
    EXPECT_EQ(panel->keyCodes, (std::vector<KeyCode>{"Space", "C", "W", "S", "A", "D", "Q", "E"}));
    // Pressed in a different order from the panel's, so the list heard below shows that the
    // panel's order decides.
    Input::setKey("S", true);
    Input::setKey("W", true);
    Input::setKey("Space", true);
    std::vector<PressedKeyCode> heard;
    int calls = 0;
    panel->KeyPressed.subscribe([&](const std::vector<PressedKeyCode>& k) {
        heard = k;
        ++calls;
    });
    panelStep();
    EXPECT_EQ(heard, (std::vector<PressedKeyCode>{PressedKeyCode::SpeedUpPressed, PressedKeyCode::ForwardPressed,
                                                  PressedKeyCode::BackPressed}));
    Input::reset();
    // The empty list matters to the helicopter: OnKeyPressed with no key is what lets the stick
    // drift back to the middle.
    panelStep();
    EXPECT_EQ(calls, 2) << "listeners hear every step, also with no key held";
    EXPECT_TRUE(heard.empty());
}

TEST_F(KeyPanelTest, OnlyTheDesktopConnectsThePanel) {
    for (const char* platform : {"Desktop", "Android"}) {
        SCOPED_TRACE(platform);
        // Set before the helicopter is made and has its first frame, since the connection to the
        // panel depends on the platform.
        Host::setPlatform(platform);
        SceneObject o = object(std::string("Heli") + platform);
        auto* h = o.addComponent<HelicopterController>();
        h->ControlPanel = panel;
        h->IsOnGround = false;
        // A frame of zero length runs the first-frame work without letting time pass.
        frames(1, 0.0f);   // first-frame steps
        Input::setKey("Space", true);
        panelStep();
        Input::reset();
        // Only this pass's helicopter is read. The desktop one is still in the world during the
        // Android pass and may hear the same key.
        EXPECT_NEAR(h->EngineForce(), std::string(platform) == "Desktop" ? 0.1f : 0.0f, 1e-6f);
    }
}

TEST_F(KeyPanelTest, StickKeysAndEngineKeys) {
    // One key list with the stick and engine force before and after a single call.
    struct Case {
        const char* what;
        std::vector<PressedKeyCode> held;
        bool onGround;
        Vec2 from, to;
        float forceFrom, forceTo;
    };
    using K = PressedKeyCode;
    const float dt = 0.02f;
    // The stick moves by one 0.02 step per call. Without a key 0.5 becomes 0.48, while 0.01 is
    // closer than one step and stops at 0 without swinging to the other side. The engine limits
    // work alike: 19.95 + 0.1 ends at 20, and 0.05 - 0.12 ends at 0.
    const Case cases[] = {
        {"forward and back together: back wins", {K::ForwardPressed, K::BackPressed}, false, {0, 0}, {0, -dt}, 8, 8},
        {"left and right together: right wins", {K::LeftPressed, K::RightPressed}, false, {0, 0}, {dt, 0}, 8, 8},
        {"no key: back towards the middle", {}, false, {0.5f, -0.5f}, {0.5f - dt, -0.5f + dt}, 8, 8},
        {"no key near the middle: stops there", {}, false, {0.01f, -0.01f}, {0, 0}, 8, 8},
        {"stick keys on the ground: only the drift", {K::ForwardPressed}, true, {0.5f, 0}, {0.5f - dt, 0}, 8, 8},
        {"forward at full stays full", {K::ForwardPressed}, false, {0, 1}, {0, 1}, 8, 8},
        {"speed up", {K::SpeedUpPressed}, true, {0, 0}, {0, 0}, 8, 8.1f},
        {"speed up stops at 20", {K::SpeedUpPressed}, true, {0, 0}, {0, 0}, 19.95f, 20},
        {"speed down by 0.12", {K::SpeedDownPressed}, true, {0, 0}, {0, 0}, 8, 7.88f},
        {"speed down stops at 0", {K::SpeedDownPressed}, true, {0, 0}, {0, 0}, 0.05f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heli->IsOnGround = c.onGround;
        heli->hMove = c.from;
        heli->EngineForce(c.forceFrom);
        // The stick's step is taken from the time difference, so the call has to count as part of
        // a fixed step.
        Time::setInFixedStep(true);
        heli->OnKeyPressed(c.held);
        Time::setInFixedStep(false);
        EXPECT_NEAR(heli->hMove.x, c.to.x, 1e-6f);
        EXPECT_NEAR(heli->hMove.y, c.to.y, 1e-6f);
        EXPECT_NEAR(heli->EngineForce(), c.forceTo, 1e-5f);
    }
}

TEST_F(KeyPanelTest, YawKeysTurnWithoutTheButtonsFactor) {
    heli->IsOnGround = false;
    heli->hMove = Vec2(0.0f, 0.5f);
    clearForces();
    Time::setInFixedStep(true);
    heli->OnKeyPressed({PressedKeyCode::TurnLeftPressed});
    Time::setInFixedStep(false);
    const Vec3 torque = glm::inverse(body->object().rotation()) * body->pendingTorque();
    // The left key turns negatively by 1.3 less the forward stick of 0.5, so -0.8 per unit of
    // mass. The button test has the same term times 10.
    EXPECT_NEAR(torque.y, -(1.3f - 0.5f) * body->mass, 1e-5f);
}

TEST_F(KeyPanelTest, MusicKeyStartsTheMusicOnce) {
    SceneObject m = object("Music");
    auto* music = m.addComponent<AudioSource>();
    music->playOnAwake = false;
    music->clip = "levelMusic";
    // The volume is what the key goes by: below full it starts the music and turns it up, at full
    // it does nothing.
    music->volume = 0.0f;
    panel->MusicSound = music;
    Input::setKey("M", true);
    panelStep();
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
    EXPECT_TRUE(music->isPlaying());
    // Stopped by hand with M still held and the volume still at 1, so the next step must not start
    // it again.
    music->stop();
    panelStep();
    EXPECT_FALSE(music->isPlaying()) << "at full volume the key does nothing more";
}

// --- touching the ground ----------------------------------------------------------------------

TEST_F(HelicopterTest, LeavingOneOfTwoContactsCountsAsAirborne) {
    // The fixture switched gravity off both in the world and on this body, so both are switched on
    // again to let it settle on the pads.
    Physics::setGravity(Vec3(0.0f, -9.81f, 0.0f));
    // The pads' tops lie at height 0, with a gap from x = -0.5 to 0.5 between them. The
    // helicopter's box is 2 wide and so rests on both, its centre at height 1.
    SceneObject a = object("PadA", Vec3(-2.0f, -0.5f, 0.0f));
    addBox(a, Vec3(3.0f, 1.0f, 8.0f));
    SceneObject b = object("PadB", Vec3(2.0f, -0.5f, 0.0f));
    addBox(b, Vec3(3.0f, 1.0f, 8.0f));
    body->useGravity = true;
    body->teleport(Vec3(0.0f, 1.05f, 0.0f));
    steps(50);
    ASSERT_TRUE(heli->IsOnGround);
    heli->IsOnGround = true;
    b.setActive(false);   // one of the two pads goes: its contact ends
    steps(1);
    // The flag does not count contacts: the end of one clears it even though the other pad still
    // carries the helicopter.
    EXPECT_FALSE(heli->IsOnGround) << "any contact that ends clears the flag";
    EXPECT_LT(std::fabs(body->object().position().y - 1.0f), 0.1f) << "it still rests on the other pad";
}

TEST_F(HelicopterTest, FlightHintGoesOnceTheHelicopterHasLeftTheGroundAndStaysAway) {
    SceneObject hint = object("FlightHint");
    heli->flightHint = hint;
    heli->IsOnGround = true;
    step();
    EXPECT_TRUE(hint.activeSelf()) << "on the pad the hint stays";
    heli->IsOnGround = false;
    step();
    EXPECT_FALSE(hint.activeSelf()) << "the first step in the air takes it away";
    // Back on the ground, with the hint's layer shown again (an intro ending): it stays away.
    heli->IsOnGround = true;
    // The helicopter is on the ground again and the hint visible, so hiding it in the next step
    // takes a memory of having flown, not just the ground flag.
    hint.setActive(true);
    step();
    EXPECT_FALSE(hint.activeSelf());
}

} // namespace
} // namespace ll::test
