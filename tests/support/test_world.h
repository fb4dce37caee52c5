/*
 * Gives engine tests a fixture that resets the engine around each test and a component that writes
 * its lifecycle calls to a shared journal. A test makes Recorders, steps frames through FrameLoop,
 * then compares the journal with the order of calls it expects. The journal is one process-wide
 * list, so SetUp must empty it or entries of an earlier test would remain.
 */
#pragma once
// Shared fixture for engine tests: a clean world and clock, and a component that records every
// step it receives.
#include <gtest/gtest.h>

#include <string>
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

namespace ll::test {

// A static inside an inline function is one object for the whole program, so all source files
// append to the same list, created at the first call.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    LL_COMPONENT(Recorder)
public:
    std::string label = "r";
    int count = 0;
    float speed = 1.0f;
    bool flag = false;
    SceneObject other;
    std::vector<SceneObject> others;
    Ref<Recorder> peer;

    // The names given here are the ones under which the fields and methods are registered with the
    // type; renaming a member without its string leaves the registered name as it was.
    static void reflect(TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label)
            .field("count", &Recorder::count)
            .field("speed", &Recorder::speed)
            .field("flag", &Recorder::flag)
            .field("other", &Recorder::other)
            .field("others", &Recorder::others)
            .field("peer", &Recorder::peer)
            .method("ping", &Recorder::ping)
            .method("add", &Recorder::add)
            .method("hideSelf", &Recorder::hideSelf);
    }
    // The entry carries the frame number: label "a" in frame 3 gives "a.ping@3". The lifecycle
    // entries below have no number, as in "a.update".
    void ping() { journal().push_back(label + ".ping@" + std::to_string(Time::frameCount())); }
    // Changes count and leaves the journal alone, so a test checks it through the field.
    void add(int n) { count += n; }
    void hideSelf() { object().setActive(false); }

    void awake() override { journal().push_back(label + ".awake"); }
    void onEnable() override { journal().push_back(label + ".enable"); }
    void start() override { journal().push_back(label + ".start"); }
    void fixedUpdate() override { journal().push_back(label + ".fixed"); }
    void update() override { journal().push_back(label + ".update"); }
    void lateUpdate() override { journal().push_back(label + ".late"); }
    void onDisable() override { journal().push_back(label + ".disable"); }
    void onDestroy() override { journal().push_back(label + ".destroy"); }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::instance().add<Recorder>();
        Engine::resetForRun();
        Log::setEcho(false);
        // Cleared last, so that whatever a Recorder journals during the reset is dropped too.
        journal().clear();
    }
    void TearDown() override {
        Engine::resetForRun();
        Log::setEcho(true);
    }
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) FrameLoop::frame(dt);
    }
    // The object and its Recorder share the label. It is assigned after addComponent, so a hook
    // running inside that call sees the default "r".
    static Recorder* make(const std::string& label, SceneObject parent = {}) {
        SceneObject o = World::instance().createObject(label, parent);
        auto* r = o.addComponent<Recorder>();
        r->label = label;
        return r;
    }
    // Matches a substring at any log level.
    static bool logged(const std::string& needle) {
        for (const auto& l : Log::captured())
            if (l.text.find(needle) != std::string::npos) return true;
        return false;
    }
};

} // namespace ll::test
