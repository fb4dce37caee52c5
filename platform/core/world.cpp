/*
 * Owns the live object tree and its components, and drives their lifecycle. A component enters
 * through addComponent, is woken by activateComponent once its object is active in the hierarchy,
 * waits in startQueue_ for runStarts, and is then called through the step lists that runHook
 * walks. Activity changes funnel through refreshActive, and removal goes through the pending list
 * into destroyNow. Callbacks may re-enter at nearly any point, so loops work on swapped or copied
 * lists, or re-read state by index, and flags are set before the callback they guard. Two scene
 * ids count as showing: current_ and the persistent one.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/enabled_list.h"
#include "platform/core/reflection.h"
#include "platform/host/log.h"

namespace ll {

// The function-local static is built on first use, and C++ guarantees that concurrent first calls
// construct it once.
World& World::instance() {
    static World world;
    return world;
}

// The persistent record takes the fixed id 1 without going through newSceneRecord. The counter
// starts at 2, so "Untitled" becomes scene 2 and current_ is valid before the first load.
World::World() {
    auto persistent = std::make_unique<SceneRecord>();
    persistent->id = kPersistentScene;
    persistent->name = "DontDestroyOnLoad";
    scenes_.push_back(std::move(persistent));
    current_ = newSceneRecord("Untitled", "", -1);
}

// The stored pointer is only compared, not followed, so it may dangle: the handle lookup decides
// whether the component still exists. A component counts as alive during its own onDestroy,
// because destroyNow sets the flag after that call.
bool componentAlive(ComponentHandle h, const Component* expected) {
    Component* c = World::instance().component(h);
    return c == expected && c && !c->isDestroyed();
}

// --- objects -------------------------------------------------------------------------------------

SceneObject World::createObject(const std::string& name, SceneObject parent, int sceneId) {
    // The mutex is recursive, so the scene() call below can take it again while the root list is
    // being changed.
    std::lock_guard scenesLock(scenesMutex_);
    auto* d = new ObjectData();
    d->name = name;
    auto [index, gen] = objects_.allocate(d);
    d->self = SceneObject(index, gen);
    // A parent handle that no longer resolves is treated like no parent: the object becomes a root
    // and its parent field stays empty.
    ObjectData* p = parent ? data(parent) : nullptr;
    if (p) {
        // The parent's scene wins over the sceneId argument, which keeps a tree within one scene.
        d->scene = p->scene;
        d->parent = parent;
        p->children.push_back(d->self);
        d->activeInHierarchy = p->activeInHierarchy;
    } else {
        d->scene = sceneId >= 0 ? sceneId : current_;
        if (SceneRecord* s = scene(d->scene)) s->roots.push_back(d->self);
        // Set directly, without refreshActive, because a new object has no components to wake. A
        // root made for scene 5 while scene 2 is current starts inactive and is switched on by
        // installScene(5).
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
    // Repeating the current value runs no callbacks. The comparison is with the object's own flag,
    // not with its state in the hierarchy.
    if (d->activeSelf == active) return;
    d->activeSelf = active;
    const ObjectData* p = d->parent ? data(d->parent) : nullptr;
    const bool sceneLive = d->scene == current_ || d->scene == kPersistentScene;
    // Under an inactive parent only the flag is recorded: refreshActive computes false as before
    // and stops. The components wake later, when the parent is switched on. A root has its scene
    // in place of a parent.
    refreshActive(o, p ? p->activeInHierarchy : sceneLive);
}

// Recomputes active-in-hierarchy below `o` and runs creation / enable / disable where it changed.
void World::refreshActive(SceneObject o, bool parentActive) {
    ObjectData* d = data(o);
    if (!d) return;
    const bool now = parentActive && d->activeSelf;
    // Children depend on their parent only through this value, so when it stays the same the
    // subtree needs no visit. It also makes a repeated call harmless.
    if (now != d->activeInHierarchy) {
        d->activeInHierarchy = now;
        // Components first on activation (parents wake before children), children first on
        // deactivation. A creation or disable step may switch this object again; the nested call
        // has then done the work, so each step below looks at the state as it is now, not as it
        // was when this call began (else a child would wake under a parent that awake() just
        // hid, and the parent's other components would wake while it is inactive).
        if (now) {
            for (size_t i = 0; i < d->components.size() && d->activeInHierarchy; ++i) activateComponent(d->components[i]);
            // The object was switched off from within one of its own components. The nested call
            // has already delisted what was enabled, and the children had not been reached.
            if (!d->activeInHierarchy) return;
        }
        // The live flag is passed and read anew for each child, so if one child's awake() turns
        // this object off, the siblings after it are not woken.
        for (size_t i = 0; i < d->children.size(); ++i) refreshActive(d->children[i], d->activeInHierarchy);
        if (!d->activeInHierarchy) {
            for (size_t i = 0; i < d->components.size(); ++i) deactivateComponent(d->components[i]);
        }
        return;
    }
    // No change here; children keep their state.
}

// Takes a component as far as its current state allows: awake() once in its lifetime, then listing
// and onEnable() if it is enabled. A disabled component on an active object is still awakened and
// queued for start; runStarts holds it back until it is enabled.
void World::activateComponent(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        // Set before the call so that an awake() which toggles its own object does not get awake()
        // a second time through the nested refreshActive.
        c->awoken_ = true;
        c->awake();
        if (c->destroyed_) return;
        // The enabled flag may have been toggled during awake(), in which case
        // componentEnabledChanged has queued the start already. The check keeps the handle from
        // entering the queue twice.
        if (!c->startQueued_ && !c->started_) {
            c->startQueued_ = true;
            startQueue_.push_back(c->handle_);
        }
    }
    // awake() may have deactivated the object again.
    ObjectData* d = data(c->object_);
    if (c->enabled_ && d && d->activeInHierarchy && !c->listed_) {
        // Flag and step lists are updated before onEnable(), so a component that disables itself
        // there is taken out again by the ordinary path.
        c->listed_ = true;
        addToHooks(c);
        c->onEnable();
    }
}

// onDisable() goes only to a component that is listed, which pairs it with an earlier onEnable().
// The listed_ test also makes a second call do nothing.
void World::deactivateComponent(Component* c) {
    if (c->destroyed_ || !c->awoken_ || !c->listed_) return;
    c->listed_ = false;
    removeFromHooks(c);
    c->onDisable();
}

// Expects enabled_ to hold the new value already. On an inactive object, or before awake(),
// nothing happens here, because activateComponent reads the flag when the time comes.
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

// Bit h of hooks_ selects step list h, using the same numbers as runHook: a value of 5, binary
// 101, joins lists 0 and 2 but not 1. A slot of -1 means the component is not in that list, so
// adding twice has no effect.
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
        // The entry is emptied rather than erased, so a walk in progress keeps its indices and the
        // other components keep their slots. compactHooks closes the hole later.
        hookLists_[h][c->hookSlot_[h]] = nullptr;
        c->hookSlot_[h] = -1;
        hooksDirty_[h] = true;
    }
}

void World::compactHooks() {
    // Compacting shifts entries under a running step (a scene installed from inside an update):
    // the walk's indices would skip or repeat components. The walk compacts when it is done.
    if (iterating_ > 0) return;
    for (int h = 0; h < 3; ++h) {
        if (!hooksDirty_[h]) continue;
        auto& list = hookLists_[h];
        // Slides the remaining entries down in order and rewrites their slots. With the list A,
        // null, B, the component B moves from slot 2 to slot 1 and the list shrinks to two
        // entries.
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

// Works in a fixed order: refuse bad requests, unlink, link, restore the pose, then refresh
// activity. Callbacks from the refresh therefore see the finished tree. An empty parent turns the
// object into a root of the scene it is already in.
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
    // Read while the old parent is still linked; with keepWorld the values are written back once
    // the new parent is in place. Only position and rotation are carried over this way, not scale.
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
    ++d->poseVersion;
    if (np && np->scene != d->scene) {
        // The whole subtree changes scene, not only its top: a descendant left behind would
        // survive (or not) a load on its own and turn into a root of the wrong scene.
        std::function<void(SceneObject)> move = [&](SceneObject x) {
            ObjectData* xd = data(x);
            xd->scene = np->scene;
            for (SceneObject c : xd->children) move(c);
        };
        move(o);
    }
    if (np) {
        np->children.push_back(o);
    } else if (SceneRecord* s = scene(d->scene)) {
        s->roots.push_back(o);
    }
    if (keepWorld) {
        o.setPosition(wp);
        o.setRotation(wr);
    }
    // Moving under an inactive parent, or into a scene that is not showing, runs the disable
    // steps, and the opposite move runs creation or enabling.
    const bool parentActive = np ? np->activeInHierarchy : (d->scene == current_ || d->scene == kPersistentScene);
    refreshActive(o, parentActive);
}

// Only marks the object: it stays resolvable and keeps running until processDestroys. The pending
// flag keeps a second request in the same frame from queueing it twice.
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
    // Already persistent, so returning here keeps the root from being listed a second time.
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
    // This record can be used without a check: the constructor makes it, and both discardScene and
    // reset leave it in place.
    scene(kPersistentScene)->roots.push_back(root);
}

void World::processDestroys() {
    // Destroying may mark more objects (onDestroy of a component); loop until settled.
    for (int guard = 0; guard < 16 && !pendingDestroy_.empty(); ++guard) {
        std::vector<SceneObject> batch;
        // Swapping gives callbacks an empty list to add to while the batch is walked. Marks still
        // left after 16 rounds stay queued for the next call.
        batch.swap(pendingDestroy_);
        // An object can be gone by its turn, for example when its parent stood earlier in the same
        // batch, hence the lookup before destroying.
        for (SceneObject o : batch)
            if (data(o)) destroyNow(o, true);
    }
    compactHooks();
}

// Tears down a subtree from the leaves up, so a child's onDestroy() still finds its parent alive.
// Pass detach as false when the list holding the object is being discarded by the caller, as with
// children here and roots of an unloaded scene; that saves a search per object.
void World::destroyNow(SceneObject o, bool detach) {
    ObjectData* d = data(o);
    if (!d) return;
    // Children first.
    std::vector<SceneObject> children = d->children;
    for (SceneObject c : children) destroyNow(c, false);
    // Looked up again because the children's callbacks have run in between.
    d = data(o);
    if (!d) return;
    // Index loop: an onDisable/onDestroy may add a component to this object.
    for (size_t i = 0; i < d->components.size(); ++i) {
        Component* c = d->components[i];
        if (c->destroyed_) continue;
        // A component that was never awakened is dropped without callbacks. One that was gets
        // onDisable() first if it is listed, then onDestroy().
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
    // Slots are released only after each component has had its callbacks, so siblings can still be
    // reached from onDestroy(). The second removeFromHooks matters when onDestroy() enabled its
    // component again: that would have put it back into the step lists, leaving a pointer to a
    // released component.
    for (Component* c : d->components) {
        removeFromHooks(c);
        components_.release(c->handle_.index);
    }
    d->components.clear();
    // Last, since everything above still needs d and the handle to resolve.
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
    // Without type information the component joins no step list, though awake, enable and start
    // still apply.
    raw->hooks_ = type ? type->hooks : 0;
    // Listed on the object before activation, so a lookup made from inside awake() can find it.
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

// Returns a copy made under the lock, which lets callers run callbacks without holding it. The two
// passes put the current scene's roots first, whatever the order of the records.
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
    // The constant true means inactive objects and their subtrees are visited as well.
    for (SceneObject r : roots()) visit(r, [&](SceneObject o) { fn(o); return true; });
}

void World::forEachObjectInScene(int sceneId, const std::function<void(SceneObject)>& fn) const {
    std::vector<SceneObject> roots;
    {
        // The lock covers only the copying of the root list and is released before fn runs.
        std::lock_guard scenesLock(scenesMutex_);
        if (const SceneRecord* s = findScene(sceneId)) roots = s->roots;
    }
    for (SceneObject r : roots) visit(r, [&](SceneObject o) { fn(o); return true; });
}

SceneObject World::findWithTag(std::string_view tag) const {
    SceneObject found;
    for (SceneObject r : roots()) {
        visit(r, [&](SceneObject o) {
            // Ends the search: once something is found, each remaining sibling is turned away here
            // and the outer loop breaks.
            if (found) return false;
            ObjectData* d = data(o);
            if (!d->activeInHierarchy) return false;
            // An object marked for destruction is passed over, but its children are still
            // searched.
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

// Without includeInactive a match needs both an active object and an enabled component, and
// inactive subtrees are skipped whole. With it, both conditions are dropped.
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

namespace {

// Where a component stands in scene order: root index, child indices, then its place among its
// object's components. False when its object is not under one of the given roots (a scene that is
// not showing).
bool sceneOrderKey(const Component* c, const std::vector<SceneObject>& roots, std::vector<int>& key) {
    key.clear();
    SceneObject o = c->object();
    const std::vector<Component*>& comps = o.components();
    key.push_back(static_cast<int>(std::find(comps.begin(), comps.end(), c) - comps.begin()));
    // After the reversal this -1 stands between the object's path and the component index. Child
    // indices start at 0, so an object's own components sort before those of its children.
    key.push_back(-1);
    // Climbs to the root, recording the child index at each level; o trails one step behind p and
    // ends as the root. Component 2 on child 1 of root 0 collects 2, -1, 1, 0, which reverses to
    // 0, 1, -1, 2. Component 0 on that root gets 0, -1, 0 and sorts ahead of it.
    for (SceneObject p = o.parent(); p; o = p, p = p.parent()) {
        const int n = p.childCount();
        for (int i = 0; i < n; ++i)
            if (p.child(i) == o) {
                key.push_back(i);
                break;
            }
    }
    const auto root = std::find(roots.begin(), roots.end(), o);
    if (root == roots.end()) return false;
    key.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(key.begin(), key.end());
    return true;
}

} // namespace

// Step lists are in order of enabling, not of the tree, so callers that need tree order sort
// through here. Destroyed, disabled and inactive components are dropped, as are those outside the
// showing roots. The vector keys compare lexicographically, which gives depth-first order.
std::vector<Component*> inSceneOrder(const std::vector<Component*>& listed) {
    std::vector<Component*> out;
    if (listed.empty()) return out;
    const std::vector<SceneObject> roots = World::instance().roots();
    std::vector<std::pair<std::vector<int>, Component*>> keyed;
    keyed.reserve(listed.size());
    std::vector<int> key;
    for (Component* c : listed) {
        if (c->isDestroyed() || !c->enabled() || !c->object().activeInHierarchy()) continue;
        if (sceneOrderKey(c, roots, key)) keyed.emplace_back(key, c);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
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

// Only paths with a leading slash are accepted; others give an empty object. For
// "/Root/Child/Leaf" the first part is "Root" and the root is asked for "Child/Leaf".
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
        // Several roots may share a name, so a failed search below one goes on to the next.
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
    // Records are held by unique_ptr, so a SceneRecord pointer stays valid when this vector grows.
    scenes_.push_back(std::move(s));
    return id;
}

const SceneRecord* World::findScene(int id) const {
    std::lock_guard scenesLock(scenesMutex_);
    for (auto& s : scenes_)
        if (s->id == id) return s.get();
    return nullptr;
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
    // current_ keeps the old id during the unload, so a root created by an onDestroy() lands in
    // old->roots and is caught by the next round. An id of 0 means there is no scene to unload.
    if (SceneRecord* old = current_ ? scene(current_) : nullptr) {
        // The record goes as a whole, so roots are not erased one by one (quadratic in roots).
        // An onDestroy that creates an object in the scene being unloaded gets it unloaded too,
        // instead of leaving it alive without a scene.
        for (int guard = 0; guard < 16 && !old->roots.empty(); ++guard) {
            std::vector<SceneObject> roots;
            roots.swap(old->roots);
            for (SceneObject r : roots) destroyNow(r, false);
        }
        // Copied out because the erase destroys the record while the predicate is still being
        // applied to the others.
        const int oldId = old->id;
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->id == oldId; }), scenes_.end());
    }
    // Handles what the unload callbacks marked, including persistent objects, before the new scene
    // wakes.
    processDestroys();
    // Must come before the activation below: roots created by an awake() without a parent go into
    // current_ and start out active only there.
    current_ = sceneId;
    SceneRecord* s = scene(sceneId);
    if (!s) return;
    // A copy, since awake() may add or remove roots during the loop.
    std::vector<SceneObject> roots = s->roots;
    for (SceneObject r : roots) {
        // A root an earlier creation step already switched on is left as it is.
        if (data(r)) refreshActive(r, true);
    }
    compactHooks();
}

// The current and persistent scenes are refused. Components that were never awakened go without
// onDisable() or onDestroy().
void World::discardScene(int sceneId) {
    std::lock_guard scenesLock(scenesMutex_);
    SceneRecord* s = scene(sceneId);
    if (!s || sceneId == current_ || sceneId == kPersistentScene) return;
    std::vector<SceneObject> roots;
    roots.swap(s->roots);
    for (SceneObject r : roots) destroyNow(r, false);
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& x) { return x->id == sceneId; }), scenes_.end());
}

void World::reset() {
    std::lock_guard scenesLock(scenesMutex_);
    processDestroys();
    // Indexed with the size re-read, so a record added by a callback does not invalidate the loop.
    // The persistent scene is emptied too, but its record is kept.
    for (size_t i = 0; i < scenes_.size(); ++i) {
        std::vector<SceneObject> roots;
        roots.swap(scenes_[i]->roots);
        for (SceneObject r : roots) destroyNow(r, false);
    }
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [](auto& s) { return s->id != kPersistentScene; }), scenes_.end());
    startQueue_.clear();
    compactHooks();
    // The id counter is not rewound, so an old scene id cannot come to mean the new one: if only
    // the initial scene 2 existed, the fresh scene gets 3.
    current_ = newSceneRecord("Untitled", "", -1);
}

// --- debug ---------------------------------------------------------------------------------------------

bool World::checkConsistency(std::string& report) const {
    std::lock_guard scenesLock(scenesMutex_);
    // The caller's report may already hold text, so success is judged by whether this call made it
    // longer.
    const size_t before = report.size();
    auto fault = [&](const std::string& line) { report += line + "\n"; };
    auto label = [&](const ObjectData* d) {
        return "'" + d->name + "' (" + std::to_string(d->self.index()) + ":" + std::to_string(d->self.generation()) + ")";
    };
    auto count = [](const std::vector<SceneObject>& v, SceneObject o) { return std::count(v.begin(), v.end(), o); };

    const uint32_t used = objects_.capacityUsed();
    for (uint32_t i = 0; i < used; ++i) {
        const ObjectData* d = objects_.at(i);
        if (!d) continue;
        // The later checks look the object up by its handle, so once that fails they would only
        // add misleading lines.
        if (d->self.index() != i || data(d->self) != d) {
            fault("object " + label(d) + " does not resolve through its own handle");
            continue;
        }
        const SceneRecord* rec = findScene(d->scene);
        if (!rec) fault("object " + label(d) + " belongs to scene " + std::to_string(d->scene) + ", which has no record");
        // The same rule as in createObject and setActive: a root's parent state is whether its
        // scene is showing.
        bool parentActive = d->scene == current_ || d->scene == kPersistentScene;
        if (d->parent) {
            const ObjectData* p = data(d->parent);
            if (!p) {
                fault("object " + label(d) + " has a destroyed parent");
            } else {
                if (count(p->children, d->self) != 1)
                    fault("object " + label(d) + " is listed " + std::to_string(count(p->children, d->self)) +
                          " times among the children of its parent " + label(p));
                if (p->scene != d->scene)
                    fault("object " + label(d) + " is in scene " + std::to_string(d->scene) + " but its parent " + label(p) +
                          " is in scene " + std::to_string(p->scene));
                parentActive = p->activeInHierarchy;
            }
            if (rec && count(rec->roots, d->self) != 0) fault("object " + label(d) + " has a parent but is listed as a root");
        } else if (rec && count(rec->roots, d->self) != 1) {
            fault("root " + label(d) + " is listed " + std::to_string(count(rec->roots, d->self)) + " times in the roots of scene " +
                  rec->name);
        }
        if (d->activeInHierarchy != (parentActive && d->activeSelf))
            fault("object " + label(d) + " is " + (d->activeInHierarchy ? "active" : "inactive") +
                  " in the hierarchy against its own flag and its parent's");
        for (SceneObject c : d->children) {
            const ObjectData* cd = data(c);
            if (!cd) fault("object " + label(d) + " lists a destroyed child");
            else if (cd->parent != d->self) fault("child " + label(cd) + " of " + label(d) + " names another parent");
        }
        for (const Component* c : d->components) {
            if (!c) {
                fault("object " + label(d) + " lists an empty component");
                continue;
            }
            const std::string what = "component " + c->typeName() + " of " + label(d);
            if (component(c->handle_) != c) fault(what + " does not resolve through its own handle");
            if (c->object_ != d->self) fault(what + " names another object");
            if (c->destroyed_) fault(what + " is marked destroyed but still listed");
            // The condition under which activateComponent and componentEnabledChanged list a
            // component; listed_ must agree with it in both directions.
            const bool shouldList = c->awoken_ && c->enabled_ && d->activeInHierarchy;
            if (c->listed_ != shouldList)
                fault(what + (c->listed_ ? " runs its steps although it is disabled, inactive or not created"
                                         : " is enabled on an active object but does not run its steps"));
        }
    }
    for (const auto& rec : scenes_) {
        for (SceneObject r : rec->roots) {
            const ObjectData* d = data(r);
            if (!d) fault("scene " + rec->name + " lists a destroyed root");
            else if (d->parent) fault("scene " + rec->name + " lists " + label(d) + " as a root but it has a parent");
            else if (d->scene != rec->id) fault("scene " + rec->name + " lists " + label(d) + " as a root but it belongs to scene " + std::to_string(d->scene));
        }
    }
    // Walks the component table itself, which finds components that no live object lists and that
    // the walk over objects cannot reach.
    const uint32_t usedComponents = components_.capacityUsed();
    for (uint32_t i = 0; i < usedComponents; ++i) {
        const Component* c = components_.at(i);
        if (!c) continue;
        const ObjectData* d = data(c->object_);
        if (!d) fault("component " + c->typeName() + " (" + std::to_string(i) + ") lives on a destroyed object");
        else if (std::find(d->components.begin(), d->components.end(), c) == d->components.end())
            fault("component " + c->typeName() + " (" + std::to_string(i) + ") is not listed by its object " + label(d));
    }
    for (int h = 0; h < 3; ++h) {
        std::unordered_set<const Component*> seen;
        for (size_t i = 0; i < hookLists_[h].size(); ++i) {
            const Component* c = hookLists_[h][i];
            // Holes left by removeFromHooks are normal until the next compaction.
            if (!c) continue;
            if (!seen.insert(c).second) fault("step list " + std::to_string(h) + " holds a component twice");
            if (c->hookSlot_[h] != static_cast<int>(i)) fault("step list " + std::to_string(h) + " slot of " + c->typeName() + " is wrong");
            if (!c->listed_ || c->destroyed_) fault("step list " + std::to_string(h) + " holds " + c->typeName() + " that should not run");
        }
    }
    return report.size() == before;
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
            // Queue entries are handles, so a component destroyed while waiting simply fails the
            // lookup and is dropped.
            if (!c || c->destroyed_ || c->started_) continue;
            if (!c->isActiveAndEnabled()) {
                // startQueued_ stays set while the handle waits, which keeps activation from
                // queueing it a second time.
                startQueue_.push_back(h);   // waits for activation
                continue;
            }
            // Marked before the call, so toggling the component inside start() cannot queue
            // another start.
            c->started_ = true;
            c->startQueued_ = false;
            c->start();
        }
        // Only loop again for components newly queued by this pass.
        bool fresh = false;
        // Entries that merely wait for activation would spin through the passes for nothing;
        // another pass needs at least one that can start now. What is left after 8 passes stays
        // queued for the next call.
        for (ComponentHandle h : startQueue_) {
            Component* c = component(h);
            if (c && !c->started_ && c->isActiveAndEnabled()) { fresh = true; break; }
        }
        if (!fresh) break;
    }
}

void World::runHook(int hook) {
    auto& list = hookLists_[hook];
    // The length is fixed at the beginning, so components enabled during the walk are first called
    // in the next one.
    const size_t n = list.size();
    ++iterating_;
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // Empty entries were removed during or before the walk. A component listed but not yet
        // started is skipped, which keeps update() from running ahead of start().
        if (!c || !c->started_) continue;
        switch (hook) {
            case 0: c->update(); break;
            case 1: c->fixedUpdate(); break;
            default: c->lateUpdate(); break;
        }
    }
    --iterating_;
    // Does nothing while an outer walk is still running; the outermost one closes the holes.
    compactHooks();
}

// The numbers must match both the switch in runHook and the bits of hooks_ that addToHooks reads.
void World::runUpdates() { runHook(0); }
void World::runFixedUpdates() { runHook(1); }
void World::runLateUpdates() { runHook(2); }

} // namespace ll
