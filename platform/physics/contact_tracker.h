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
    };
    struct Touch {
        uint64_t key = 0;
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        const void* point = nullptr;   // the deepest btManifoldPoint, read only for a new contact
        float distance = 0.0f;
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

    std::vector<Pair> pairs_;     // sorted by key
    std::vector<Touch> touches_;  // scratch
    std::vector<Pair> nextPairs_;
    std::vector<Event> enters_;
    std::vector<Event> queue_;
};

} // namespace ll
