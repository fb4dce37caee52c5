#pragma once
// HelicopterController: the arcade flight model of the helicopter levels. Every physics step it
// lifts, moves and tilts the helicopter's body from the engine force and the stick, keeps a
// minimum engine force while airborne, and then reads the controls (the virtual axes, the
// on-screen buttons, and on desktop the key panel). The rotors and the engine sound follow the
// engine force.
#include <vector>

#include "game/controls/ControlPanel.h"
#include "platform/core/reflection.h"

namespace ll {

class AudioSource;
class HeliRotorController;
class RigidBody;

class HelicopterController : public Component {
    LL_COMPONENT(HelicopterController)
public:
    static constexpr float kMaxEngineForce = 20.0f;
    static constexpr float kAirborneEngineForce = 5.0f;
    static constexpr float kStickEngineForce = 6.0f;

    Ref<AudioSource> HelicopterSound;
    Ref<ll::ControlPanel> ControlPanel;
    Ref<RigidBody> HelicopterModel;
    Ref<HeliRotorController> MainRotorController;
    Ref<HeliRotorController> SubRotorController;
    float TurnForce = 3.0f;
    float ForwardForce = 10.0f;
    float ForwardTiltForce = 20.0f;
    float TurnTiltForce = 30.0f;
    float EffectiveHeight = 100.0f;
    float turnTiltForcePercent = 1.5f;
    float turnForcePercent = 1.3f;
    // How the air holds the helicopter (the scene's tuning; 0 leaves each to the world): the pull
    // down in m/s² (the engine force that hovers), the damping of its climb and fall per second, and
    // the thin air that caps how high it goes: from thinAirHeight the pull grows, reaching the full
    // engine force at ceilingHeight, where the helicopter can climb no higher.
    float gravity = 0.0f;
    float verticalDrag = 0.0f;
    float thinAirHeight = 0.0f;
    float ceilingHeight = 0.0f;
    // The line of advice on lifting off; it goes once the helicopter has left the ground.
    SceneObject flightHint;

    Vec2 hMove{0.0f};   // stick: x lateral, y forward
    Vec2 hTilt{0.0f};   // smoothed bank (x) and pitch (y), degrees
    float hTurn = 0.0f;
    bool IsOnGround = true;

    static void reflect(TypeBuilder<HelicopterController>& t);

    float EngineForce() const { return _engineForce; }
    // Every change of the engine force comes here: the rotors and the sound follow it at once.
    void EngineForce(float v);

    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;
    void onCollisionEnter(const Contact& other) override;
    void onCollisionExit(const Contact& other) override;

    // The pull down at a height, in m/s²: what an engine force must match to hover there.
    float gravityAt(float height) const;
    void WeightProcess();
    void LiftProcess();
    void MoveProcess();
    void TiltProcess();
    void UpdateControls();
    void Lift();
    void Down();
    void TurnLeft();
    void TurnRight();
    void OnKeyPressed(const std::vector<PressedKeyCode>& keys);

    // Whether the key panel is connected here (the designers' desktop test environment).
    static bool isDesktopTestEnvironment();

private:
    float mass() const;
    void addLocalForce(const Vec3& f);
    void addLocalTorque(const Vec3& t);
    float _engineForce = 0.0f;
    bool hasFlown_ = false;
    int keySubscription_ = 0;
    Ref<ll::ControlPanel> subscribedPanel_;
};

} // namespace ll
