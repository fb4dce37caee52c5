#pragma once
// VehicleWheel: one wheel of a road vehicle, on the object that shows it (a child of the
// vehicle's chassis). Where the designer puts the object is where the wheel sits with its spring
// at rest; the VehicleController then moves it up and down with the spring, turns it with the
// steering and spins it as it rolls.
#include "platform/core/reflection.h"

namespace ll {

class VehicleWheel : public Component {
    LL_COMPONENT(VehicleWheel)
public:
    float radius = 0.5f;
    bool steer = false;       // turns with the steering
    bool drive = false;       // the engine drives it
    bool handbrake = false;   // the handbrake holds it

    // What the wheel did in the last physics step.
    bool grounded = false;
    float compression = 0.0f;   // metres the spring is pressed in from rest
    float spin = 0.0f;          // radians per second, positive rolling forward
    float slip = 0.0f;          // 0 gripping .. 1 sliding

    static void reflect(TypeBuilder<VehicleWheel>& t);

    // The rest pose in the chassis's frame, taken once when the vehicle is first built.
    bool hasRestPose() const { return restTaken_; }
    Vec3 restCenter() const { return restCenter_; }
    Quat restRotation() const { return restRotation_; }
    void takeRestPose(const Vec3& center, const Quat& rotation);

private:
    bool restTaken_ = false;
    Vec3 restCenter_{0.0f};
    Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ll
