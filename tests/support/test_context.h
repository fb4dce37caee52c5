#pragma once
// The context every test builds on: a clean engine for each test (Engine::resetForRun before and
// after), a component that journals every step it receives, frames stepped at a chosen length,
// scene files written and loaded, the game's own content, temporary folders and files, and looks
// at the log. The fixtures of one subsystem (tests/unit/platform/ui/ui_test_support.h and the
// like) derive from WorldTest and add only what is theirs.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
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

// --- Files -------------------------------------------------------------------------------------

// The whole file as bytes ("" when it cannot be read).
std::string readFile(const std::string& path);
// Writes `bytes` to `path` (replacing it), making its folder first; returns the path.
std::string writeFile(const std::string& path, std::string_view bytes);
// Writes `bytes` to the file `name` in this test process's temporary folder; returns its path.
std::string tempFile(const std::string& name, std::string_view bytes);
// The path of a file of the game's content: content/`relative`.
std::string contentFile(std::string_view relative);

// A fresh folder of its own under the system's temporary folder, removed with everything in it.
// Not under the process's temporary folder: a test may hand it to a user who cannot enter that.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // "" when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    // Writes `bytes` to file(name), making its folder first; returns its path.
    std::string write(std::string_view name, std::string_view bytes) const { return writeFile(file(name), bytes); }

private:
    std::string path_;
};

// A temporary folder that the scene manager takes as the content folder while this lives; the
// content folder of before comes back at the end.
class TempContentFolder : public TempFolder {
public:
    TempContentFolder();
    ~TempContentFolder();

private:
    std::string saved_;
};

// --- The log -----------------------------------------------------------------------------------

// True when a captured line contains `needle`.
bool logged(std::string_view needle);
// True when a captured error line contains every one of `parts`.
bool loggedError(std::initializer_list<std::string_view> parts);
// How many captured lines are exactly `line`.
int loggedLines(std::string_view line);
// How many captured error lines contain `needle`.
int loggedErrors(std::string_view needle);

// --- A world ------------------------------------------------------------------------------------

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
    void ping() { journal().push_back(label + ".ping@" + std::to_string(Time::frameCount())); }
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

// A clean engine, a quiet console and an empty journal for each test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) FrameLoop::frame(dt);
    }
    static Recorder* make(const std::string& label, SceneObject parent = {});
    static SceneObject at(const std::string& path) { return World::instance().findPath(path); }
    // Writes the scene text to `fileName` in the temporary folder and loads it now as the scene
    // `sceneName`; the error, if any.
    static std::string loadScene(const std::string& fileName, const std::string& text,
                                 const std::string& sceneName = "Test", int buildIndex = 1);
    // Loads the game's scene content/scenes/`name`.json now, under its own name; the error, if any.
    static std::string loadContentScene(const std::string& name, int buildIndex = 5);
    // Loads the tests' scene tests/scenes/`name`.json now, under its own name; the error, if any.
    static std::string loadTestScene(const std::string& name, int buildIndex = 5);
};

} // namespace ll::test
