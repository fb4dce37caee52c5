#pragma once
// The game's sound library. Every clip is synthesised by the game itself from oscillators,
// noise and envelopes, the first time it is asked for, and kept for the rest of the process.
// Scene loads build the clips of their sound sources beforehand (see Audio), so a level's first
// frames do not stop to synthesise its music.
//
// Clips: "menuMusic", "levelMusic" (looping tunes), "engine" (looping engine rumble; the game
// changes its pitch), "helicopter" (looping rotor chop), "siren" (looping two-tone),
// "click" (button), "cash" (reward jingle), "fail", "complete", "impact" (a crash).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

struct AudioClip {
    std::string name;
    int sampleRate = 0;
    std::vector<int16_t> samples;   // mono
    bool seamless = false;          // its end joins its beginning without a click (made to loop)

    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

class Clips {
public:
    static constexpr int kSampleRate = 22050;

    // The clip of that name, built on first use; nullptr for a name the library does not have.
    // Safe from any thread: a clip being built on another thread is waited for, other clips are
    // not held up by it.
    static const AudioClip* get(std::string_view name);
    static bool has(std::string_view name);
    // Whether the clip is built already (get() returns it at once).
    static bool isBuilt(std::string_view name);
    // The clip built a part at a time, for a load with no thread to spare: run the steps in order,
    // one or a few a frame; after the last, get() returns the clip at once. A tune is mixed a bar
    // at a time, any other clip in one step; none for a clip already built or an unknown name.
    static std::vector<std::function<void()>> buildSteps(std::string_view name);
    // Synthesises the clip afresh, bypassing the cache (an empty clip for an unknown name).
    static AudioClip build(std::string_view name);
    static std::vector<std::string> names();
    // Builds every clip on a background thread, so that the first play of a tune does not wait
    // for it (main thread; once per process).
    static void warmUp();
};

} // namespace ll
