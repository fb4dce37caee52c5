// Child process for the sound output tests: plays one clip on the real sound device for a while
// of real time, running frames as the game does, then closes the device.
//
//   audio_wave_render CLIP SECONDS LISTENER_VOLUME
//
// The parent chooses the device through the environment (ALSOFT_CONF pointing at a wave-file
// writer). Exit status 0 when the clip played on a device, 3 when no device opened, 2 on bad
// arguments, 1 when the clip did not play.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/time/frame_loop.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: audio_wave_render CLIP SECONDS LISTENER_VOLUME\n");
        return 2;
    }
    const std::string clip = argv[1];
    const double seconds = std::strtod(argv[2], nullptr);
    const float volume = std::strtof(argv[3], nullptr);

    ll::Audio::init(false);
    if (ll::Audio::headless()) {
        std::fprintf(stderr, "audio_wave_render: no sound device opened\n");
        return 3;
    }
    std::printf("device %s\n", ll::Audio::deviceName().c_str());
    ll::AudioListener::setVolume(volume);

    ll::SceneObject obj = ll::World::instance().createObject("Sound");
    auto* source = obj.addComponent<ll::AudioSource>();
    source->loop = true;
    source->setClip(clip);
    source->play();

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    auto last = begin;
    bool played = false;
    while (std::chrono::duration<double>(Clock::now() - begin).count() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        ll::FrameLoop::frame(std::chrono::duration<float>(now - last).count());
        last = now;
        played = played || (source->isPlaying() && source->time() > 0.0f);
    }
    ll::Audio::shutdown();
    std::printf("played %s\n", played ? "yes" : "no");
    return played ? 0 : 1;
}
