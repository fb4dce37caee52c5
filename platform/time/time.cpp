/*
 * Keeps one process-wide game clock: beginFrame turns a raw frame duration into a capped unscaled
 * step and a scaled one, then adds each to its running total.
 */
#include "platform/time/time.h"

#include <algorithm>
#include <cmath>

#include "platform/host/log.h"

namespace ll {

float Time::timeScale_ = 1.0f;
float Time::deltaTime_ = 0.0f;
float Time::unscaledDeltaTime_ = 0.0f;
double Time::time_ = 0.0;
double Time::unscaledTime_ = 0.0;
int64_t Time::frameCount_ = 0;
bool Time::inFixedStep_ = false;

void Time::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::error("TimeScale must be a finite number of at least 0; kept " + std::to_string(timeScale_));
        return;
    }
    timeScale_ = std::min(scale, 100.0f);
}

void Time::beginFrame(float unscaledDelta) {
    // NaN, infinite or negative input counts as a frame of zero length that still raises
    // frameCount_.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    unscaledDeltaTime_ = std::min(unscaledDelta, kMaxFrameTime);
    // Uses the capped value: a 0.2 s hitch at scale 2 adds 0.05 * 2 = 0.1 s.
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

void Time::reset() {
    timeScale_ = 1.0f;
    deltaTime_ = unscaledDeltaTime_ = 0.0f;
    time_ = unscaledTime_ = 0.0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

} // namespace ll
