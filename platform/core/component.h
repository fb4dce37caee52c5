#pragma once
// Component: the base of every behaviour attached to a SceneObject.
//
// The lifecycle, in the order the engine runs it (this is the one place it is written down):
//
//  1. Scene load. Every object of the scene is built and every field set from the scene file
//     first; nothing runs while a scene is only built (an asynchronous load builds it on a worker
//     thread; constructors must therefore have no side effects).
//  2. Creation (`awake`, then `onEnable` if enabled) runs for every component on an object that is
//     active in the hierarchy, object by object in scene order (depth first), before any
//     first-frame step of that scene. A component on an inactive object is created when its object
//     first becomes active in the hierarchy; a component added by code on an active object is
//     created at once.
//  3. First frame (`start`) runs at the beginning of the next frame after creation, once, for every
//     created component that is enabled on an active object; one on an object deactivated before
//     that waits until it is active again.
//  Then every frame, in this order:
//  4. Fixed steps: for each 0.02 s of scaled time that has accumulated (none while the time
//     scale is 0): `fixedUpdate` of every active component, then the physics step, then the
//     contacts it produced (`onTriggerEnter/Exit`, `onCollisionEnter/Exit`).
//  5. Input: pointer and button events (`onPointerDown/Up`, button clicks).
//  6. Frame step: `update` of every active component.
//  7. Delayed calls that are due (scaled time), in due order, then timed routines whose wait is
//     over. Delayed calls run even on inactive objects and disabled components; both are dropped
//     when their component is destroyed (its object destroyed or its scene unloaded).
//  8. After-all step: `lateUpdate` of every active component.
//  9. End of frame: objects destroyed during the frame go (`onDisable`, then `onDestroy`, children
//     first), then a requested scene swap happens: the current scene's objects are destroyed the
//     same way (objects marked to survive loads stay) and the new scene is created (step 2).
//
// Deactivating an object calls `onDisable` and stops steps 4-8 for its components, but not their
// delayed calls or routines. Order among components within one step is fixed per scene file
// (object order, then component order) and the same run after run.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/coroutine.h"
#include "platform/core/scene_object.h"

namespace ll {

class TypeInfo;
class TimedRoutine;

// A stable weak reference to a component: index + generation into the engine's component table.
struct ComponentHandle {
    uint32_t index = 0xffffffffu;
    uint32_t generation = 0;
    bool operator==(const ComponentHandle&) const = default;
};

// What touched a trigger or a collider. `body` is the object of the rigid body that moved into the
// contact, `collider` the object of the collider; `object()` is the body's object, or the
// collider's when there is no body.
struct Contact {
    SceneObject collider;
    SceneObject body;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 relativeVelocity{0.0f};
    SceneObject object() const { return body ? body : collider; }
};

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.0f};   // screen pixels, origin top-left
};

// Bit per overridable step, so that the engine only visits components that use it.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject object() const { return object_; }
    ComponentHandle handle() const { return handle_; }
    const TypeInfo* type() const { return type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    // Logs a reference or setting the designer left empty, naming this component, its object and
    // the field: "<Type> on <path>: <field> is not set", then "; <consequence>" when one is given.
    void reportMissing(std::string_view field, std::string_view consequence = {}) const;

    // Steps the engine calls; see the order above.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(const Contact& other) {}
    virtual void onTriggerExit(const Contact& other) {}
    virtual void onCollisionEnter(const Contact& other) {}
    virtual void onCollisionExit(const Contact& other) {}
    virtual void onPointerDown(const PointerEvent& e) {}
    virtual void onPointerUp(const PointerEvent& e) {}

    // DelayedCall: run the named method of this component after `seconds` of scaled time.
    // An unknown name is logged and nothing is scheduled.
    void invoke(std::string_view method, float seconds);
    // Runs the named method every `repeatSeconds` after the first `seconds`.
    void invokeRepeating(std::string_view method, float seconds, float repeatSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Starts a timed routine owned by this component; it runs to its first wait at once.
    void startRoutine(TimedRoutine routine);
    void stopAllRoutines();

    template <class T> T* getComponent() const { return object_.getComponent<T>(); }

private:
    friend class World;
    SceneObject object_;
    ComponentHandle handle_;
    const TypeInfo* type_ = nullptr;
    uint32_t hooks_ = 0;
    int hookSlot_[3] = {-1, -1, -1};
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool listed_ = false;   // active and enabled: in the step lists, onEnable has run
};

// Which hooks a component type overrides, found from its member pointer types.
template <class T>
constexpr uint32_t hooksOf() {
    uint32_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
    return h;
}

} // namespace ll
