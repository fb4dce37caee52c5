/*
 * Calls component methods by name after a delay in scaled time, once or repeatedly. Each entry
 * sits in a queue ordered by due time and in a live list that owns it and serves cancelling and
 * lookups. Cancelling only marks an entry; runDue(), called once per frame, frees it when its time
 * comes, as it does with entries whose component is gone.
 */
#include "platform/time/scheduler.h"

#include <algorithm>
#include <queue>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/time.h"

namespace ll {
namespace {

struct Entry {
    double due;
    uint64_t seq;
    ComponentHandle target;
    const Component* ptr;
    const MethodInfo* method;
    double repeat;
    bool cancelled = false;
    size_t liveIndex = 0;
};

// priority_queue keeps its greatest element on top, so the comparison is reversed: the earliest
// due time comes first, and equal times run in the order they were scheduled.
struct Later {
    bool operator()(const Entry* a, const Entry* b) const {
        return a->due != b->due ? a->due > b->due : a->seq > b->seq;
    }
};

struct State {
    std::priority_queue<Entry*, std::vector<Entry*>, Later> queue;
    std::vector<Entry*> live;   // same entries, for cancel and lookups
    uint64_t seq = 0;
    // Calls still pending when the process ends are freed with it.
    ~State() {
        for (Entry* e : live) delete e;
    }
};

State& state() {
    static State s;
    return s;
}

// Removes in constant time by moving the last entry into the gap and updating its index. The entry
// must already be off the queue, which would otherwise keep a dangling pointer.
void forget(Entry* e) {
    auto& live = state().live;
    Entry* last = live.back();
    live[e->liveIndex] = last;
    last->liveIndex = e->liveIndex;
    live.pop_back();
    delete e;
}

} // namespace

bool Scheduler::schedule(Component* c, std::string_view method, double delay, double repeat) {
    if (!c || !c->type()) return false;
    const MethodInfo* m = c->type()->method(method);
    if (!m) {
        Log::error("DelayedCall: " + c->typeName() + " has no method " + std::string(method));
        return false;
    }
    auto& s = state();
    // A negative delay counts as zero.
    auto* e = new Entry{Time::time() + std::max(0.0, delay), s.seq++, c->handle(), c, m, repeat};
    e->liveIndex = s.live.size();
    s.queue.push(e);
    s.live.push_back(e);
    return true;
}

void Scheduler::cancel(const Component* c, std::string_view method) {
    for (Entry* e : state().live)
        if (e->ptr == c && e->method->name == method) e->cancelled = true;
}

void Scheduler::cancelAll(const Component* c) {
    for (Entry* e : state().live)
        if (e->ptr == c) e->cancelled = true;
}

bool Scheduler::isScheduled(const Component* c, std::string_view method) {
    for (Entry* e : state().live)
        if (e->ptr == c && !e->cancelled && e->method->name == method && componentAlive(e->target, c)) return true;
    return false;
}

void Scheduler::runDue() {
    auto& s = state();
    const double now = Time::time();
    // Without this limit, a method that schedules itself with zero delay would keep the loop below
    // from ending.
    const uint64_t lastSeq = s.seq;   // calls scheduled while running wait for the next pass
    std::vector<Entry*> deferred;
    while (!s.queue.empty() && s.queue.top()->due <= now) {
        Entry* e = s.queue.top();
        s.queue.pop();
        if (e->seq >= lastSeq) {
            deferred.push_back(e);
            continue;
        }
        Component* c = World::instance().component(e->target);
        const bool alive = !e->cancelled && c == e->ptr && c && !c->isDestroyed();
        if (!alive) {
            forget(e);
            continue;
        }
        if (e->repeat > 0.0) {
            // Counts from the old due time, not from now, so late frames cause no drift. Due at
            // 1.0 with repeat 0.5 and now 2.2, it runs once and becomes due at 1.5, which the next
            // pass handles.
            e->due += e->repeat;
            e->seq = s.seq++;
            deferred.push_back(e);
            e->method->call(c, Value());
        } else {
            const MethodInfo* m = e->method;
            // Freed before the call, so the method sees itself as no longer scheduled and may
            // schedule itself again.
            forget(e);
            m->call(c, Value());
        }
    }
    for (Entry* e : deferred) s.queue.push(e);
}

size_t Scheduler::pending() {
    size_t n = 0;
    for (Entry* e : state().live) {
        if (e->cancelled) continue;
        Component* c = World::instance().component(e->target);
        if (c == e->ptr && c && !c->isDestroyed()) ++n;
    }
    return n;
}

void Scheduler::clear() {
    auto& s = state();
    while (!s.queue.empty()) s.queue.pop();
    // The queue holds the same pointers, so entries are deleted through the live list only.
    for (Entry* e : s.live) delete e;
    s.live.clear();
}

} // namespace ll
