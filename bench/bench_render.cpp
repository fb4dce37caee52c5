// Rendering cost per frame. With a display (run under `xvfb-run -a -s "-screen 0 1280x720x24"`
// with LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software rasteriser): a whole frame of the street
// scene with moving traffic at each quality level, the CPU time of submitting it alone, the
// same for the game's own city as the gameplay scene opens, and whole frames of level 1 being
// driven (the game's frame, the drawing with the UI and the minimap, the swap).
// Without a display only the GL-free part (collecting, culling and batching) is measured.
//
// Run time: Google Benchmark's --benchmark_min_time (seconds of CPU time per benchmark; 0.5 when
// the command line gives none). A frame benchmark still draws at least kMinFrames frames for its
// mean, however short the time asked for: it gets at least the time that many frames take, as
// measured on the street at the highest quality before the runs.
//
// For finding what costs: LL_BENCH_BREAKDOWN=1 prints each view of the level-1 frames by mesh
// (vertices, triangles, objects); LL_BENCH_HIDE=/Canvas/PlayHud/Minimap (any object's path)
// switches that object off for those frames, to see its share.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "bench/level_play.h"
#include "game/autopilot/Autopilot.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "game/game_types.h"
#include "platform/platform_types.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occlusion.h"
#include "platform/render/render_settings.h"
#include "platform/render/quality.h"
#include "platform/render/render_queue.h"
#include "platform/render/renderer.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_events.h"

namespace {

using namespace ll;

constexpr int kCars = 36;
constexpr int kWalkers = 30;

constexpr double kDefaultMinTime = 0.5;
// Fewer frames than this make a mean that swings from run to run (shadow refreshes, the
// driver's own batching).
constexpr int kMinFrames = 30;

SDL_Window* g_window = nullptr;
bool g_gl = false;
std::vector<SceneObject> g_traffic;

// The street of the render test, plus the traffic a spawner keeps around the player: 36 cars
// on the avenue and the cross street and 30 pedestrians on the pavements, moving every frame.
bool loadScene(std::string& error) {
    registerPlatformTypes();
    registerGameTypes();
    ui::initUi();
    Screen::setSize(1280, 720);
    if (!SceneManager::loadBuildList(error) || !SceneManager::addBuildList(LL_TEST_SCENES, error)) return false;
    if (!SceneManager::loadSceneNow("RenderTest", error)) return false;
    const char* cars[] = {"car_red", "car_blue", "car_yellow", "car_white", "van", "bus", "car_green", "car_black"};
    for (int i = 0; i < kCars; ++i) {
        SceneObject o = World::instance().createObject("Traffic" + std::to_string(i));
        o.addComponent<MeshRenderer>()->mesh = cars[i % 8];
        g_traffic.push_back(o);
    }
    for (int i = 0; i < kWalkers; ++i) {
        SceneObject o = World::instance().createObject("Walker" + std::to_string(i));
        o.addComponent<MeshRenderer>()->mesh = i % 2 ? "person" : "person_female";
        g_traffic.push_back(o);
    }
    return true;
}

void moveTraffic() {
    static float t = 0;
    t += 1.0f / 60.0f;
    for (size_t i = 0; i < g_traffic.size(); ++i) {
        const bool walker = static_cast<int>(i) >= kCars;
        const bool cross = !walker && i % 3 == 2;   // every third car on the cross street
        const float lane = walker ? (i % 2 ? 5.5f : -5.5f) : (i % 2 ? 1.9f : -1.9f);
        const float speed = walker ? 1.4f : 9.0f;
        const float along = std::fmod(i * 17.0f + t * speed * (i % 2 ? 1.0f : -1.0f) + 2000.0f, 150.0f) - 45.0f;
        if (cross) {
            g_traffic[i].setPosition({along - 30.0f, 0.0f, 49.0f + lane});
            g_traffic[i].setEulerAngles({0, i % 2 ? 90.0f : 270.0f, 0});
        } else {
            g_traffic[i].setPosition({lane, walker ? 0.15f : 0.0f, along});
            g_traffic[i].setEulerAngles({0, i % 2 ? 0.0f : 180.0f, 0});
        }
    }
}

bool openWindow(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    g_window = SDL_CreateWindow("bench_render", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, SDL_WINDOW_OPENGL);
    if (!g_window || !SDL_GL_CreateContext(g_window)) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    return Renderer::init(error);
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The CPU times of the frame's parts, summed over a benchmark's timed frames.
struct FrameParts {
    double gather = 0, shadow = 0, world = 0, ui = 0, occlusion = 0;
    long frames = 0;
};

// Draws a frame of the benchmark's size and adds its parts to `parts`.
void drawFrame(FrameParts& parts) {
    Renderer::drawFrame(1280, 720);
    const FrameStats& s = Renderer::lastFrame();
    parts.gather += s.gatherMilliseconds;
    parts.shadow += s.shadowMilliseconds;
    parts.world += s.worldMilliseconds;
    parts.ui += s.uiMilliseconds;
    parts.occlusion += s.occlusionMilliseconds;
    ++parts.frames;
}

// What the last frame drew, and the mean CPU time of each part of the frames.
void setCounters(benchmark::State& state, const FrameParts& parts) {
    const FrameStats& s = Renderer::lastFrame();
    state.counters["draws"] = s.drawCalls;
    state.counters["shadowDraws"] = s.shadowDrawCalls;
    state.counters["objects"] = static_cast<double>(s.instances);
    state.counters["occluded"] = static_cast<double>(s.occluded);
    state.counters["ktris"] = static_cast<double>(s.triangles) / 1000.0;
    state.counters["kverts"] = static_cast<double>(s.vertices) / 1000.0;
    state.counters["uiTris"] = static_cast<double>(s.uiTriangles);
    state.counters["px"] = s.sceneWidth * s.sceneHeight;
    const double n = std::max(1L, parts.frames);
    state.counters["gatherMs"] = parts.gather / n;
    state.counters["shadowMs"] = parts.shadow / n;
    state.counters["worldMs"] = parts.world / n;
    state.counters["uiMs"] = parts.ui / n;
    state.counters["occlusionMs"] = parts.occlusion / n;
    // Peak resident memory of the process so far: the scene, its meshes and the GL driver's.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A whole frame: submission, the driver's rasterising (glFinish) and the swap.
void BM_Frame(benchmark::State& state) {
    Quality::setLevel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    FrameParts parts;
    for (auto _ : state) {
        moveTraffic();
        FrameLoop::frame(1.0f / 60.0f);
        drawFrame(parts);
        SDL_GL_SwapWindow(g_window);
        glFinish();
    }
    setCounters(state, parts);
}

// The renderer's own work on the main thread: collecting, culling, batching and issuing the GL
// calls. The driver's rasterising is waited for outside the timed part. Second argument: 1 with
// the minimap's camera, 0 without.
void BM_Submit(benchmark::State& state) {
    Quality::setLevel(static_cast<int>(state.range(0)));
    SceneObject map = World::instance().findPath("/MapCamera");
    map.setActive(state.range(1) != 0);
    for (int i = 0; i < 5; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    double redraws = 0;
    FrameParts parts;
    for (auto _ : state) {
        moveTraffic();
        drawFrame(parts);
        redraws += Renderer::lastFrame().staticShadowRedraws;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    setCounters(state, parts);
    // How often the kept shadows of what stands still had to be drawn again.
    state.counters["stillShadowRedraws"] = benchmark::Counter(redraws, benchmark::Counter::kAvgIterations);
    map.setActive(true);
}

// Loads the gameplay scene of the first level once (the street benchmarks' objects go with the
// street scene). False with `error` when it cannot be loaded.
bool loadGameplay(std::string& error) {
    static bool tried = false, ok = false;
    static std::string why;
    if (tried) {
        error = why;
        return ok;
    }
    tried = true;
    if (!bench::prepareLevelPlay("lifeline-bench-render", why)) {
        error = why;
        return false;
    }
    g_traffic.clear();
    ok = loadLevel(0, why);
    if (!ok) why = "the gameplay scene does not load: " + why;
    error = why;
    return ok;
}

// With LL_BENCH_BREAKDOWN set: what each drawing camera's view holds at `quality`, the meshes by
// the vertices and triangles they add (count times the version drawn), for finding what costs
// most.
void printBreakdown(int quality) {
    const QualityPreset p = QualityPreset::forLevel(quality);
    for (Camera* cam : Camera::drawing()) {
        RenderQueue q;
        q.gather();
        CullParams cp;
        cp.eye = cam->object().position();
        cp.maxDistance = std::min(p.drawDistance, cam->farClip);
        cp.sizeFactor = cam->orthographic ? 0.0f : p.sizeFactor;
        cp.lodFactor = cam->orthographic ? 1.0f : p.lodFactor;
        const float aspect = 1280.0f / 720.0f * cam->viewport.z / std::max(cam->viewport.w, 1e-3f);
        const glm::mat4 viewProj = cam->projectionMatrix(aspect) * cam->viewMatrix();
        // Full-screen perspective views leave out what the buildings hide, as the renderer does.
        OcclusionBuffer occlusion;
        if (!cam->orthographic && cam->isFullScreen()) {
            q.buildOcclusion(occlusion, viewProj, cp.eye, std::min(cp.maxDistance, OcclusionBuffer::kReach));
            cp.occlusion = &occlusion;
        }
        const CullStats st = q.cull(Frustum::fromMatrix(viewProj), cp);
        // Vertices first: the software rasteriser's cost follows the vertices it shades.
        std::vector<std::tuple<size_t, size_t, std::string>> rows;
        const int names = static_cast<int>(MeshLibrary::names().size());
        for (const DrawBatch& b : q.batches())
            rows.emplace_back(b.count * b.mesh->vertices.size(), b.count * b.mesh->triangleCount(),
                              b.mesh->name + (b.meshId >= names ? " (far)" : "") + " x" + std::to_string(b.count));
        std::sort(rows.rbegin(), rows.rend());
        std::printf("camera %s: %zu vertices, %zu triangles, %zu objects (%zu hidden behind buildings)\n",
                    cam->object().path().c_str(), st.vertices, st.triangles, st.visible, st.occluded);
        for (const auto& [verts, tris, what] : rows) std::printf("%7zu vertices %7zu triangles  %s\n", verts, tris, what.c_str());
    }
}

// Level 1 as the player sees it while driving: the objective dismissed with its Start button, the
// intro shots over, the truck driven through the traffic by the autopilot, the UI and the minimap
// on. Each frame is the whole of it: the game's frame (physics, traffic, controls), the drawing,
// the swap and the wait for the rasteriser. The first run plays the level's first 20 s undrawn.
void BM_GameplayFrame(benchmark::State& state) {
    static bool playing = false;
    std::string error;
    if (!loadGameplay(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!playing) {
        // The city benchmark before this one hides the UI.
        if (SceneObject canvas = World::instance().findPath("/Canvas")) canvas.setActive(true);
        levelFrame();
        if (!startAutopilot(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 20 * 60; ++i) levelFrame();
        playing = true;
    }
    Quality::setLevel(static_cast<int>(state.range(0)));
    if (const char* hide = std::getenv("LL_BENCH_HIDE"))
        if (SceneObject o = World::instance().findPath(hide)) o.setActive(false);
    for (int i = 0; i < 5; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    // The frame's CPU time in its parts: the game's frame, the drawing and the swap.
    FrameParts parts;
    double game = 0, swap = 0;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        levelFrame();
        game += threadCpuSeconds() - t0;
        drawFrame(parts);
        const double t1 = threadCpuSeconds();
        SDL_GL_SwapWindow(g_window);
        swap += threadCpuSeconds() - t1;
        glFinish();
    }
    setCounters(state, parts);
    const double n = std::max(1L, parts.frames);
    state.counters["gameMs"] = game * 1000.0 / n;
    state.counters["swapMs"] = swap * 1000.0 / n;
    if (std::getenv("LL_BENCH_BREAKDOWN")) printBreakdown(static_cast<int>(state.range(0)));
    if (const Autopilot* a = findObjectOfType<Autopilot>()) state.SetLabel("heading for " + a->goalName);
}

// The garage: its vehicles are the game's 3D models, each drawn by its own camera into its display's
// rectangle (one large, four small), over the UI's menu. Argument 1 with the models, 0 with their
// cameras off: the difference is what showing them costs.
void BM_GarageFrame(benchmark::State& state) {
    std::string error;
    if (!SceneManager::loadSceneNow("shop", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameLoop::frame(1.0f / 60.0f);
    SceneManager::processEndOfFrame();
    const bool models = state.range(0) != 0;
    for (Camera* c : Camera::drawing())
        if (c->object().name() == "ModelCamera") c->object().setActive(models);
    Quality::setLevel(Quality::kHigh);
    for (int i = 0; i < 5; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    FrameParts parts;
    for (auto _ : state) {
        FrameLoop::frame(1.0f / 60.0f);
        SceneManager::processEndOfFrame();
        drawFrame(parts);
        SDL_GL_SwapWindow(g_window);
        glFinish();
    }
    setCounters(state, parts);
}

// The city of the game as its gameplay scene opens (the view over the streets behind the first
// level's objective), with the UI hidden so the whole world shows. Loaded on first use.
void BM_GameplaySubmit(benchmark::State& state) {
    static bool ready = false;
    if (!ready) {
        std::string error;
        if (!loadGameplay(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 10; ++i) FrameLoop::frame(1.0f / 60.0f);
        if (SceneObject canvas = World::instance().findPath("/Canvas")) canvas.setActive(false);
        ready = true;
    }
    Quality::setLevel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    FrameParts parts;
    for (auto _ : state) {
        drawFrame(parts);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    setCounters(state, parts);
}

// Without GL: the mesh renderers collected and culled for the main camera, as every frame does.
void BM_CollectAndCull(benchmark::State& state) {
    RenderQueue q;
    Camera* cam = Camera::current();
    const glm::mat4 vp = cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix();
    const Frustum f = Frustum::fromMatrix(vp);
    CullStats s;
    for (auto _ : state) {
        moveTraffic();
        q.gather();
        s = q.cull(f, cam->object().position(), 400.0f, false);
        benchmark::DoNotOptimize(s);
    }
    state.counters["items"] = static_cast<double>(q.items().size());
    state.counters["visible"] = static_cast<double>(s.visible);
    state.counters["batches"] = static_cast<double>(s.batches);
}

// The --benchmark_min_time of the command line, or the default put on it when it has none (so
// that every benchmark of the program runs by the same figure).
double minTimeOf(std::vector<char*>& args) {
    const char* flag = "--benchmark_min_time=";
    for (char* a : args)
        if (std::strncmp(a, flag, std::strlen(flag)) == 0) {
            char* end = nullptr;
            const double t = std::strtod(a + std::strlen(flag), &end);
            // Google Benchmark reports a value it cannot read; the floor below still holds then.
            return end && end != a + std::strlen(flag) && t > 0.0 ? t : kDefaultMinTime;
        }
    static std::string fallback = std::string(flag) + std::to_string(kDefaultMinTime);
    args.insert(args.begin() + 1, fallback.data());
    return kDefaultMinTime;
}


// The least --benchmark_min_time that gives kMinFrames whole frames. A run ends once the CPU time
// of the benchmark's thread (a software rasteriser's own threads are not counted) reaches the min
// time, or its real time five times that, so both count.
double minTimeForFrames() {
    Quality::setLevel(2);
    for (int i = 0; i < 3; ++i) Renderer::drawFrame(1280, 720);
    glFinish();
    constexpr int kProbe = 8;
    const double cpu0 = threadCpuSeconds();
    const auto real0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kProbe; ++i) {
        moveTraffic();
        FrameLoop::frame(1.0f / 60.0f);
        Renderer::drawFrame(1280, 720);
        SDL_GL_SwapWindow(g_window);
        glFinish();
    }
    const double cpu = (threadCpuSeconds() - cpu0) / kProbe;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - real0).count() / kProbe;
    // Room for the gameplay city's frames, which cost more than the street's.
    return 1.5 * kMinFrames * std::max(cpu, real / 5.0);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    const double minTime = minTimeOf(args);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    std::string error;
    if (!loadScene(error)) {
        std::fprintf(stderr, "bench_render: cannot load the render test scene: %s\n", error.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_CollectAndCull", BM_CollectAndCull)->Unit(benchmark::kMicrosecond);
    if (openWindow(error)) {
        std::printf("bench_render: drawing with %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        const double floor = minTimeForFrames();
        auto frames = [&](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond);
            if (floor > minTime) b->MinTime(floor);
        };
        if (floor > minTime)
            std::printf("bench_render: frame benchmarks run %.2f s instead of %.2f s, for %d frames at least\n", floor,
                        minTime, kMinFrames);
        for (int q = 0; q <= 2; ++q) {
            frames(benchmark::RegisterBenchmark("BM_Frame", BM_Frame)->Arg(q));
            frames(benchmark::RegisterBenchmark("BM_Submit", BM_Submit)->Args({q, 1}));
            if (q == 2) frames(benchmark::RegisterBenchmark("BM_Submit", BM_Submit)->Args({q, 0}));
        }
        for (int q = 0; q <= 2; ++q) frames(benchmark::RegisterBenchmark("BM_GameplaySubmit", BM_GameplaySubmit)->Arg(q));
        for (int q = 0; q <= 2; ++q) frames(benchmark::RegisterBenchmark("BM_GameplayFrame", BM_GameplayFrame)->Arg(q));
        for (int m = 1; m >= 0; --m) frames(benchmark::RegisterBenchmark("BM_GarageFrame", BM_GarageFrame)->Arg(m));
    } else {
        std::printf("bench_render: no display (%s); only the GL-free part is measured. "
                    "Run under xvfb-run for the frame figures.\n", error.c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    World::instance().reset();
    return 0;
}
