#include "platform/host/browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <utility>

namespace {

struct Loop {
    std::function<bool(float)> frame;
    std::function<bool()> step;
    std::function<void()> finished;
    std::function<void()> afterFrame;
    double last = 0.0;
    bool firstFrameTold = false;
};

Loop& loop() {
    static Loop l;
    return l;
}

EM_JS(int, lifelinePageHere, (), { return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0; });

EM_JS(void, lifelineTellFinished, (int status), {
    // The store was closed at the end: what it wrote then goes to the storage too.
    var s = Module.lifelineStorage;
    if (s) {
        s.committed++;
        s.sync();
    }
    if (Module.lifelineFinished) Module.lifelineFinished(status);
});

EM_JS(void, lifelineTellFrame, (double ms, int first), {
    if (first && Module.lifelineFirstFrame) Module.lifelineFirstFrame();
    if (window.lifelineFrame) window.lifelineFrame(ms);
});

// Zero-delay turns of the page's event loop (a timer would wait 4 ms or more each time).
EM_JS(void, lifelineStartSlices, (), {
    var channel = new MessageChannel();
    channel.port1.onmessage = function () {
        if (Module._lifeline_slice()) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
});

void animationFrame() {
    Loop& l = loop();
    const double now = emscripten_get_now();
    const float seconds = l.last > 0.0 ? static_cast<float>((now - l.last) / 1000.0) : 1.0f / 60.0f;
    l.last = now;
    const bool more = l.frame(seconds);
    if (l.afterFrame) l.afterFrame();
    lifelineTellFrame(emscripten_get_now() - now, l.firstFrameTold ? 0 : 1);
    l.firstFrameTold = true;
    if (more) return;
    emscripten_cancel_main_loop();
    l.frame = nullptr;
    if (auto done = std::exchange(l.finished, nullptr)) done();
}

} // namespace

// The page's slice loop: true while there is more to do.
extern "C" EMSCRIPTEN_KEEPALIVE int lifeline_slice() {
    Loop& l = loop();
    if (!l.step) return 0;
    // Long enough to keep the run fast, short enough for the page to stay responsive.
    const double until = emscripten_get_now() + 50.0;
    while (emscripten_get_now() < until) {
        const bool more = l.step();
        if (l.afterFrame) l.afterFrame();
        if (!more) {
            l.step = nullptr;
            if (auto done = std::exchange(l.finished, nullptr)) done();
            return 0;
        }
    }
    return 1;
}

namespace ll::browser {

bool inPage() { return lifelinePageHere() != 0; }

void setAfterFrame(std::function<void()> hook) { loop().afterFrame = std::move(hook); }

[[noreturn]] void runFrames(std::function<bool(float)> frame, std::function<void()> finished) {
    Loop& l = loop();
    l.frame = std::move(frame);
    l.finished = std::move(finished);
    l.last = 0.0;
    // 0: the browser's animation frames; true: the caller goes no further, its stack stays.
    emscripten_set_main_loop(animationFrame, 0, true);
    __builtin_unreachable();
}

[[noreturn]] void runSlices(std::function<bool()> step, std::function<void()> finished) {
    Loop& l = loop();
    l.step = std::move(step);
    l.finished = std::move(finished);
    lifelineStartSlices();
    emscripten_exit_with_live_runtime();
    __builtin_unreachable();
}

void finished(int status) { lifelineTellFinished(status); }

} // namespace ll::browser

#else

namespace ll::browser {

bool inPage() { return false; }

void setAfterFrame(std::function<void()>) {}

} // namespace ll::browser

#endif
