#pragma once
// DrivingControls: the driving package's controls for the road vehicles, on the driving canvas.
//
// Every frame they read the two scheme flags of VehicleSettings and show the matching group:
// the left and right buttons (neither flag), the on-screen steering wheel (useSteeringWheel) or
// the tilt hint (useTilt); gas, brake and handbrake are always there. Then they gather what the
// driver asks for, which the player's VehicleController reads every physics step:
//  - on screen: gas, brake and handbrake buttons held; steering by the buttons, by the wheel
//    (a finger that goes down on the wheel turns it round its centre, up to `wheelMaxAngle`
//    either way; the value has a dead zone of `wheelDeadZone` and bends by `wheelCurve`; let go,
//    the wheel turns back at `wheelReturnSpeed`), or by the roll of the device (full lock at
//    `tiltMaxAngle` degrees);
//  - the keyboard and a gamepad, whatever the scheme: W or Up gas, S or Down brake (and reverse
//    once stopped), A/D or Left/Right steer, Space handbrake; right and left triggers, left stick,
//    A button.
// Switched off (a cutscene hides the canvas), they ask for nothing and the vehicle coasts.
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

struct DrivingInput {
    float throttle = 0.0f;   // 0..1
    float brake = 0.0f;      // 0..1 (reverses once the vehicle stands)
    float steer = 0.0f;      // -1 full left .. 1 full right
    bool handbrake = false;
};

class DrivingControls : public Component {
    LL_COMPONENT(DrivingControls)
public:
    SceneObject gasButton;
    SceneObject brakeButton;
    SceneObject leftButton;
    SceneObject rightButton;
    SceneObject handbrakeButton;
    // Shown for the buttons scheme, the steering wheel scheme and the tilt scheme.
    SceneObject buttonsGroup;
    SceneObject wheelGroup;
    SceneObject tiltGroup;
    // The wheel the finger turns (its rectangle's circle), and a mark on its rim that shows the turn.
    SceneObject steeringWheel;
    SceneObject wheelMarker;

    float wheelMaxAngle = 180.0f;     // degrees of wheel turn for full lock
    float wheelDeadZone = 0.1f;       // fraction of full lock that still reads 0
    float wheelCurve = 1.5f;          // the value past the dead zone is raised to this power
    float wheelReturnSpeed = 400.0f;  // degrees per second back to the middle once let go
    float tiltMaxAngle = 30.0f;       // degrees of roll for full lock
    float tiltDeadZone = 0.05f;       // fraction of full lock that still reads 0
    // Whether the keyboard and gamepad drive too.
    bool keyboard = true;

    // What the controls ask for now.
    float steer = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    bool handbrake = false;
    float wheelAngle = 0.0f;      // degrees, positive turned right
    std::string scheme = "buttons";

    static void reflect(TypeBuilder<DrivingControls>& t);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    DrivingInput input() const { return {throttle, brake, steer, handbrake}; }
    // The newest controls switched on, or null.
    static DrivingControls* current();
    // What the current controls ask for; nothing when none is on.
    static DrivingInput read();

    // The wheel's value for a turn of `degrees` with these settings (dead zone and curve).
    float wheelValue(float degrees) const;
    // The tilt scheme's value for a device roll of `degrees`.
    float tiltValue(float degrees) const;

private:
    void showScheme();
    void turnWheel(float seconds);
    static bool held(SceneObject button);
    int wheelFinger_ = -1;
    float lastFingerAngle_ = 0.0f;
    static std::vector<DrivingControls*> active_;
};

} // namespace ll
