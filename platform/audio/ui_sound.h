#pragma once
// The user interface's own sound: one source that belongs to no scene and plays the "click" clip
// whenever a button is pressed. It sounds through the listener like every other source, so the
// listener volume (the game's sound switch) silences it too; without a device it keeps its
// playback state silently, like any source.
#include "platform/audio/audio_source.h"

namespace ll {

class UiSound {
public:
    static constexpr const char* kClickClip = "click";
    static constexpr float kClickVolume = 0.8f;

    // Plays the click from its beginning (a quick second press starts it over).
    static void click();
    // The shared source, to look at (made on first use, alive for the whole process).
    static const AudioSource& source();
    // Clicks played since the process started.
    static long long clicks() { return clicks_; }

private:
    static long long clicks_;
};

} // namespace ll
