#pragma once
// The global listener volume: every sound of the game is scaled by it, music included. It is
// process-wide (it outlives every scene) and starts at 1.
namespace ll {

class AudioListener {
public:
    static float volume() { return volume_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    static void setVolume(float value);

private:
    static float volume_;
};

} // namespace ll
