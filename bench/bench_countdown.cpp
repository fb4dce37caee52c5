// Cost of one frame of the level countdown, and proof that it allocates nothing.
//
// Every heap allocation of the process is counted (global operator new is replaced here); each
// benchmark reports the allocations its measured loop made per iteration, which must be 0.
//   CountdownStep       the timer's frame step alone: subtract, format, write the display
//   CountdownFrame      a whole engine frame with the timer as the only component
//   TimeFormater        the display text into a buffer
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "game/level/PellionStudio.h"
#include "game/level/TimeManager.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"
#include "platform/ui/text_label.h"

namespace {
std::atomic<size_t> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace ll;

// One object with a display and a running countdown of a day, so time's up never comes.
struct Countdown {
    TimeManager* timer = nullptr;
    TextLabel* label = nullptr;
    Countdown() {
        Log::setEcho(false);
        World::instance().reset();
        TypeRegistry::instance().add<TimeManager>();
        TypeRegistry::instance().add<TextLabel>();
        SceneObject o = World::instance().createObject("Timer");
        label = o.addComponent<TextLabel>();
        auto cat = std::make_shared<PellionStudio>();
        cat->levelTimes.assign(10, 86400);
        cat->levelObjectives.assign(10, "Reach the hospital.");
        auto* t = new TimeManager();
        t->mPellion = cat;
        t->timeText = label;
        timer = static_cast<TimeManager*>(
            World::instance().addComponent(o, std::unique_ptr<Component>(t), TypeRegistry::instance().get<TimeManager>()));
        TimeManager::isTimerPaused = false;
        FrameLoop::frame(1.0f / 60.0f);   // first-frame steps, and a frame time for the step
    }
    ~Countdown() { World::instance().reset(); }
};

void report(benchmark::State& state, size_t before) {
    const size_t made = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

void CountdownStep(benchmark::State& state) {
    Countdown c;
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        if (TimeManager::maxTime < 10.0f) TimeManager::maxTime = 86400.0f;
        c.timer->update();
        benchmark::DoNotOptimize(c.label->text().data());
    }
    report(state, before);
}
BENCHMARK(CountdownStep);

void CountdownFrame(benchmark::State& state) {
    Countdown c;
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        if (TimeManager::maxTime < 10.0f) TimeManager::maxTime = 86400.0f;
        FrameLoop::frame(1.0f / 60.0f);
    }
    report(state, before);
}
BENCHMARK(CountdownFrame);

void TimeFormater(benchmark::State& state) {
    char buffer[TimeManager::kFormatBuffer];
    float t = 5432.1f;
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeManager::formatTime(t, buffer));
        t = t > 1.0f ? t - 0.0167f : 5432.1f;
    }
    report(state, before);
}
BENCHMARK(TimeFormater);

} // namespace

BENCHMARK_MAIN();
