// DelayedCall: scheduling by method name and delivery at the due frame, per call.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/time/frame_loop.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace {

using namespace ll;

// Target component for the scheduled calls. The scheduler finds its methods by the names given in
// reflect, so those strings must match the ones passed to invoke and cancelInvoke.
class Callee : public Component {
    LL_COMPONENT(Callee)
public:
    // Net count of delivered calls: hit adds one and miss takes one away, so a total over
    // components equals the number of deliveries when just hit was scheduled.
    int calls = 0;
    static void reflect(TypeBuilder<Callee>& t) {
        t.method("hit", &Callee::hit).method("miss", &Callee::miss).method("spawn", &Callee::spawn);
    }
    void hit() { ++calls; }
    void miss() { --calls; }
    void spawn() { ++calls; }
};

void freshWorld() { Engine::resetForRun(); }

// Registers the type, then creates n objects with one component each. The returned pointers are
// borrowed from the world, so they must not be used after freshWorld.
std::vector<Callee*> callees(int n) {
    TypeRegistry::instance().add<Callee>();
    std::vector<Callee*> out;
    for (int i = 0; i < n; ++i) out.push_back(World::instance().createObject("C" + std::to_string(i)).addComponent<Callee>());
    return out;
}

// 10,000 calls on 1,000 components, due over one second of 60 frames: scheduled, then delivered.
void BM_ScheduleAndDeliver(benchmark::State& state) {
    freshWorld();
    const int calls = static_cast<int>(state.range(0));
    auto cs = callees(1000);
    for (auto _ : state) {
        // Spreads calls over components and delays: i = 61 goes to component 61 with a delay of
        // 1/60 s. The longest delay is 59/60 s.
        for (int i = 0; i < calls; ++i) cs[i % cs.size()]->invoke("hit", static_cast<float>(i % 60) / 60.0f);
        // 62 frames advance the clock by about 1.033 s, past the longest delay, so each iteration
        // starts with an empty queue.
        for (int f = 0; f < 62; ++f) {   // a little over one second: everything is due
            // The clock has to move before runDue, which delivers what has come due by the new
            // time.
            Time::beginFrame(1.0f / 60.0f);
            Scheduler::runDue();
        }
    }
    // Must run before freshWorld, while the components still exist. With 10,000 calls and 3
    // iterations the sum has to be 30,000.
    long total = 0;
    for (Callee* c : cs) total += c->calls;
    if (total != static_cast<long>(calls) * static_cast<long>(state.iterations()) || Scheduler::pending() != 0)
        state.SkipWithError("not every call was delivered");
    state.SetItemsProcessed(state.iterations() * calls);
    // Rate plus invert turns calls per second into seconds per call: 10,000 calls in 2 ms give 200
    // ns.
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(calls) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    freshWorld();
}

// Scheduling alone (then the batch is dropped outside the timing).
void BM_ScheduleOnly(benchmark::State& state) {
    freshWorld();
    const int calls = static_cast<int>(state.range(0));
    auto cs = callees(1000);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) cs[i % cs.size()]->invoke("hit", static_cast<float>(i % 60) / 60.0f);
        state.PauseTiming();
        // Without this the queue would grow by a full batch per iteration and later ones would
        // schedule into a longer queue.
        Scheduler::clear();
        state.ResumeTiming();
    }
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(calls) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    freshWorld();
}

// Delivery of a frame's worth of due calls through the whole frame loop.
void BM_DeliverInFrames(benchmark::State& state) {
    freshWorld();
    const int calls = static_cast<int>(state.range(0));
    auto cs = callees(1000);
    for (auto _ : state) {
        state.PauseTiming();
        // Zero delay makes the whole batch due in the single timed frame below.
        for (int i = 0; i < calls; ++i) cs[i % cs.size()]->invoke("hit", 0.0f);
        state.ResumeTiming();
        FrameLoop::frame(1.0f / 60.0f);
    }
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(calls) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    freshWorld();
}

// Cancelling by name among many pending calls.
void BM_CancelByName(benchmark::State& state) {
    freshWorld();
    const int calls = static_cast<int>(state.range(0));
    auto cs = callees(1000);
    for (auto _ : state) {
        state.PauseTiming();
        // Drops what the last cancel left, so each one starts from exactly the same number of
        // pending calls.
        Scheduler::clear();
        // Even i schedules miss and odd i hit. As 1,000 is even, component 0 gets ten miss calls
        // and component 1 ten hit calls.
        for (int i = 0; i < calls; ++i) cs[i % cs.size()]->invoke(i % 2 ? "hit" : "miss", 10.0f);
        state.ResumeTiming();
        cs[state.iterations() % cs.size()]->cancelInvoke("miss");
    }
    state.counters["pending"] = static_cast<double>(calls);
    freshWorld();
}

BENCHMARK(BM_ScheduleAndDeliver)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverInFrames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelByName)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ll::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
