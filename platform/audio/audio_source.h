#pragma once
// AudioSource: plays one named clip of the game's sound library (see clips.h).
//
// The component holds the whole playback state (playing, paused, position, volume, pitch), so a
// run without a sound device behaves exactly like one with it, only silently. Audio::update()
// (once per frame, after the frame) carries that state to the device and advances or reads the
// play position. Sound runs on real time: the TimeScale does not slow or pause it.
#include <string>

#include "platform/core/reflection.h"

namespace ll {

class AudioSource : public Component {
    LL_COMPONENT(AudioSource)
public:
    static constexpr float kMinPitch = 0.0f;
    static constexpr float kMaxPitch = 3.0f;

    // Designer fields.
    std::string clip;          // name of a clip of the sound library; empty: none
    float volume = 1.0f;       // 0..1
    float pitch = 1.0f;        // playback speed, kMinPitch..kMaxPitch (0 holds the sound still)
    bool loop = false;
    bool playOnAwake = true;   // starts its clip (if it has one) whenever the component becomes active
    bool mute = false;         // silent, but keeps playing and advancing

    static void reflect(TypeBuilder<AudioSource>& t);

    // Starts the clip from its beginning (also when it is already playing or paused). An unknown
    // or missing clip is logged as an error naming the clip and this object; nothing plays.
    void play();
    // Stops and rewinds.
    void stop();
    // Holds the play position; play() starts over, unPause() goes on.
    void pause();
    void unPause();
    // True while the clip plays (not while paused, not after a non-looping clip has ended).
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    // Replaces the clip; a different clip stops what was playing.
    void setClip(const std::string& name);
    // Clamped to kMinPitch..kMaxPitch; a value that is not a number is logged and ignored.
    void setPitch(float value);
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setVolume(float value);
    void setLoop(bool value) { loop = value; }
    void setMute(bool value) { mute = value; }

    // The fields with out-of-range values brought back into range (a scene or scenario may set
    // them directly).
    float effectiveVolume() const;
    float effectivePitch() const;
    // Seconds into the clip.
    float time() const { return time_; }

    // --- for Audio::update only -----------------------------------------------------------
    // Bumped by every play(): the device restarts its voice when it sees a new number.
    unsigned playSerial() const { return playSerial_; }
    // Frame in which play() or unPause() ran; the position starts advancing the frame after.
    long long playFrame() const { return playFrame_; }
    void setTimeFromDevice(float seconds) { time_ = seconds; }
    // The clip has run out (non-looping): playing stops and the position rewinds.
    void finished();
    // Headless progress: advances the position by `seconds` of real time times the pitch.
    void advance(float seconds);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    ~AudioSource() override;

private:
    // Whether `clip` names a clip of the library; reports a bad one once per name.
    bool clipUsable();

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    unsigned playSerial_ = 0;
    long long playFrame_ = -1;
    std::string reportedClip_;   // the last bad clip name logged, so a retry does not flood the log
    bool registered_ = false;
};

} // namespace ll
