#pragma once
// CameraShake: a jolt of the main view when something hits hard. A kick of strength 0..1 shakes
// the view at once and dies away within about half a second of real time (a slowed or paused
// world still sees it settle); a stronger kick during a shake takes over. The renderer applies it
// to full-screen perspective views only, never to the minimap.
#include "platform/core/math.h"

namespace ll {

class CameraShake {
public:
    static constexpr float kMaxAngle = 2.5f;      // degrees of turn at full strength
    static constexpr float kMaxOffset = 0.18f;    // metres of jolt at full strength
    static constexpr float kDecayPerSecond = 6.0f;

    static void kick(float strength);
    // The strength left now, 0..1.
    static float amount();
    // `view` turned and moved by the shake now (unchanged when there is none).
    static glm::mat4 apply(const glm::mat4& view);
    static void reset();

private:
    static float strength_;
    static double start_;
};

} // namespace ll
