#include "platform/audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clips.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"

namespace ll {
namespace {

// What the device plays for one AudioSource.
struct Voice {
    ALuint source = 0;
    unsigned serial = 0;   // the source's play serial this voice was started for
    bool failed = false;   // no device voice could be made: the source goes on silently
};

struct State {
    bool hookInstalled = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    bool canDisconnect = false;
    std::vector<AudioSource*> sources;
    std::unordered_map<AudioSource*, Voice> voices;
    std::unordered_map<std::string, ALuint> buffers;
    float listenerGain = -1.0f;
    std::set<std::string> reported;   // OpenAL failures already logged (each once per device)
};

// Never destroyed: sources of objects that live until the world goes at exit still unregister.
State& state() {
    static State* s = new State;
    return *s;
}

const char* alErrorName(ALenum e) {
    switch (e) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
    }
}

// True when the last OpenAL calls went through; a failure is logged once per operation.
bool alOk(const char* operation) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    State& s = state();
    if (s.reported.insert(operation).second)
        Log::error(std::string("Audio: OpenAL failed to ") + operation + " (" + alErrorName(e) + ")");
    return false;
}

void releaseVoice(Voice& v) {
    if (v.source) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
        alOk("delete a source");
        v.source = 0;
    }
}

ALuint bufferFor(const AudioClip& clip) {
    State& s = state();
    auto it = s.buffers.find(clip.name);
    if (it != s.buffers.end()) return it->second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!alOk("create a sound buffer")) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
    if (!alOk("fill a sound buffer")) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return 0;
    }
    s.buffers.emplace(clip.name, buffer);
    return buffer;
}

// Carries one source's state to its device voice. False when the device cannot play it, so the
// caller advances it silently instead.
bool syncVoice(AudioSource* src) {
    State& s = state();
    const bool wanted = src->isPlaying() || src->isPaused();
    auto found = s.voices.find(src);
    if (!wanted) {
        if (found != s.voices.end() && found->second.source) {
            ALint st = AL_STOPPED;
            alGetSourcei(found->second.source, AL_SOURCE_STATE, &st);
            if (st == AL_PLAYING || st == AL_PAUSED) alSourceStop(found->second.source);
            alOk("stop a source");
        }
        return true;
    }
    Voice& v = found != s.voices.end() ? found->second : s.voices[src];
    // A voice that failed is tried again at the next play().
    if (v.failed) {
        if (v.serial == src->playSerial()) return false;
        v.failed = false;
    }
    const AudioClip* clip = Clips::get(src->clip);
    if (!clip) return false;
    if (!v.source) {
        alGenSources(1, &v.source);
        if (!alOk("create a source")) {
            v.source = 0;
            v.failed = true;
            v.serial = src->playSerial();
            return false;
        }
        // Sounds are not placed in the world: every source plays at the listener.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alOk("set up a source");
    }
    alSourcef(v.source, AL_GAIN, src->mute ? 0.0f : src->effectiveVolume());
    alSourcef(v.source, AL_PITCH, src->effectivePitch());
    alSourcei(v.source, AL_LOOPING, src->loop ? AL_TRUE : AL_FALSE);
    alOk("set a source's volume, pitch or looping");

    if (v.serial != src->playSerial()) {
        const ALuint buffer = bufferFor(*clip);
        if (!buffer) {
            v.failed = true;
            v.serial = src->playSerial();
            return false;
        }
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        // A source that was already playing (before the device opened) goes on where it was.
        alSourcef(v.source, AL_SEC_OFFSET, std::min(src->time(), clip->length()));
        alSourcePlay(v.source);
        if (!alOk("start a source")) {
            v.failed = true;
            v.serial = src->playSerial();
            return false;
        }
        v.serial = src->playSerial();
        if (src->isPaused()) alSourcePause(v.source);
        return true;
    }

    ALint st = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &st);
    if (src->isPaused()) {
        if (st == AL_PLAYING) alSourcePause(v.source);
    } else if (st == AL_PAUSED) {
        alSourcePlay(v.source);
    } else if (st == AL_STOPPED || st == AL_INITIAL) {
        src->finished();
        alOk("read a source's state");
        return true;
    }
    ALfloat offset = 0.0f;
    alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
    if (alOk("read a source's position")) src->setTimeFromDevice(offset);
    return true;
}

void closeDevice() {
    State& s = state();
    if (!s.device) return;
    for (auto& [src, v] : s.voices) releaseVoice(v);
    s.voices.clear();
    for (auto& [name, buffer] : s.buffers) alDeleteBuffers(1, &buffer);
    alGetError();
    s.buffers.clear();
    alcMakeContextCurrent(nullptr);
    if (s.context) alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.deviceName.clear();
    s.listenerGain = -1.0f;
    s.reported.clear();
}

} // namespace

void Audio::init(bool headless) {
    State& s = state();
    closeDevice();
    ensureUpdating();
    if (headless) return;

    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::info("Audio: no sound device could be opened; the game plays silently");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        Log::info("Audio: the sound device could not be set up; the game plays silently");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    s.device = device;
    s.context = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    s.deviceName = name ? name : "";
    s.canDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    alGetError();
    alDistanceModel(AL_NONE);
    alOk("set the distance model");
    Log::info("Audio: playing on " + s.deviceName);
    Clips::warmUp();
    // A device still open at exit is closed, so that a wave-file device finishes its file.
    static const bool closedAtExit = [] { return std::atexit([] { closeDevice(); }) == 0; }();
    (void)closedAtExit;
}

void Audio::shutdown() { closeDevice(); }

bool Audio::headless() { return state().device == nullptr; }

std::string Audio::deviceName() { return state().deviceName; }

void Audio::update() {
    State& s = state();
#ifdef ALC_CONNECTED
    // (The web's OpenAL has no disconnect extension: the browser keeps its output.)
    if (s.device && s.canDisconnect) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(s.device, ALC_CONNECTED, 1, &connected);
        if (connected != ALC_TRUE) {
            Log::error("Audio: the sound device " + s.deviceName + " was lost; the game plays silently");
            closeDevice();
        }
    }
#endif
    // The listener first: a sound started in the same frame as the sound switch went off must
    // not reach the mixer at the old volume.
    if (s.device && s.listenerGain != AudioListener::volume()) {
        s.listenerGain = AudioListener::volume();
        alListenerf(AL_GAIN, s.listenerGain);
        alOk("set the listener volume");
    }
    const float dt = Time::unscaledDeltaTime();
    const long long frame = Time::frameCount();
    for (AudioSource* src : s.sources) {
        // Scenes and scenarios may set the fields directly: keep them in range.
        src->volume = src->effectiveVolume();
        src->pitch = src->effectivePitch();
        if (s.device && syncVoice(src)) continue;
        // A source started in this frame starts sounding at its end. (Not "before this frame":
        // the clock starts over with each scenario, and a source outside the scenes lives on.)
        if (src->isPlaying() && src->playFrame() != frame) src->advance(dt);
    }
}

void Audio::add(AudioSource* source) {
    State& s = state();
    if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) s.sources.push_back(source);
}

void Audio::remove(AudioSource* source) {
    State& s = state();
    s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), source), s.sources.end());
    auto it = s.voices.find(source);
    if (it != s.voices.end()) {
        if (s.device) releaseVoice(it->second);
        s.voices.erase(it);
    }
}

void Audio::ensureUpdating() {
    State& s = state();
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    FrameLoop::setAfterFrame("audio", [] { Audio::update(); });
    // A level's music takes tens of milliseconds to synthesise: that belongs to the loading, not
    // to the first frames of play.
    // A clip a step, a tune a bar a step, so that a load sliced across frames holds none for long.
    SceneManager::addScenePreparer("audio", [](int sceneId) {
        std::vector<SceneManager::PrepareStep> steps;
        for (const std::string& name : Audio::sceneClips(sceneId))
            for (auto& step : Clips::buildSteps(name)) steps.push_back(std::move(step));
        return steps;
    });
}

std::vector<std::string> Audio::prepareScene(int sceneId) {
    std::vector<std::string> names = sceneClips(sceneId);
    for (const std::string& name : names) Clips::get(name);
    return names;
}

std::vector<std::string> Audio::sceneClips(int sceneId) {
    World& w = World::instance();
    std::vector<std::string> names;
    w.forEachObjectInScene(sceneId, [&](SceneObject o) {
        const ObjectData* d = w.data(o);
        if (!d) return;
        for (Component* c : d->components) {
            const auto* src = dynamic_cast<const AudioSource*>(c);
            if (!src || c->isDestroyed() || !Clips::has(src->clip)) continue;
            if (std::find(names.begin(), names.end(), src->clip) == names.end()) names.push_back(src->clip);
        }
    });
    return names;
}

} // namespace ll
