#pragma once
// World: every live object and component, the loaded scenes, and the steps of the lifecycle
// (their order is written down in component.h).
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/slot_table.h"

namespace ll {

class TypeInfo;

struct ObjectData {
    SceneObject self;
    std::string name;
    std::string tag = "Untagged";
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool destroyPending = false;
    SceneObject parent;
    std::vector<SceneObject> children;
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};
    // Counts the changes of the local pose and of the parent: what caches an object's world
    // pose (the renderer's view of a still city) compares it along the chain of parents.
    uint32_t poseVersion = 0;
    std::vector<Component*> components;   // owned through the component table
    int scene = 0;                          // id of the scene record it belongs to
};

struct SceneRecord {
    int id = 0;
    std::string name;
    std::string file;
    int buildIndex = -1;
    std::vector<SceneObject> roots;
};

class World {
public:
    static World& instance();

    // The record that holds objects marked to survive scene loads.
    static constexpr int kPersistentScene = 1;

    // --- objects ---------------------------------------------------------------------------
    // Creates an object in the current scene (or `scene`), active, under `parent` when given.
    SceneObject createObject(const std::string& name, SceneObject parent = {}, int scene = -1);
    ObjectData* data(SceneObject o) const { return objects_.get(o.index(), o.generation()); }
    void setActive(SceneObject o, bool active);
    void setParent(SceneObject o, SceneObject parent, bool keepWorld);
    void destroy(SceneObject o);
    void dontDestroyOnLoad(SceneObject o);
    size_t liveObjects() const { return objects_.live(); }
    size_t liveComponents() const { return components_.live(); }

    // --- components --------------------------------------------------------------------------
    Component* addComponent(SceneObject o, std::unique_ptr<Component> c, const TypeInfo* type);
    Component* component(ComponentHandle h) const { return components_.get(h.index, h.generation); }
    void componentEnabledChanged(Component* c);

    // --- lookups (current scene first, then surviving objects; depth first) ----------------------
    SceneObject findWithTag(std::string_view tag) const;          // first active object
    std::vector<SceneObject> findAllWithTag(std::string_view tag) const;
    Component* findComponent(const TypeInfo& type, bool includeInactive) const;
    std::vector<Component*> findComponents(const TypeInfo& type, bool includeInactive) const;
    SceneObject findPath(std::string_view path) const;             // "/Root/Child"
    void forEachObject(const std::function<void(SceneObject)>& fn) const;
    // Every object of scene record `sceneId`, built or installed, inactive ones too, depth first
    // in root order (what a load's preparation step reads before the swap).
    void forEachObjectInScene(int sceneId, const std::function<void(SceneObject)>& fn) const;
    std::vector<SceneObject> roots() const;

    // --- scenes --------------------------------------------------------------------------------
    int newSceneRecord(const std::string& name, const std::string& file, int buildIndex);
    SceneRecord* scene(int id);
    const SceneRecord* currentScene() const;
    int currentSceneId() const { return current_; }
    // Makes a built (inactive, not yet created) scene the current one: unloads the previous
    // scene's objects, then runs creation for the new scene's active objects.
    void installScene(int sceneId);
    // Destroys every object of a scene record that was built but never installed.
    void discardScene(int sceneId);
    // Unloads the current scene and every surviving object; back to an empty world.
    void reset();

    // --- debug ---------------------------------------------------------------------------------
    // Heavy whole-world check, for tests and debug runs after loads and destroys: every live
    // object's parent lists it as a child, every child's parent is the object, parent and child
    // share a scene, every root is in its scene record, every component's object is live and
    // lists it, active flags agree with the hierarchy, and the step lists hold only live, listed
    // components. Appends one line per fault to `report`; true when there is none. Main thread,
    // while no asynchronous load is building.
    bool checkConsistency(std::string& report) const;

    // --- lifecycle steps, run by the frame loop -------------------------------------------------
    void runStarts();
    void runFixedUpdates();
    void runUpdates();
    void runLateUpdates();
    // Destroys what was marked during the frame.
    void processDestroys();
    bool hasPendingDestroys() const { return !pendingDestroy_.empty(); }

private:
    World();
    void destroyNow(SceneObject o, bool detach);
    void refreshActive(SceneObject o, bool parentActive);
    void activateComponent(Component* c);
    void deactivateComponent(Component* c);
    void addToHooks(Component* c);
    void removeFromHooks(Component* c);
    void compactHooks();
    void visit(SceneObject o, const std::function<bool(SceneObject)>& fn) const;
    void runHook(int hook);
    const SceneRecord* findScene(int id) const;

    SlotTable<ObjectData> objects_;
    SlotTable<Component> components_;
    std::vector<std::unique_ptr<SceneRecord>> scenes_;
    mutable std::recursive_mutex scenesMutex_;   // a loader thread adds records and roots
    int current_ = 0;
    int nextSceneId_ = 2;
    std::vector<SceneObject> pendingDestroy_;
    std::vector<ComponentHandle> startQueue_;
    std::vector<Component*> hookLists_[3];
    bool hooksDirty_[3] = {false, false, false};
    int iterating_ = 0;   // > 0 while a step list is being walked: compaction waits
};

template <class T>
T* SceneObject::getComponent() const {
    ObjectData* d = checked("getComponent");
    if (!d) return nullptr;
    for (Component* c : d->components)
        if (!c->isDestroyed())
            if (T* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren() const {
    if (!checked("getComponentInChildren")) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (int i = 0; i < childCount(); ++i)
        if (T* t = child(i).getComponentInChildren<T>()) return t;
    return nullptr;
}

// addComponent<T> and findObjectOfType<T> register T on first use: reflection.h defines them.

} // namespace ll
