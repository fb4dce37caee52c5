#include "platform/core/scene_manager.h"

#include <cstdlib>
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
    std::vector<std::pair<std::string, SceneManager::ScenePreparer>> preparers;
};

State& state() {
    static State s;
    return s;
}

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

const BuildEntry* BuildList::first() const {
    const BuildEntry* best = nullptr;
    for (const auto& e : entries_)
        if (!best || e.index < best->index) best = &e;
    return best;
}

// --- async handle ------------------------------------------------------------------------------------

AsyncLoad::~AsyncLoad() {
    cancelled_.store(true);
    if (worker_.joinable()) worker_.join();
}

std::string AsyncLoad::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

// --- scene manager ------------------------------------------------------------------------------------

std::string SceneManager::contentDir() {
    auto& s = state();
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

BuildList& SceneManager::buildList() { return state().buildList; }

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
    load->sceneId_ = World::instance().newSceneRecord(name, load->file_, e->index);
    AsyncLoad* raw = load.get();
#ifdef __EMSCRIPTEN__
    // No threads in a browser page: the same stages, one a frame, at the ends of the frames.
    load->nextStage_ = [raw, stage = 0, parsed = std::shared_ptr<const ParsedScene>()]() mutable {
        return runLoadStage(*raw, stage++, parsed);
    };
#else
    load->worker_ = std::thread([raw] {
        std::shared_ptr<const ParsedScene> parsed;
        for (int stage = 0; runLoadStage(*raw, stage, parsed); ++stage) {
        }
    });
#endif
    state().asyncLoads.push_back(load);
    return load;
}

// One stage of an asynchronous load (0: read and parse, 1: build the objects, 2: prepare the
// scene); false once the load is built or has failed.
bool SceneManager::runLoadStage(AsyncLoad& load, int stage, std::shared_ptr<const ParsedScene>& parsed) {
    std::string error;
    bool ok = true;
    bool last = false;
    switch (stage) {
    case 0:
        load.progress_.store(0.05f);
        parsed = parseSceneFile(load.file_, error);
        ok = parsed != nullptr;
        if (ok) load.progress_.store(0.4f);
        break;
    case 1:
        ok = buildScene(*parsed, load.sceneId_, error,
                        // Objects take it to 0.85; 0.9 only once the fields are set too,
                        // so 0.9 always means a complete scene waiting to be swapped in.
                        [&load](float f) { load.progress_.store(0.4f + 0.45f * f); }, &load.cancelled_);
        break;
    default:
        if (!load.cancelled_.load()) SceneManager::prepareScene(load.sceneId_);
        last = true;
        break;
    }
    if (!ok) {
        std::lock_guard lock(load.errorMutex_);
        load.error_ = error;
        load.failed_.store(true);
    } else if (last) {
        load.progress_.store(0.9f);
    }
    if (!ok || last) {
        load.built_.store(true);
        return false;
    }
    return true;
}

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
    state().pendingSync.clear();
    return buildAndInstall(resolveFile(*e), name, e->index, error);
}

bool SceneManager::loadSceneFileNow(const std::string& path, const std::string& name, int buildIndex, std::string& error) {
    return buildAndInstall(path, name, buildIndex, error);
}

void SceneManager::processEndOfFrame() {
    auto& s = state();
    World& w = World::instance();
    w.processDestroys();
    // Loads built in stages on this thread: one stage each frame.
    for (size_t i = 0; i < s.asyncLoads.size(); ++i) {
        std::shared_ptr<AsyncLoad> load = s.asyncLoads[i];
        if (load->nextStage_ && !load->nextStage_()) load->nextStage_ = nullptr;
    }
    if (!s.pendingSync.empty()) {
        const std::string name = s.pendingSync;
        s.pendingSync.clear();
        std::string error;
        if (!loadSceneNow(name, error)) Log::error("Loading scene '" + name + "' failed: " + error);
    }
    for (size_t i = 0; i < s.asyncLoads.size();) {
        // A copy, not a reference into the list: the new scene's creation steps may start
        // another load, which grows (and may move) the list while this one is installed.
        std::shared_ptr<AsyncLoad> load = s.asyncLoads[i];
        if (!load->built_.load() || (!load->failed_.load() && !load->allowActivation_.load())) {
            ++i;
            continue;
        }
        if (load->worker_.joinable()) load->worker_.join();
        s.asyncLoads.erase(s.asyncLoads.begin() + static_cast<long>(i));
        if (load->failed_.load()) {
            Log::error("Loading scene '" + load->name_ + "' failed: " + load->error());
            w.discardScene(load->sceneId_);
        } else {
            w.installScene(load->sceneId_);
            load->progress_.store(1.0f);
        }
        load->done_.store(true);
    }
}

bool SceneManager::hasPendingLoad() { return !state().pendingSync.empty() || !state().asyncLoads.empty(); }

void SceneManager::shutdown() {
    auto& s = state();
    for (auto& load : s.asyncLoads) {
        load->cancelled_.store(true);
        if (load->worker_.joinable()) load->worker_.join();
        World::instance().discardScene(load->sceneId_);
        load->done_.store(true);
        load->failed_.store(true);
    }
    s.asyncLoads.clear();
    s.pendingSync.clear();
}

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

void SceneManager::prepareScene(int sceneId) {
    auto& s = state();
    std::vector<ScenePreparer> preparers;
    {
        std::lock_guard lock(s.preparersMutex);
        for (const auto& [key, p] : s.preparers)
            if (p) preparers.push_back(p);
    }
    for (const ScenePreparer& p : preparers) p(sceneId);
}

int SceneManager::activeBuildIndex() {
    const SceneRecord* r = World::instance().currentScene();
    return r ? r->buildIndex : -1;
}

std::string SceneManager::activeSceneName() {
    const SceneRecord* r = World::instance().currentScene();
    return r ? r->name : "";
}

} // namespace ll
