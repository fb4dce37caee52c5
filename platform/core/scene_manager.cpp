/*
 * Keeps the build list of known scenes and carries scene loads from request to installed world. A
 * load parses a file, builds its objects into a fresh scene record, runs the registered
 * preparation steps and then installs the record. Asynchronous loads do all but the install on a
 * worker thread or in slices on the main thread, and processEndOfFrame installs both kinds as well
 * as the queued synchronous load. All of it shares one State, so the build list must be filled
 * before scenes are asked for by name, and processEndOfFrame must run regularly for queued loads
 * to finish.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/host/log.h"

namespace ll {
namespace {

struct State {
    std::string contentDir;
    BuildList buildList;
    std::string pendingSync;   // name of a synchronous load asked for this frame
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads;
    // Read by loader threads while the main thread may add one.
    std::mutex preparersMutex;
    // A vector rather than a map, so preparers run in the order their keys were first registered.
    std::vector<std::pair<std::string, SceneManager::ScenePreparer>> preparers;
    double sliceMs = SceneManager::kSliceMs;
#ifdef __EMSCRIPTEN__
    bool sliced = true;
#else
    // Without threads slicing is the only choice; here it is opt-in, and only the exact value "1"
    // turns it on, so "true" leaves worker threads in use.
    bool sliced = [] {
        const char* env = std::getenv("LIFELINE_SLICED_LOADS");
        return env && std::string(env) == "1";
    }();
#endif
};

// A function-local static is built on first use, so other static initialisers may call the manager
// whatever their order.
State& state() {
    static State s;
    return s;
}

// A file with a leading slash is used as it stands; with content directory /data, "a.json" becomes
// /data/a.json.
std::string resolveFile(const BuildEntry& e) {
    if (!e.file.empty() && e.file[0] == '/') return e.file;
    return SceneManager::contentDir() + "/" + e.file;
}

} // namespace

// --- build list ------------------------------------------------------------------------------------

bool BuildList::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the build list";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc;
    JsonTextError bad;
    if (!parseJsonText(ss.str(), doc, bad)) {
        error = path + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": " + bad.message;
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = path + ": the build list must be an object with a \"scenes\" array";
        return false;
    }
    // Entries are gathered in a local list and swapped in only after the whole file has passed, so
    // a failed load leaves the previous list intact.
    std::vector<BuildEntry> entries;
    std::set<int> indices;
    std::set<std::string> names;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& s = doc["scenes"][i];
        const std::string where = path + ": entry " + std::to_string(i) + ": ";
        if (!s.is_object() || !s.contains("index") || !s["index"].is_number_integer() || s["index"].get<int>() < 0) {
            error = where + "needs an \"index\" of 0 or more";
            return false;
        }
        if (!s.contains("file") || !s["file"].is_string()) {
            error = where + "needs a \"file\"";
            return false;
        }
        if (!s.contains("names") || !s["names"].is_array() || s["names"].empty()) {
            error = where + "needs a \"names\" array";
            return false;
        }
        BuildEntry e;
        e.index = s["index"].get<int>();
        e.file = s["file"].get<std::string>();
        // Indices and names must each be unique across the whole file, since byIndex and find
        // return the first match and a duplicate could never be reached.
        if (!indices.insert(e.index).second) {
            error = where + "build index " + std::to_string(e.index) + " is used twice";
            return false;
        }
        for (const Json& n : s["names"]) {
            if (!n.is_string() || n.get<std::string>().empty()) {
                error = where + "scene names must be texts";
                return false;
            }
            if (!names.insert(n.get<std::string>()).second) {
                error = where + "scene name " + n.get<std::string>() + " is used twice";
                return false;
            }
            e.names.push_back(n.get<std::string>());
        }
        entries.push_back(std::move(e));
    }
    entries_ = std::move(entries);
    return true;
}

// Adds a second list to this one, all or nothing: each entry is checked against the existing ones
// before the first is appended. Duplicates inside the added file are already refused by load.
// Appending can move the entries, so pointers from find, byIndex or first must not be kept across
// a merge.
bool BuildList::merge(const std::string& path, std::string& error) {
    BuildList more;
    if (!more.load(path, error)) return false;
    // Made absolute before taking the parent, because a bare "list.json" has no parent folder of
    // its own.
    const std::string folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path().string();
    for (size_t i = 0; i < more.entries_.size(); ++i) {
        BuildEntry& e = more.entries_[i];
        const std::string where = path + ": entry " + std::to_string(i) + ": ";
        if (byIndex(e.index)) {
            error = where + "build index " + std::to_string(e.index) + " is the game's own already";
            return false;
        }
        for (const std::string& n : e.names)
            if (find(n)) {
                error = where + "scene name " + n + " is the game's own already";
                return false;
            }
        // Relative files belong to the added list's folder: "s.json" in /extra/list.json becomes
        // /extra/s.json. The leading slash then makes resolveFile leave it alone instead of
        // putting the content directory in front.
        if (e.file.empty() || e.file[0] != '/') e.file = folder + "/" + e.file;
    }
    for (BuildEntry& e : more.entries_) entries_.push_back(std::move(e));
    return true;
}

const BuildEntry* BuildList::find(const std::string& sceneName) const {
    for (const auto& e : entries_)
        for (const auto& n : e.names)
            if (n == sceneName) return &e;
    return nullptr;
}

const BuildEntry* BuildList::byIndex(int index) const {
    for (const auto& e : entries_)
        if (e.index == index) return &e;
    return nullptr;
}

// The entry with the lowest build index, wherever it stands in the file: indices 3, 1, 2 give the
// entry with 1. Null for an empty list.
const BuildEntry* BuildList::first() const {
    const BuildEntry* best = nullptr;
    for (const auto& e : entries_)
        if (!best || e.index < best->index) best = &e;
    return best;
}

// --- async handle ------------------------------------------------------------------------------------

AsyncLoad::~AsyncLoad() {
    // The flag goes first so that a running build stops early and the join is short. The worker
    // holds a plain pointer to this object, so it must have ended before the members are
    // destroyed.
    cancelled_.store(true);
    if (worker_.joinable()) worker_.join();
}

std::string AsyncLoad::error() const {
    // Returns a copy made under the lock, because the worker may be writing the text at the same
    // time.
    std::lock_guard lock(errorMutex_);
    return error_;
}

// --- scene manager ------------------------------------------------------------------------------------

std::string SceneManager::contentDir() {
    auto& s = state();
    // Looked up on first use and then kept, so later changes of the environment have no effect. A
    // variable that is set but empty counts as unset, and setting an empty directory brings the
    // lookup back.
    if (s.contentDir.empty()) {
        const char* env = std::getenv("LIFELINE_CONTENT");
        s.contentDir = (env && *env) ? env : LL_CONTENT_DIR;
    }
    return s.contentDir;
}

void SceneManager::setContentDir(const std::string& dir) { state().contentDir = dir; }

bool SceneManager::loadBuildList(std::string& error) {
    return state().buildList.load(contentDir() + "/build_list.json", error);
}

bool SceneManager::addBuildList(const std::string& path, std::string& error) {
    return state().buildList.merge(path, error);
}

BuildList& SceneManager::buildList() { return state().buildList; }

// Only records the request; the load runs in processEndOfFrame. A second call in the same frame
// replaces the first, and true means the name is known, not that the load will succeed.
bool SceneManager::loadScene(const std::string& name) {
    if (!state().buildList.find(name)) {
        Log::error("Scene '" + name + "' is not in the build list");
        return false;
    }
    state().pendingSync = name;
    return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    const BuildEntry* e = state().buildList.find(name);
    if (!e) {
        Log::error("Scene '" + name + "' is not in the build list");
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = name;
    load->file_ = resolveFile(*e);
    load->buildIndex_ = e->index;
    // The record is made here on the calling thread, before any building starts; the worker or the
    // slices only fill it by its id.
    load->sceneId_ = World::instance().newSceneRecord(name, load->file_, e->index);
    AsyncLoad* raw = load.get();
    if (slicedLoads()) {
        // Parse, build and prepare a slice at a time, at the ends of the frames.
        struct Sliced {
            explicit Sliced(const std::string& file) : parse(file) {}
            SceneParseJob parse;
            // Declared before build, which keeps a reference to the parsed scene: members are
            // destroyed in reverse order, so the build job goes first.
            std::shared_ptr<const ParsedScene> parsed;
            std::unique_ptr<SceneBuildJob> build;
            bool built = false;
            std::vector<PrepareStep> steps;
            size_t nextStep = 0;
            // For the log: the slices run and the longest of them.
            int slices = 0;
            double longestMs = 0.0;
        };
        // Shared because std::function needs a copyable callable, and Sliced holds a unique_ptr.
        auto job = std::make_shared<Sliced>(load->file_);
        load->progress_.store(0.05f);
        // One slice: false once the scene is built or the load has failed.
        const auto runSlice = [](AsyncLoad& l, Sliced& sliced, SliceClock::time_point deadline) {
            AsyncLoad* raw = &l;
            Sliced* job = &sliced;
            if (l.cancelled_.load()) {
                finishBuild(l, false, l.file_ + ": load cancelled");
                return false;
            }
            if (!job->parsed) {
                // The jobs' step returns true when finished, the opposite of a slice, where true
                // means there is more to do. Parsing covers 0.05 to 0.4 of the progress, so a
                // half-parsed file shows 0.225.
                const bool parsed = job->parse.step(deadline);
                l.progress_.store(0.05f + 0.35f * job->parse.fraction());
                if (!parsed) return true;
                job->parsed = job->parse.result();
                if (!job->parsed) {
                    finishBuild(l, false, job->parse.error());
                    return false;
                }
                l.progress_.store(0.4f);
                job->build = std::make_unique<SceneBuildJob>(
                    *job->parsed, l.sceneId_, [raw](float f) { raw->progress_.store(0.4f + 0.45f * f); }, &l.cancelled_);
                // With time left the slice goes straight on to building, so a small scene can
                // finish all its stages in one frame.
                if (SliceClock::now() >= deadline) return true;
            }
            if (!job->built) {
                if (!job->build->step(deadline)) return true;
                if (!job->build->ok()) {
                    finishBuild(l, false, job->build->error());
                    return false;
                }
                job->built = true;
                // The list is made once, after the objects exist, and then worked through across
                // slices by nextStep.
                job->steps = prepareSteps(l.sceneId_);
                if (SliceClock::now() >= deadline) return true;
            }
            // The clock is read only after a step, so each slice gets at least one done even when
            // its deadline has already passed. After the last step it isn't read at all, and the
            // load finishes in the same slice.
            while (job->nextStep < job->steps.size()) {
                job->steps[job->nextStep++]();
                if (job->nextStep < job->steps.size() && SliceClock::now() >= deadline) return true;
            }
            finishBuild(l, true, "");
            return false;
        };
        // Captures the plain pointer: a shared one stored inside the load itself would be a cycle
        // that keeps it alive for ever.
        load->nextSlice_ = [raw, job, runSlice](SliceClock::time_point deadline) {
            const SliceClock::time_point began = SliceClock::now();
            const bool more = runSlice(*raw, *job, deadline);
            ++job->slices;
            job->longestMs = std::max(job->longestMs, std::chrono::duration<double, std::milli>(SliceClock::now() - began).count());
            // The time is rounded to one decimal by whole-number arithmetic: 2.37 ms gives 24,
            // printed as "2.4".
            if (!more && !raw->failed_.load())
                Log::info("Scene '" + raw->name_ + "' built in " + std::to_string(job->slices) + " slices, the longest " +
                          std::to_string(static_cast<int>(job->longestMs * 10.0 + 0.5) / 10) + "." +
                          std::to_string(static_cast<int>(job->longestMs * 10.0 + 0.5) % 10) + " ms");
            return more;
        };
    } else {
#ifndef __EMSCRIPTEN__
        load->worker_ = std::thread([raw] {
            AsyncLoad& l = *raw;
            std::string error;
            l.progress_.store(0.05f);
            auto parsed = parseSceneFile(l.file_, error);
            if (parsed) {
                l.progress_.store(0.4f);
                // Objects take it to 0.85; 0.9 only once the fields are set and the scene is
                // prepared, so 0.9 always means a complete scene waiting to be swapped in.
                if (buildScene(*parsed, l.sceneId_, error, [&l](float f) { l.progress_.store(0.4f + 0.45f * f); }, &l.cancelled_)) {
                    // A cancel that arrives after the last object was built skips the preparation,
                    // which would be wasted work.
                    if (!l.cancelled_.load()) SceneManager::prepareScene(l.sceneId_);
                    finishBuild(l, true, "");
                    return;
                }
            }
            finishBuild(l, false, error);
        });
#endif
    }
    state().asyncLoads.push_back(load);
    return load;
}

// The last act of every build, on whichever thread ran it. built_ is stored after the outcome
// because processEndOfFrame tests it first; set earlier, a failed load could be taken for a good
// one and installed.
void SceneManager::finishBuild(AsyncLoad& load, bool ok, const std::string& error) {
    if (!ok) {
        std::lock_guard lock(load.errorMutex_);
        load.error_ = error;
        load.failed_.store(true);
    } else {
        load.progress_.store(0.9f);
    }
    load.built_.store(true);
}

// Affects loads started afterwards; each load picks its way of working when it starts.
void SceneManager::setSlicedLoads(bool sliced) {
#ifndef __EMSCRIPTEN__
    state().sliced = sliced;
#else
    (void)sliced;   // no threads to build on
#endif
}

bool SceneManager::slicedLoads() { return state().sliced; }

// The time is for all sliced loads of a frame together. Negative values become 0, which still lets
// each load advance by one call per frame.
void SceneManager::setSliceMs(double ms) { state().sliceMs = std::max(0.0, ms); }

// Parses before making a record, so an unreadable file leaves nothing to discard. A failed build
// drops its partial record, and installScene is reached only with a complete, prepared scene.
static bool buildAndInstall(const std::string& file, const std::string& name, int buildIndex, std::string& error) {
    auto parsed = parseSceneFile(file, error);
    if (!parsed) return false;
    World& w = World::instance();
    const int id = w.newSceneRecord(name, file, buildIndex);
    if (!buildScene(*parsed, id, error)) {
        w.discardScene(id);
        return false;
    }
    SceneManager::prepareScene(id);
    w.installScene(id);
    return true;
}

bool SceneManager::loadSceneNow(const std::string& name, std::string& error) {
    const BuildEntry* e = state().buildList.find(name);
    if (!e) {
        error = "scene '" + name + "' is not in the build list";
        return false;
    }
    // An immediate load overrides a request still waiting for the end of the frame. An unknown
    // name returns earlier and leaves that request queued.
    state().pendingSync.clear();
    return buildAndInstall(resolveFile(*e), name, e->index, error);
}

// Bypasses the build list: the path isn't resolved against the content directory, and a queued
// loadScene request stays in place.
bool SceneManager::loadSceneFileNow(const std::string& path, const std::string& name, int buildIndex, std::string& error) {
    return buildAndInstall(path, name, buildIndex, error);
}

// Destroys run first, then the slices, the synchronous load and finally the installs, so an
// asynchronous load whose last slice ran in this call can be installed in the same frame.
void SceneManager::processEndOfFrame() {
    auto& s = state();
    World& w = World::instance();
    w.processDestroys();
    // Loads in slices on this thread: a few milliseconds of their work each frame.
    const auto deadline = SliceClock::now() + std::chrono::duration_cast<SliceClock::duration>(std::chrono::duration<double, std::milli>(s.sliceMs));
    for (size_t i = 0; i < s.asyncLoads.size(); ++i) {
        std::shared_ptr<AsyncLoad> load = s.asyncLoads[i];
        // Dropping the finished callable also frees the parsed document and the build job it
        // holds.
        if (load->nextSlice_ && !load->nextSlice_(deadline)) load->nextSlice_ = nullptr;
    }
    if (!s.pendingSync.empty()) {
        const std::string name = s.pendingSync;
        // Cleared before loading, so a request made while the new scene is being installed
        // survives for the next frame.
        s.pendingSync.clear();
        std::string error;
        if (!loadSceneNow(name, error)) Log::error("Loading scene '" + name + "' failed: " + error);
    }
    for (size_t i = 0; i < s.asyncLoads.size();) {
        // A copy, not a reference into the list: the new scene's creation steps may start
        // another load, which grows (and may move) the list while this one is installed.
        std::shared_ptr<AsyncLoad> load = s.asyncLoads[i];
        // A failed load doesn't wait for permission to activate; otherwise a caller that is
        // holding activation back would never learn of the failure.
        if (!load->built_.load() || (!load->failed_.load() && !load->allowActivation_.load())) {
            ++i;
            continue;
        }
        // Brief, since built_ is set at the very end of the worker's job.
        if (load->worker_.joinable()) load->worker_.join();
        // Erased before the install, so the list no longer counts this load while the new scene's
        // code runs. The next entry moves into place i, which is why i isn't advanced.
        s.asyncLoads.erase(s.asyncLoads.begin() + static_cast<long>(i));
        if (load->failed_.load()) {
            Log::error("Loading scene '" + load->name_ + "' failed: " + load->error());
            w.discardScene(load->sceneId_);
        } else {
            w.installScene(load->sceneId_);
            load->progress_.store(1.0f);
        }
        // Set last and for both outcomes, so whoever sees done_ also finds the final progress or
        // failure.
        load->done_.store(true);
    }
}

// Also true for a load that is fully built but still waiting for permission to activate.
bool SceneManager::hasPendingLoad() { return !state().pendingSync.empty() || !state().asyncLoads.empty(); }

void SceneManager::shutdown() {
    auto& s = state();
    for (auto& load : s.asyncLoads) {
        load->cancelled_.store(true);
        // Joined before the discard, because the worker may still be adding objects to that
        // record.
        if (load->worker_.joinable()) load->worker_.join();
        World::instance().discardScene(load->sceneId_);
        load->done_.store(true);
        load->failed_.store(true);
    }
    s.asyncLoads.clear();
    s.pendingSync.clear();
}

// Registering a key again replaces its preparer but keeps its place in the order. An empty
// preparer switches the key off, as prepareSteps skips it.
void SceneManager::addScenePreparer(const std::string& key, ScenePreparer preparer) {
    auto& s = state();
    std::lock_guard lock(s.preparersMutex);
    for (auto& [k, p] : s.preparers)
        if (k == key) {
            p = std::move(preparer);
            return;
        }
    s.preparers.emplace_back(key, std::move(preparer));
}

std::vector<SceneManager::PrepareStep> SceneManager::prepareSteps(int sceneId) {
    auto& s = state();
    std::vector<ScenePreparer> preparers;
    {
        // Copies under the lock and calls outside it: a preparer that registers another would
        // otherwise deadlock on this non-recursive mutex, and a slow one would block the other
        // threads.
        std::lock_guard lock(s.preparersMutex);
        for (const auto& [key, p] : s.preparers)
            if (p) preparers.push_back(p);
    }
    std::vector<PrepareStep> steps;
    for (const ScenePreparer& p : preparers)
        for (PrepareStep& step : p(sceneId))
            if (step) steps.push_back(std::move(step));
    return steps;
}

// Runs on the caller's thread, which is the worker for a threaded load, so preparers and their
// steps must be able to run away from the main thread.
void SceneManager::prepareScene(int sceneId) {
    for (const PrepareStep& step : prepareSteps(sceneId)) step();
}

int SceneManager::activeBuildIndex() {
    const SceneRecord* r = World::instance().currentScene();
    // Build indices are 0 or more in the build list, so -1 can't be mistaken for one of its
    // scenes.
    return r ? r->buildIndex : -1;
}

std::string SceneManager::activeSceneName() {
    const SceneRecord* r = World::instance().currentScene();
    return r ? r->name : "";
}

} // namespace ll
