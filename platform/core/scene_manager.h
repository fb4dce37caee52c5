#pragma once
// Scenes by name: the build list, synchronous loads (at the end of the frame) and asynchronous
// loads (built on a worker thread with real progress, an activation hold, and the swap on the
// main thread; in a browser page, which has no threads, built on the main thread in slices of a
// few milliseconds at the end of each frame, so that the menu keeps its frame rate meanwhile).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ll {

struct ParsedScene;

struct BuildEntry {
    int index = -1;
    std::vector<std::string> names;
    std::string file;   // relative to the content folder, or absolute
};

class BuildList {
public:
    // Reads content/build_list.json; on failure `error` names the file and entry.
    bool load(const std::string& path, std::string& error);
    // Adds the scenes of another build list (the tests' scenes): its files are relative to its own
    // folder. A build index or a scene name both lists use is refused, naming the entry; on any
    // failure the list is left as it was.
    bool merge(const std::string& path, std::string& error);
    const BuildEntry* find(const std::string& sceneName) const;
    const BuildEntry* byIndex(int index) const;
    const BuildEntry* first() const;
    const std::vector<BuildEntry>& entries() const { return entries_; }
    void add(BuildEntry e) { entries_.push_back(std::move(e)); }
    void clear() { entries_.clear(); }

private:
    std::vector<BuildEntry> entries_;
};

// Handle of an asynchronous load. Progress runs from 0 to 1: reading and parsing take it to 0.4,
// building the objects to 0.85, setting their fields and preparing the scene to 0.9, where it
// stays while the activation hold is set; it is 1 once the new scene is current.
class AsyncLoad {
public:
    ~AsyncLoad();
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }
    bool allowSceneActivation() const { return allowActivation_.load(); }
    void setAllowSceneActivation(bool allow) { allowActivation_.store(allow); }
    const std::string& sceneName() const { return name_; }
    std::string error() const;

private:
    friend class SceneManager;
    std::string name_;
    std::string file_;
    int buildIndex_ = -1;
    int sceneId_ = -1;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> built_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> allowActivation_{true};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex errorMutex_;
    std::string error_;
    std::thread worker_;
    // A load in slices builds the scene on the main thread instead, a slice at each frame's end:
    // works until the deadline, false once the scene is built or the load has failed.
    std::function<bool(std::chrono::steady_clock::time_point deadline)> nextSlice_;
};

class SceneManager {
public:
    // Content folder: $LIFELINE_CONTENT, or the one the build was made from.
    static std::string contentDir();
    static void setContentDir(const std::string& dir);
    static bool loadBuildList(std::string& error);
    // Adds the scenes of the build list at `path` to the loaded one (BuildList::merge).
    static bool addBuildList(const std::string& path, std::string& error);
    static BuildList& buildList();

    // Replaces the current scene at the end of this frame. False (and logged) for a name that is
    // not in the build list.
    static bool loadScene(const std::string& name);
    // Starts building the scene on a worker thread (or in slices); null (and logged) for an
    // unknown name.
    static std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    // Asynchronous loads in slices on the main thread instead of on a worker thread: always in a
    // browser page; on the desktop when $LIFELINE_SLICED_LOADS is 1 or once set here (tests,
    // benchmarks). Applies to loads started afterwards.
    static void setSlicedLoads(bool sliced);
    static bool slicedLoads();
    // The main-thread time a frame gives the loads in slices, at its end (kSliceMs unless set;
    // 0 does the least each frame: one piece of the text, a few objects, one preparation step).
    static constexpr double kSliceMs = 6.0;
    static void setSliceMs(double ms);
    // Builds and installs the scene at once (launch, scenario `load`, tests). On failure the
    // current scene stays and `error` says why.
    static bool loadSceneNow(const std::string& name, std::string& error);
    // Builds and installs a scene file directly, outside the build list (tests, tools).
    static bool loadSceneFileNow(const std::string& path, const std::string& name, int buildIndex, std::string& error);

    // Frame loop, end of frame: a requested synchronous load, or a finished and released
    // asynchronous load, becomes the current scene.
    static void processEndOfFrame();
    static bool hasPendingLoad();
    // Waits for background loads to finish building (used before shutting down).
    static void shutdown();

    // One-time work a subsystem does for a scene that is built but not yet swapped in (its
    // objects are inactive and not created), so that it is not done in the scene's first frames:
    // on the loader thread for an asynchronous load, inside the load for a synchronous one. A
    // preparer looks at the scene and returns its work as steps (a load in slices runs them one
    // at a time across frames, so each should be small); both may read the scene's objects and
    // components, neither may create, change or destroy any. Adding the same key again replaces
    // that preparer. Main thread.
    using PrepareStep = std::function<void()>;
    using ScenePreparer = std::function<std::vector<PrepareStep>(int sceneId)>;
    static void addScenePreparer(const std::string& key, ScenePreparer preparer);
    // The steps of every preparer for scene record `sceneId`, in the order they were added.
    static std::vector<PrepareStep> prepareSteps(int sceneId);
    // Runs every preparer's steps on scene record `sceneId` (what the loads do; tests).
    static void prepareScene(int sceneId);

    static int activeBuildIndex();
    static std::string activeSceneName();

private:
    // The end of a load's build: the scene waits at 0.9 to be swapped in, or the load failed.
    static void finishBuild(AsyncLoad& load, bool ok, const std::string& error);
};

} // namespace ll
