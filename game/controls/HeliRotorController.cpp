/*
 * Accumulates a spin angle each frame from the clamped speed and writes it over one Euler
 * component of the pose that start captured. HelicopterController passes in a new speed whenever
 * its engine force is set.
 */
#include "game/controls/HeliRotorController.h"

#include <algorithm>
#include <cmath>

#include "platform/time/time.h"

namespace ll {

void HeliRotorController::reflect(TypeBuilder<HeliRotorController>& t) {
    t.field("RotateAxis", &HeliRotorController::RotateAxis)
        .state("rotateDegree", &HeliRotorController::rotateDegree)
        .state("OriginalRotate", &HeliRotorController::OriginalRotate)
        .property<float>("RotarSpeed", [](const HeliRotorController& r) { return r.RotarSpeed(); },
                         [](HeliRotorController& r, float v) { r.RotarSpeed(v); });
}

void HeliRotorController::RotarSpeed(float v) {
    // std::clamp lets NaN through, and a NaN speed would stay in rotateDegree for good, so it
    // becomes 0 first.
    if (std::isnan(v)) v = 0.0f;
    _rotarSpeed = std::clamp(v, 0.0f, kMaxRotarSpeed);
}

void HeliRotorController::start() { OriginalRotate = eulerDegreesFromQuat(object().localRotation()); }

void HeliRotorController::update() { spin(Time::deltaTime()); }

void HeliRotorController::spin(float seconds) {
    // At 1600 degrees per second and 0.25 s, an angle of 350 grows to 750 and wraps to 30.
    rotateDegree = std::fmod(rotateDegree + _rotarSpeed * seconds, 360.0f);
    if (rotateDegree < 0.0f) rotateDegree += 360.0f;
    Vec3 e = OriginalRotate;
    switch (RotateAxis) {
        case Axis::Y: e.y = rotateDegree; break;
        case Axis::Z: e.z = rotateDegree; break;
        default: e.x = rotateDegree; break;
    }
    object().setLocalRotation(quatFromEulerDegrees(e));
}

} // namespace ll
