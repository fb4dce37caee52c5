#pragma once
// ContactTracker: which pairs of colliders touch, step after step, and the enter / exit reports
// that follow from it. A pair is keyed by the two colliders (not their bodies), so a compound body
// reports each of its colliders separately, and a body rebuilt in place (a kinematic switch, a new
// shape) keeps its contacts. A pair touches while Bullet keeps a contact point for it, that is from
// when the shapes come within Bullet's contact threshold (2 cm) until they part by more.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"

class btCollisionDispatcher;
class btVector3;

namespace ll {

struct ColliderState;

class ContactTracker {
public:
    // After a step: compares the touching pairs with the previous step's and queues the reports.
    void update(btCollisionDispatcher& dispatcher);
    // A collider left the world: its pairs end, reported to the other side at the next dispatch.
    void colliderRemoved(const ColliderState& collider);
    // Some collider now belongs to another rigid body (or none): the next update reads the objects
    // of the pairs that go on touching again.
    void attachmentsChanged() { sidesStale_ = true; }
    // Delivers the queued reports (ended contacts first). Handlers may destroy, deactivate or
    // create objects: each delivery checks that its receiver still exists and is active.
    void dispatch();
    void clear();

    size_t pairCount() const { return pairs_.size(); }

private:
    struct Side {
        uint32_t id = 0;
        const ColliderState* state = nullptr;   // valid while the pair exists (see colliderRemoved)
        SceneObject collider;
        SceneObject body;
    };
    struct Pair {
        uint64_t key = 0;
        Side a, b;   // a.id < b.id
        bool trigger = false;
        uint32_t seen = 0;   // the update that last found it touching
    };
    // A touch of a pair that did not touch before.
    struct Touch {
        uint64_t key = 0;
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        const void* point = nullptr;   // the deepest btManifoldPoint, read only for a new contact
        float distance = 0.0f;
        uint32_t order = 0;            // found as the order-th new touch of the update
        bool swapped = false;          // a is the manifold's second body
    };
    struct Event {
        bool enter = false;
        bool trigger = false;
        Side self;
        Side other;
        Vec3 point{0.0f};
        Vec3 normal{0.0f};
        Vec3 relativeVelocity{0.0f};
    };

    static Side sideOf(const ColliderState& c);
    static void queuePair(const Pair& p, bool enter, const Touch* touch, std::vector<Event>& out);
    static void deliver(SceneObject receiver, const Event& e);
    // Where the search for a pair starts in the index (the high bits of a multiplicative hash).
    static size_t slotOf(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40); }
    // The pair of `key` among pairs_, or null.
    Pair* find(uint64_t key) {
        const size_t mask = index_.size() - 1;
        for (size_t h = slotOf(key) & mask;; h = (h + 1) & mask) {
            const uint32_t at = index_[h];
            if (at == 0) return nullptr;
            Pair& p = pairs_[at - 1];
            if (p.key == key) return &p;
        }
    }
    void rebuildIndex();
    void newStamp();

    std::vector<Pair> pairs_;       // sorted by key
    // Open addressing over pairs_ (position + 1; 0 is free), a power of two at least twice as
    // long; rebuilt when pairs_ changes, which is rare next to the steps in which nothing does.
    std::vector<uint32_t> index_;
    bool indexStale_ = true;
    bool sidesStale_ = false;
    uint32_t stamp_ = 0;
    std::vector<Touch> fresh_;      // scratch: touches of pairs not in pairs_
    std::vector<Pair> nextPairs_;   // scratch
    std::vector<Event> enters_;     // scratch
    std::vector<Event> queue_;
};

} // namespace ll
