#pragma once
// The render quality level: the engine's numbered presets, 0 low, 1 medium, 2 high. It is
// process-wide (it outlives every scene) and starts at high; the renderer reads it every frame.
namespace ll {

class Quality {
public:
    static constexpr int kLow = 0;
    static constexpr int kMedium = 1;
    static constexpr int kHigh = 2;
    static constexpr int kInitial = kHigh;

    static int level() { return level_; }
    // A level outside 0..2 is logged and ignored.
    static void setLevel(int level);
    // Back to the initial level (a new scenario).
    static void reset() { level_ = kInitial; }
    static const char* name(int level);

private:
    static int level_;
};

} // namespace ll
