#pragma once
// Game time: the global time scale, scaled and unscaled frame time, and the fixed physics step.
#include <cstdint>

namespace ll {

class Time {
public:
    static constexpr float kFixedStep = 0.02f;
    // A slow frame counts as at most this long, so it never piles up catch-up physics steps.
    static constexpr float kMaxFrameTime = 0.05f;

    static float timeScale() { return timeScale_; }
    static void setTimeScale(float scale);

    // Scaled duration of the current frame (the fixed step inside fixed steps).
    static float deltaTime() { return inFixedStep_ ? kFixedStep * (timeScale_ > 0 ? 1.0f : 0.0f) : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return kFixedStep; }
    // Scaled and real seconds since the process's game clock started.
    static double time() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    static int64_t frameCount() { return frameCount_; }
    static bool inFixedStep() { return inFixedStep_; }

    // Frame loop only.
    static void beginFrame(float unscaledDelta);
    static void setInFixedStep(bool v) { inFixedStep_ = v; }
    static void reset();

private:
    static float timeScale_;
    static float deltaTime_;
    static float unscaledDeltaTime_;
    static double time_;
    static double unscaledTime_;
    static int64_t frameCount_;
    static bool inFixedStep_;
};

} // namespace ll
