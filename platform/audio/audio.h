#pragma once
// The sound device: OpenAL Soft when there is one, otherwise (or in headless runs) a silent
// stand-in that keeps the same playback state. Until init() runs, sound is headless.
//
// Rendering to a wave file for tests: point ALSOFT_CONF at a file with
//   [general]
//   drivers=wave
//   [wave]
//   file=/path/out.wav
// before the first init(false) of the process.
#include <string>
#include <vector>

namespace ll {

class AudioSource;

class Audio {
public:
    // Opens the default device unless `headless` (or when no device opens: then headless with a
    // log line), and installs update() after every frame. Calling it again re-initialises.
    static void init(bool headless);
    // Closes the device; sources keep their state and go on headless.
    static void shutdown();
    // True while no device is open.
    static bool headless();
    // The name of the open device ("" when headless).
    static std::string deviceName();

    // Once per frame: carries every source's state to the device, advances headless positions by
    // the real frame time and stops clips that have run out.
    static void update();

    // Sources register themselves while they exist (main thread).
    static void add(AudioSource* source);
    static void remove(AudioSource* source);
    // Makes sure update() runs after every frame even when init() was never called, and that
    // every scene load builds the clips of the scene's sound sources (prepareScene) before the
    // scene is swapped in.
    static void ensureUpdating();
    // Builds the clips named by the sound sources of scene record `sceneId` (every object,
    // inactive ones too), so that neither their first play nor the device waits for synthesis.
    // Returns the names of those clips, each once, in the order met. Any thread; the scene must
    // not be changing meanwhile (loads call it before the swap).
    static std::vector<std::string> prepareScene(int sceneId);
    // The names prepareScene builds, without building them.
    static std::vector<std::string> sceneClips(int sceneId);
};

} // namespace ll
