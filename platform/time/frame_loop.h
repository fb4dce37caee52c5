#pragma once
// One frame of the game, in the order written down in core/component.h.
#include <functional>
#include <string>

namespace ll {

class FrameLoop {
public:
    using Hook = std::function<void()>;
    // The physics step, run after the fixed updates of each fixed step (with its contacts).
    static void setPhysicsStep(Hook hook);
    // Input and pointer dispatch, run before the frame steps.
    static void setInputStep(Hook hook);
    // Work after the end of the frame (sound, drawing), in the order added; keyed so that adding
    // the same key again replaces it.
    static void setAfterFrame(const std::string& key, Hook hook);

    // Runs one frame of `unscaledSeconds` of real time.
    static void frame(float unscaledSeconds);
    // Fixed steps run in the last frame (for tests and the scenario runner).
    static int lastFixedSteps();
    // Forgets leftover scaled time (new scenario, new process state).
    static void reset();
};

} // namespace ll
