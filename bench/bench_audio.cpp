// Sound costs: synthesising each clip of the library (paid once per process, on the warm-up
// thread when a device is open) and the per-frame sync of many playing sources.
#include <benchmark/benchmark.h>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clips.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/time.h"

namespace {

void BM_BuildClip(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        ll::AudioClip clip = ll::Clips::build(name);
        benchmark::DoNotOptimize(clip.samples.data());
    }
    state.counters["seconds_of_sound"] = ll::Clips::get(name)->length();
}
BENCHMARK_CAPTURE(BM_BuildClip, menuMusic, "menuMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, levelMusic, "levelMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, engine, "engine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, helicopter, "helicopter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, siren, "siren")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, complete, "complete")->Unit(benchmark::kMillisecond);

// One frame's Audio::update with N playing sources, no device.
void BM_UpdateHeadless(benchmark::State& state) {
    ll::Log::setEcho(false);
    ll::World::instance().reset();
    ll::Audio::shutdown();
    const char* clips[] = {"engine", "siren", "helicopter", "levelMusic"};
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = ll::World::instance().createObject("Source").addComponent<ll::AudioSource>();
        s->loop = true;
        s->setClip(clips[i % 4]);
        s->play();
    }
    ll::Time::beginFrame(1.0f / 60.0f);
    for (auto _ : state) ll::Audio::update();
    ll::World::instance().reset();
}
BENCHMARK(BM_UpdateHeadless)->Arg(8)->Arg(64);

} // namespace

BENCHMARK_MAIN();
