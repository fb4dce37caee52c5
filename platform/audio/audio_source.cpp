/*
 * Keeps one source's playback state as flags, a position and a play serial, and makes no device
 * calls itself. A successful play() bumps the serial; Audio::update then either syncs a device
 * voice and writes the position back, or calls advance() to move it by real time. Both routes end
 * a clip that has run out through finished(). Registration with Audio lasts until the destructor.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/clips.h"
#include "platform/host/log.h"
#include "platform/time/time.h"

namespace ll {

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .property<bool>("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
        .property<bool>("isPaused", [](const AudioSource& s) { return s.isPaused(); })
        .property<float>("time", [](const AudioSource& s) { return s.time(); })
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause)
        .method("setClip", &AudioSource::setClip)
        .method("setPitch", &AudioSource::setPitch)
        .method("setVolume", &AudioSource::setVolume);
}

bool AudioSource::clipUsable() {
    if (!clip.empty() && Clips::has(clip)) {
        reportedClip_.clear();
        return true;
    }
    // The marker stands for a missing name: reportedClip_ is empty while nothing is reported, so
    // an empty key would match it and never be logged.
    const std::string key = clip.empty() ? std::string("\x01none") : clip;
    if (reportedClip_ != key) {
        reportedClip_ = key;
        if (clip.empty())
            Log::error("AudioSource on " + object().path() + ": play without a clip");
        else
            Log::error("AudioSource on " + object().path() + ": unknown audio clip \"" + clip + "\"");
    }
    return false;
}

void AudioSource::play() {
    if (!clipUsable()) {
        playing_ = paused_ = false;
        time_ = 0.0f;
        return;
    }
    // A component added by code may be played before it was ever created by the world.
    if (!registered_) {
        Audio::add(this);
        Audio::ensureUpdating();
        registered_ = true;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0.0f;
    // The device voice remembers the serial it was started for, so replaying a clip that is still
    // playing restarts it although playing_ does not change.
    ++playSerial_;
    playFrame_ = Time::frameCount();
}

void AudioSource::stop() {
    playing_ = paused_ = false;
    time_ = 0.0f;
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
    // The serial stays unchanged, so the device voice resumes instead of restarting; the new frame
    // number keeps advance() from counting the current frame.
    playFrame_ = Time::frameCount();
}

void AudioSource::setClip(const std::string& name) {
    if (name == clip) return;
    stop();
    clip = name;
}

void AudioSource::setPitch(float value) {
    if (!std::isfinite(value)) {
        Log::error("AudioSource on " + object().path() + ": pitch must be a number; kept " + std::to_string(pitch));
        return;
    }
    pitch = std::clamp(value, kMinPitch, kMaxPitch);
}

void AudioSource::setVolume(float value) {
    if (!std::isfinite(value)) {
        Log::error("AudioSource on " + object().path() + ": volume must be a number from 0 to 1; kept " + std::to_string(volume));
        return;
    }
    volume = std::clamp(value, 0.0f, 1.0f);
}

float AudioSource::effectiveVolume() const {
    // std::clamp would pass NaN through, so a non-finite volume becomes silence here.
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSource::effectivePitch() const {
    return std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
}

void AudioSource::finished() {
    playing_ = paused_ = false;
    time_ = 0.0f;
}

void AudioSource::advance(float seconds) {
    if (!playing_ || seconds <= 0.0f) return;
    const AudioClip* c = Clips::get(clip);
    const float length = c ? c->length() : 0.0f;
    // Covers an unknown clip as well as an empty one, and keeps a zero length out of fmod.
    if (length <= 0.0f) {
        finished();
        return;
    }
    time_ += seconds * effectivePitch();
    if (time_ < length) return;
    if (loop)
        time_ = std::fmod(time_, length);
    else
        finished();
}

void AudioSource::awake() {
    if (!registered_) {
        Audio::add(this);
        registered_ = true;
    }
    Audio::ensureUpdating();
}

// A source the designer left without a clip waits for the code to give it one.
void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}

// A source that is switched off (its object deactivated) falls silent and starts over next time.
void AudioSource::onDisable() { stop(); }

AudioSource::~AudioSource() {
    // Audio holds plain pointers to its sources, so this one must leave the list before its memory
    // goes.
    if (registered_) Audio::remove(this);
}

} // namespace ll
