/*
 * Drives one frame: advances time, runs pending starts, spends scaled time in fixed steps, then
 * runs input, updates, delayed calls, routines and late updates, and finally the end-of-frame
 * scene work and after-frame hooks. Hooks, leftover time and the last step count share one static
 * state; reset() clears the latter two but keeps the hooks.
 */
#include "platform/time/frame_loop.h"

#include <utility>
#include <vector>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace ll {
namespace {

struct State {
    FrameLoop::Hook physics;
    FrameLoop::Hook input;
    std::vector<std::pair<std::string, FrameLoop::Hook>> after;
    double accumulator = 0.0;
    int lastSteps = 0;
};

State& state() {
    static State s;
    return s;
}

// No more than this many catch-up steps in one frame, whatever the time scale.
constexpr int kMaxStepsPerFrame = 10;

} // namespace

void FrameLoop::setPhysicsStep(Hook hook) { state().physics = std::move(hook); }
void FrameLoop::setInputStep(Hook hook) { state().input = std::move(hook); }

void FrameLoop::setAfterFrame(const std::string& key, Hook hook) {
    // A replaced hook keeps its place in the order; only a new key goes to the end.
    for (auto& [k, h] : state().after)
        if (k == key) {
            h = std::move(hook);
            return;
        }
    state().after.emplace_back(key, std::move(hook));
}

void FrameLoop::frame(float unscaledSeconds) {
    State& s = state();
    World& w = World::instance();
    Time::beginFrame(unscaledSeconds);

    w.runStarts();

    s.accumulator += Time::deltaTime();
    int steps = 0;
    // The tolerance accepts a sum that rounding left just short of a step; the accumulator may
    // then dip slightly below zero.
    while (s.accumulator >= Time::kFixedStep - 1e-7 && steps < kMaxStepsPerFrame) {
        s.accumulator -= Time::kFixedStep;
        ++steps;
        Time::setInFixedStep(true);
        w.runFixedUpdates();
        if (s.physics) s.physics();
        Time::setInFixedStep(false);
    }
    // With 12.5 steps saved up, ten run and the other 2.5 are dropped; with 10.5, the half step
    // carries over.
    if (steps == kMaxStepsPerFrame && s.accumulator > Time::kFixedStep) s.accumulator = 0.0;
    s.lastSteps = steps;

    if (s.input) s.input();
    w.runUpdates();
    Scheduler::runDue();
    Routines::resumeDue();
    w.runLateUpdates();

    SceneManager::processEndOfFrame();
    for (auto& [key, hook] : s.after)
        if (hook) hook();
}

int FrameLoop::lastFixedSteps() { return state().lastSteps; }

void FrameLoop::reset() {
    state().accumulator = 0.0;
    state().lastSteps = 0;
}

} // namespace ll
