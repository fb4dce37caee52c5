#include "platform/core/world.h"

#include <algorithm>

#include "platform/host/log.h"

namespace ll {

World& World::instance() {
    static World world;
    return world;
}

World::World() {
    auto persistent = std::make_unique<SceneRecord>();
    persistent->id = kPersistentScene;
    persistent->name = "DontDestroyOnLoad";
    scenes_.push_back(std::move(persistent));
    current_ = newSceneRecord("Untitled", "", -1);
}

bool componentAlive(ComponentHandle h, const Component* expected) {
    Component* c = World::instance().component(h);
    return c == expected && c && !c->isDestroyed();
}

// --- objects -------------------------------------------------------------------------------------

SceneObject World::createObject(const std::string& name, SceneObject parent, int sceneId) {
    std::lock_guard scenesLock(scenesMutex_);
    auto* d = new ObjectData();
    d->name = name;
    auto [index, gen] = objects_.allocate(d);
    d->self = SceneObject(index, gen);
    ObjectData* p = parent ? data(parent) : nullptr;
    if (p) {
        d->scene = p->scene;
        d->parent = parent;
        p->children.push_back(d->self);
        d->activeInHierarchy = p->activeInHierarchy;
    } else {
        d->scene = sceneId >= 0 ? sceneId : current_;
        if (SceneRecord* s = scene(d->scene)) s->roots.push_back(d->self);
        d->activeInHierarchy = d->scene == current_ || d->scene == kPersistentScene;
    }
    return d->self;
}

void World::setActive(SceneObject o, bool active) {
    ObjectData* d = data(o);
    if (!d) {
        Log::error("setActive on a destroyed object");
        return;
    }
    if (d->activeSelf == active) return;
    d->activeSelf = active;
    const ObjectData* p = d->parent ? data(d->parent) : nullptr;
    const bool sceneLive = d->scene == current_ || d->scene == kPersistentScene;
    refreshActive(o, p ? p->activeInHierarchy : sceneLive);
}

// Recomputes active-in-hierarchy below `o` and runs creation / enable / disable where it changed.
void World::refreshActive(SceneObject o, bool parentActive) {
    ObjectData* d = data(o);
    if (!d) return;
    const bool now = parentActive && d->activeSelf;
    if (now != d->activeInHierarchy) {
        d->activeInHierarchy = now;
        // Components first on activation (parents wake before children), children first on
        // deactivation.
        if (now) {
            for (size_t i = 0; i < d->components.size(); ++i) activateComponent(d->components[i]);
        }
        for (size_t i = 0; i < d->children.size(); ++i) refreshActive(d->children[i], now);
        if (!now) {
            for (Component* c : d->components) deactivateComponent(c);
        }
        return;
    }
    // No change here; children keep their state.
}

void World::activateComponent(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
        if (c->destroyed_) return;
        if (!c->startQueued_ && !c->started_) {
            c->startQueued_ = true;
            startQueue_.push_back(c->handle_);
        }
    }
    // awake() may have deactivated the object again.
    ObjectData* d = data(c->object_);
    if (c->enabled_ && d && d->activeInHierarchy && !c->listed_) {
        c->listed_ = true;
        addToHooks(c);
        c->onEnable();
    }
}

void World::deactivateComponent(Component* c) {
    if (c->destroyed_ || !c->awoken_ || !c->listed_) return;
    c->listed_ = false;
    removeFromHooks(c);
    c->onDisable();
}

void World::componentEnabledChanged(Component* c) {
    ObjectData* d = data(c->object_);
    if (!d || !d->activeInHierarchy || !c->awoken_) return;
    if (c->enabled_ && !c->listed_) {
        c->listed_ = true;
        addToHooks(c);
        c->onEnable();
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(c->handle_);
        }
    } else if (!c->enabled_ && c->listed_) {
        c->listed_ = false;
        removeFromHooks(c);
        c->onDisable();
    }
}

void World::addToHooks(Component* c) {
    for (int h = 0; h < 3; ++h) {
        if (!(c->hooks_ & (1u << h)) || c->hookSlot_[h] != -1) continue;
        c->hookSlot_[h] = static_cast<int>(hookLists_[h].size());
        hookLists_[h].push_back(c);
    }
}

void World::removeFromHooks(Component* c) {
    for (int h = 0; h < 3; ++h) {
        if (c->hookSlot_[h] == -1) continue;
        hookLists_[h][c->hookSlot_[h]] = nullptr;
        c->hookSlot_[h] = -1;
        hooksDirty_[h] = true;
    }
}

void World::compactHooks() {
    for (int h = 0; h < 3; ++h) {
        if (!hooksDirty_[h]) continue;
        auto& list = hookLists_[h];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->hookSlot_[h] = static_cast<int>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        hooksDirty_[h] = false;
    }
}

void World::setParent(SceneObject o, SceneObject parent, bool keepWorld) {
    std::lock_guard scenesLock(scenesMutex_);
    ObjectData* d = data(o);
    if (!d) {
        Log::error("setParent on a destroyed object");
        return;
    }
    ObjectData* np = parent ? data(parent) : nullptr;
    if (parent && !np) {
        Log::error("setParent to a destroyed object");
        return;
    }
    // Refuse cycles.
    for (SceneObject a = parent; a; a = data(a)->parent)
        if (a == o) {
            Log::error("setParent would make " + d->name + " its own ancestor");
            return;
        }
    const Vec3 wp = o.position();
    const Quat wr = o.rotation();
    if (ObjectData* op = d->parent ? data(d->parent) : nullptr) {
        auto& ch = op->children;
        ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
    } else if (SceneRecord* s = scene(d->scene)) {
        auto& r = s->roots;
        r.erase(std::remove(r.begin(), r.end(), o), r.end());
    }
    d->parent = parent;
    if (np) {
        np->children.push_back(o);
        d->scene = np->scene;
    } else if (SceneRecord* s = scene(d->scene)) {
        s->roots.push_back(o);
    }
    if (keepWorld) {
        o.setPosition(wp);
        o.setRotation(wr);
    }
    const bool parentActive = np ? np->activeInHierarchy : (d->scene == current_ || d->scene == kPersistentScene);
    refreshActive(o, parentActive);
}

void World::destroy(SceneObject o) {
    ObjectData* d = data(o);
    if (!d) {
        Log::error("destroy on an object that is already gone");
        return;
    }
    if (d->destroyPending) return;
    d->destroyPending = true;
    pendingDestroy_.push_back(o);
}

void World::dontDestroyOnLoad(SceneObject o) {
    std::lock_guard scenesLock(scenesMutex_);
    ObjectData* d = data(o);
    if (!d) {
        Log::error("dontDestroyOnLoad on a destroyed object");
        return;
    }
    // Only whole trees survive: mark the root of the hierarchy.
    SceneObject root = o;
    while (data(root)->parent) root = data(root)->parent;
    ObjectData* r = data(root);
    if (r->scene == kPersistentScene) return;
    if (SceneRecord* s = scene(r->scene)) {
        auto& roots = s->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
    std::function<void(SceneObject)> mark = [&](SceneObject x) {
        ObjectData* xd = data(x);
        xd->scene = kPersistentScene;
        for (auto c : xd->children) mark(c);
    };
    mark(root);
    scene(kPersistentScene)->roots.push_back(root);
}

void World::processDestroys() {
    // Destroying may mark more objects (onDestroy of a component); loop until settled.
    for (int guard = 0; guard < 16 && !pendingDestroy_.empty(); ++guard) {
        std::vector<SceneObject> batch;
        batch.swap(pendingDestroy_);
        for (SceneObject o : batch)
            if (data(o)) destroyNow(o, true);
    }
    compactHooks();
}

void World::destroyNow(SceneObject o, bool detach) {
    ObjectData* d = data(o);
    if (!d) return;
    // Children first.
    std::vector<SceneObject> children = d->children;
    for (SceneObject c : children) destroyNow(c, false);
    d = data(o);
    if (!d) return;
    for (Component* c : d->components) {
        if (c->destroyed_) continue;
        if (c->awoken_) {
            if (c->listed_) {
                c->listed_ = false;
                removeFromHooks(c);
                c->onDisable();
            }
            c->onDestroy();
        }
        c->destroyed_ = true;
    }
    if (detach) {
        if (ObjectData* p = d->parent ? data(d->parent) : nullptr) {
            auto& ch = p->children;
            ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
        } else if (SceneRecord* s = scene(d->scene)) {
            auto& r = s->roots;
            r.erase(std::remove(r.begin(), r.end(), o), r.end());
        }
    }
    for (Component* c : d->components) {
        removeFromHooks(c);
        components_.release(c->handle_.index);
    }
    d->components.clear();
    objects_.release(o.index());
}

// --- components ------------------------------------------------------------------------------------

Component* World::addComponent(SceneObject o, std::unique_ptr<Component> c, const TypeInfo* type) {
    ObjectData* d = data(o);
    if (!d || !c) return nullptr;
    Component* raw = c.release();
    auto [index, gen] = components_.allocate(raw);
    raw->handle_ = ComponentHandle{index, gen};
    raw->object_ = o;
    raw->type_ = type;
    raw->hooks_ = type ? type->hooks : 0;
    d->components.push_back(raw);
    if (d->activeInHierarchy) activateComponent(raw);
    return raw;
}

// --- lookups -----------------------------------------------------------------------------------------

void World::visit(SceneObject o, const std::function<bool(SceneObject)>& fn) const {
    ObjectData* d = data(o);
    if (!d) return;
    if (!fn(o)) return;
    for (size_t i = 0; i < d->children.size(); ++i) visit(d->children[i], fn);
}

std::vector<SceneObject> World::roots() const {
    std::lock_guard scenesLock(scenesMutex_);
    std::vector<SceneObject> out;
    for (const auto& s : scenes_)
        if (s->id == current_) out.insert(out.end(), s->roots.begin(), s->roots.end());
    for (const auto& s : scenes_)
        if (s->id == kPersistentScene) out.insert(out.end(), s->roots.begin(), s->roots.end());
    return out;
}

void World::forEachObject(const std::function<void(SceneObject)>& fn) const {
    for (SceneObject r : roots()) visit(r, [&](SceneObject o) { fn(o); return true; });
}

SceneObject World::findWithTag(std::string_view tag) const {
    SceneObject found;
    for (SceneObject r : roots()) {
        visit(r, [&](SceneObject o) {
            if (found) return false;
            ObjectData* d = data(o);
            if (!d->activeInHierarchy) return false;
            if (d->tag == tag && !d->destroyPending) found = o;
            return !found;
        });
        if (found) break;
    }
    return found;
}

std::vector<SceneObject> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject> out;
    forEachObject([&](SceneObject o) {
        ObjectData* d = data(o);
        if (d->activeInHierarchy && d->tag == tag && !d->destroyPending) out.push_back(o);
    });
    return out;
}

Component* World::findComponent(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    for (SceneObject r : roots()) {
        visit(r, [&](SceneObject o) {
            if (found) return false;
            ObjectData* d = data(o);
            if (!includeInactive && !d->activeInHierarchy) return false;
            for (Component* c : d->components)
                if (!c->destroyed_ && type.isInstance(c) && (includeInactive || c->enabled_)) {
                    found = c;
                    break;
                }
            return !found;
        });
        if (found) break;
    }
    return found;
}

std::vector<Component*> World::findComponents(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    for (SceneObject r : roots()) {
        visit(r, [&](SceneObject o) {
            ObjectData* d = data(o);
            if (!includeInactive && !d->activeInHierarchy) return false;
            for (Component* c : d->components)
                if (!c->destroyed_ && type.isInstance(c) && (includeInactive || c->enabled_)) out.push_back(c);
            return true;
        });
    }
    return out;
}

SceneObject World::findPath(std::string_view path) const {
    if (path.empty() || path[0] != '/') return {};
    std::string_view rest = path.substr(1);
    const size_t slash = rest.find('/');
    const std::string_view first = rest.substr(0, slash);
    for (SceneObject r : roots()) {
        ObjectData* d = data(r);
        if (!d || d->name != first) continue;
        if (slash == std::string_view::npos) return r;
        SceneObject f = r.find(rest.substr(slash + 1));
        if (f) return f;
    }
    return {};
}

// --- scenes --------------------------------------------------------------------------------------------

int World::newSceneRecord(const std::string& name, const std::string& file, int buildIndex) {
    std::lock_guard scenesLock(scenesMutex_);
    auto s = std::make_unique<SceneRecord>();
    s->id = nextSceneId_++;
    s->name = name;
    s->file = file;
    s->buildIndex = buildIndex;
    const int id = s->id;
    scenes_.push_back(std::move(s));
    return id;
}

SceneRecord* World::scene(int id) {
    std::lock_guard scenesLock(scenesMutex_);
    for (auto& s : scenes_)
        if (s->id == id) return s.get();
    return nullptr;
}

const SceneRecord* World::currentScene() const {
    std::lock_guard scenesLock(scenesMutex_);
    for (auto& s : scenes_)
        if (s->id == current_) return s.get();
    return nullptr;
}

void World::installScene(int sceneId) {
    std::lock_guard scenesLock(scenesMutex_);
    // Whatever was marked during the frame goes first, then the old scene.
    processDestroys();
    if (SceneRecord* old = current_ ? scene(current_) : nullptr) {
        std::vector<SceneObject> roots = old->roots;
        for (SceneObject r : roots) destroyNow(r, true);
        const int oldId = old->id;
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->id == oldId; }), scenes_.end());
    }
    processDestroys();
    current_ = sceneId;
    SceneRecord* s = scene(sceneId);
    if (!s) return;
    std::vector<SceneObject> roots = s->roots;
    for (SceneObject r : roots) {
        ObjectData* d = data(r);
        if (d) {
            d->activeInHierarchy = false;
            refreshActive(r, true);
        }
    }
    compactHooks();
}

void World::discardScene(int sceneId) {
    std::lock_guard scenesLock(scenesMutex_);
    SceneRecord* s = scene(sceneId);
    if (!s || sceneId == current_ || sceneId == kPersistentScene) return;
    std::vector<SceneObject> roots = s->roots;
    for (SceneObject r : roots) destroyNow(r, true);
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& x) { return x->id == sceneId; }), scenes_.end());
}

void World::reset() {
    std::lock_guard scenesLock(scenesMutex_);
    processDestroys();
    for (auto& s : scenes_) {
        std::vector<SceneObject> roots = s->roots;
        for (SceneObject r : roots) destroyNow(r, true);
    }
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [](auto& s) { return s->id != kPersistentScene; }), scenes_.end());
    startQueue_.clear();
    compactHooks();
    current_ = newSceneRecord("Untitled", "", -1);
}

// --- lifecycle steps ------------------------------------------------------------------------------------

void World::runStarts() {
    // Components created by a start() join the same pass; bounded so a start that keeps adding
    // components cannot hang the frame.
    for (int pass = 0; pass < 8 && !startQueue_.empty(); ++pass) {
        std::vector<ComponentHandle> queue;
        queue.swap(startQueue_);
        for (ComponentHandle h : queue) {
            Component* c = component(h);
            if (!c || c->destroyed_ || c->started_) continue;
            if (!c->isActiveAndEnabled()) {
                startQueue_.push_back(h);   // waits for activation
                continue;
            }
            c->started_ = true;
            c->startQueued_ = false;
            c->start();
        }
        // Only loop again for components newly queued by this pass.
        bool fresh = false;
        for (ComponentHandle h : startQueue_) {
            Component* c = component(h);
            if (c && !c->started_ && c->isActiveAndEnabled()) { fresh = true; break; }
        }
        if (!fresh) break;
    }
}

void World::runHook(int hook) {
    auto& list = hookLists_[hook];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        switch (hook) {
            case 0: c->update(); break;
            case 1: c->fixedUpdate(); break;
            default: c->lateUpdate(); break;
        }
    }
    compactHooks();
}

void World::runUpdates() { runHook(0); }
void World::runFixedUpdates() { runHook(1); }
void World::runLateUpdates() { runHook(2); }

} // namespace ll
