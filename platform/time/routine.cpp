#include "platform/time/routine.h"

#include <vector>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/time/time.h"

namespace ll {
namespace {

struct Running {
    ComponentHandle owner;
    const Component* ptr;
    TimedRoutine::Handle handle;
};

struct RoutineList {
    std::vector<Running> items;
    // Routines still waiting when the process ends are freed with it.
    ~RoutineList() {
        for (Running& r : items)
            if (r.handle) r.handle.destroy();
    }
};

std::vector<Running>& routineList() {
    static RoutineList r;
    return r.items;
}

// The routine being resumed right now. Stopping it from inside itself (its owner's
// stopAllRoutines) must not destroy the frame that is still running: it is destroyed once it
// has suspended again.
TimedRoutine::Handle g_resuming;

bool ownerAlive(const Running& r) {
    Component* c = World::instance().component(r.owner);
    return c == r.ptr && c && !c->isDestroyed();
}

bool ready(const RoutineWait& w) {
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::Seconds: return Time::time() >= w.until;
        case RoutineWait::Kind::Load: return !w.load || w.load->isDone();
    }
    return true;
}

} // namespace

void WaitSeconds::await_suspend(TimedRoutine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Seconds, Time::time() + seconds, nullptr};
}

bool WaitLoad::await_ready() const noexcept { return !load || load->isDone(); }

void Routines::start(Component* owner, TimedRoutine routine) {
    TimedRoutine::Handle h = routine.release();
    if (!h) return;
    h.resume();   // runs to its first wait now
    if (h.done()) {
        h.destroy();
        return;
    }
    routineList().push_back({owner->handle(), owner, h});
}

void Routines::stopAll(const Component* owner) {
    for (auto& r : routineList())
        if (r.ptr == owner && r.handle) {
            if (r.handle != g_resuming) r.handle.destroy();
            r.handle = {};
        }
}

void Routines::resumeDue() {
    auto& list = routineList();
    // Routines started while resuming join next frame.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Running r = list[i];
        if (!r.handle) continue;
        if (!ownerAlive(r)) {
            list[i].handle.destroy();
            list[i].handle = {};
            continue;
        }
        if (!ready(r.handle.promise().wait)) continue;
        r.handle.promise().wait = {};
        g_resuming = r.handle;
        r.handle.resume();
        g_resuming = {};
        // The list may have grown; find the entry again by handle. Gone from it means the
        // routine stopped itself while running.
        bool listed = false;
        for (auto& e : list)
            if (e.handle == r.handle) {
                listed = true;
                if (r.handle.done()) e.handle = {};
                break;
            }
        if (!listed || r.handle.done()) r.handle.destroy();
    }
    std::erase_if(list, [](const Running& r) { return !r.handle; });
}

size_t Routines::running() {
    size_t n = 0;
    for (auto& r : routineList())
        if (r.handle && ownerAlive(r)) ++n;
    return n;
}

void Routines::clear() {
    for (auto& r : routineList())
        if (r.handle) r.handle.destroy();
    routineList().clear();
}

} // namespace ll
