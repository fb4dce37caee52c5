#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace ll {
namespace {

// The collider behind one side of a contact (child `index` of a compound body).
inline ColliderState* stateOf(const btCollisionObject* object, int index) {
    switch (object->getUserIndex()) {
        case kPhysicsColliderObject: return static_cast<ColliderState*>(object->getUserPointer());
        case kPhysicsBodyObject: {
            const auto* b = static_cast<const BodyState*>(object->getUserPointer());
            if (!b->compound) return b->children.size() == 1 ? b->children[0] : nullptr;
            return index >= 0 && index < static_cast<int>(b->children.size()) ? b->children[index] : nullptr;
        }
        default: return nullptr;
    }
}

// The collider of a side that is one collider (null when there is none); false for a compound body.
inline bool soleStateOf(const btCollisionObject* object, ColliderState*& state) {
    switch (object->getUserIndex()) {
        case kPhysicsColliderObject: state = static_cast<ColliderState*>(object->getUserPointer()); return true;
        case kPhysicsBodyObject: {
            const auto* b = static_cast<const BodyState*>(object->getUserPointer());
            if (b->compound) return false;
            state = b->children.size() == 1 ? b->children[0] : nullptr;
            return true;
        }
        default: state = nullptr; return true;
    }
}

// Velocity of the collider's body at a world point; zero for static colliders. A contact that
// begins reports the velocities that went into the step (the impact), one that ends the present ones.
Vec3 velocityAt(const ColliderState* c, const Vec3& point, bool beginning) {
    if (!c || !c->body) return Vec3(0.0f);
    BodyState* b = c->body->physicsState();
    if (!b || !b->body || !b->inWorld) return Vec3(0.0f);
    const btRigidBody& r = *b->body;
    if (!beginning) return toVec(r.getLinearVelocity());
    return toVec(b->stepLinearVelocity + b->stepAngularVelocity.cross(toBt(point) - r.getCenterOfMassPosition()));
}

uint64_t pairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

} // namespace

ContactTracker::Side ContactTracker::sideOf(const ColliderState& c) {
    Side s;
    s.id = c.id;
    s.state = &c;
    s.collider = c.owner->object();
    if (c.body) s.body = c.body->object();
    return s;
}

void ContactTracker::newStamp() {
    if (++stamp_ != 0) return;
    for (Pair& p : pairs_) p.seen = 0;
    stamp_ = 1;
}

void ContactTracker::rebuildIndex() {
    size_t size = 16;
    while (size < 2 * pairs_.size() + 2) size *= 2;
    index_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        size_t h = slotOf(pairs_[i].key) & mask;
        while (index_[h] != 0) h = (h + 1) & mask;
        index_[h] = static_cast<uint32_t>(i + 1);
    }
    indexStale_ = false;
}

void ContactTracker::update(btCollisionDispatcher& dispatcher) {
    if (indexStale_) rebuildIndex();
    newStamp();
    const uint32_t stamp = stamp_;
    fresh_.clear();
    size_t found = 0;   // pairs of pairs_ touching in this step
    // Orders the two sides by id; true when the pair touched before (it is marked as touching).
    auto known = [&](ColliderState*& a, ColliderState*& b, bool& swapped, uint64_t& key) {
        const uint32_t ia = a->id, ib = b->id;
        swapped = ia > ib;
        key = swapped ? pairKey(ib, ia) : pairKey(ia, ib);
        Pair* p = find(key);
        if (!p && swapped) std::swap(a, b);
        if (!p) return false;
        if (p->seen != stamp) {
            p->seen = stamp;
            ++found;
        }
        return true;
    };
    auto addFresh = [this](uint64_t key, ColliderState* a, ColliderState* b, const btManifoldPoint& pt, bool swapped) {
        Touch t;
        t.key = key;
        t.a = a;
        t.b = b;
        t.point = &pt;
        t.distance = pt.getDistance();
        t.order = static_cast<uint32_t>(fresh_.size());
        t.swapped = swapped;
        fresh_.push_back(t);
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // The common case, a pair that goes on touching, from the ids on the Bullet objects alone
        // (see noteSoleCollider); whatever else takes the long way below.
        const int id0 = o0->getUserIndex3(), id1 = o1->getUserIndex3();
        if (id0 > 0 && id1 > 0) {
            if (id0 == id1) continue;
            const uint32_t lo = static_cast<uint32_t>(std::min(id0, id1)), hi = static_cast<uint32_t>(std::max(id0, id1));
            if (Pair* p = find(pairKey(lo, hi))) {
                if (p->seen != stamp) {
                    p->seen = stamp;
                    ++found;
                }
                continue;
            }
        }
        bool swapped;
        uint64_t key;
        ColliderState* a;
        ColliderState* b;
        if (soleStateOf(o0, a) && soleStateOf(o1, b)) {
            // One collider on each side: the deepest point speaks for the manifold (it is read
            // only for a pair that begins).
            if (!a || !b || a == b || known(a, b, swapped, key)) continue;
            int deepest = 0;
            for (int j = 1; j < n; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
            addFresh(key, a, b, m->getContactPoint(deepest), swapped);
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            a = stateOf(o0, pt.m_index0);
            b = stateOf(o1, pt.m_index1);
            if (!a || !b || a == b || known(a, b, swapped, key)) continue;
            addFresh(key, a, b, pt, swapped);
        }
    }
    if (sidesStale_) {
        // Still touching; a collider may have moved to another body meanwhile.
        for (Pair& p : pairs_) {
            if (p.seen != stamp) continue;
            p.a = sideOf(*p.a.state);
            p.b = sideOf(*p.b.state);
        }
        sidesStale_ = false;
    }
    if (fresh_.empty() && found == pairs_.size()) return;   // nothing began, nothing ended

    // One touch per new pair: the deepest (the first found of equally deep ones).
    std::sort(fresh_.begin(), fresh_.end(), [](const Touch& x, const Touch& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.order < y.order;
    });
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                 fresh_.end());

    // Ended pairs are reported in key order, then the new ones in key order.
    std::vector<Pair>& next = nextPairs_;
    next.clear();
    std::vector<Event>& enters = enters_;
    enters.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < fresh_.size()) {
        if (j == fresh_.size() || (i < pairs_.size() && pairs_[i].key < fresh_[j].key)) {
            if (pairs_[i].seen == stamp) next.push_back(pairs_[i]);
            else queuePair(pairs_[i], false, nullptr, queue_);
            ++i;
        } else {
            const Touch& t = fresh_[j];
            Pair p;
            p.key = t.key;
            p.a = sideOf(*t.a);
            p.b = sideOf(*t.b);
            p.trigger = t.a->trigger || t.b->trigger;
            p.seen = stamp;
            queuePair(p, true, &t, enters);
            next.push_back(p);
            ++j;
        }
    }
    pairs_.swap(next);
    indexStale_ = true;
    queue_.insert(queue_.end(), enters.begin(), enters.end());
}

void ContactTracker::queuePair(const Pair& p, bool enter, const Touch* touch, std::vector<Event>& out) {
    Vec3 point(0.0f), normal(0.0f);
    if (touch) {
        const auto& pt = *static_cast<const btManifoldPoint*>(touch->point);
        point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
        normal = toVec(pt.m_normalWorldOnB);   // from the manifold's second body towards its first
        if (touch->swapped) normal = -normal;
    }
    const Vec3 va = velocityAt(p.a.state, point, touch != nullptr);
    const Vec3 vb = velocityAt(p.b.state, point, touch != nullptr);
    Event ea;
    ea.enter = enter;
    ea.trigger = p.trigger;
    ea.self = p.a;
    ea.other = p.b;
    ea.point = point;
    ea.normal = normal;
    ea.relativeVelocity = vb - va;
    Event eb = ea;
    eb.self = p.b;
    eb.other = p.a;
    eb.normal = -normal;
    eb.relativeVelocity = va - vb;
    out.push_back(ea);
    out.push_back(eb);
}

void ContactTracker::colliderRemoved(const ColliderState& c) {
    size_t w = 0;
    for (size_t r = 0; r < pairs_.size(); ++r) {
        Pair& p = pairs_[r];
        if (p.a.id != c.id && p.b.id != c.id) {
            if (w != r) pairs_[w] = p;
            ++w;
            continue;
        }
        // Only the side that stays hears of it.
        Event e;
        e.enter = false;
        e.trigger = p.trigger;
        e.self = p.a.id == c.id ? p.b : p.a;
        e.other = p.a.id == c.id ? p.a : p.b;
        e.self.state = nullptr;   // the pair is gone: nothing may read through these any more
        e.other.state = nullptr;
        e.relativeVelocity = Vec3(0.0f);
        queue_.push_back(e);
    }
    if (w != pairs_.size()) indexStale_ = true;
    pairs_.resize(w);
}

void ContactTracker::dispatch() {
    if (queue_.empty()) return;
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        deliver(e.self.collider, e);
        if (e.self.body && e.self.body != e.self.collider) deliver(e.self.body, e);
    }
}

void ContactTracker::deliver(SceneObject receiver, const Event& e) {
    World& world = World::instance();
    ObjectData* d = world.data(receiver);
    if (!d || !d->activeInHierarchy) return;
    // The handlers may add or remove components of this object: walk a copy of the handles.
    ComponentHandle handles[16];
    std::vector<ComponentHandle> more;
    const size_t n = d->components.size();
    ComponentHandle* hs = handles;
    if (n > 16) {
        more.resize(n);
        hs = more.data();
    }
    for (size_t i = 0; i < n; ++i) hs[i] = d->components[i]->handle();
    Contact contact;
    contact.collider = e.other.collider;
    contact.body = e.other.body;
    contact.point = e.point;
    contact.normal = e.normal;
    contact.relativeVelocity = e.relativeVelocity;
    for (size_t i = 0; i < n; ++i) {
        Component* c = world.component(hs[i]);
        if (!c || !c->isActiveAndEnabled()) continue;
        if (e.trigger) {
            if (e.enter) c->onTriggerEnter(contact);
            else c->onTriggerExit(contact);
        } else {
            if (e.enter) c->onCollisionEnter(contact);
            else c->onCollisionExit(contact);
        }
    }
}

void ContactTracker::clear() {
    pairs_.clear();
    fresh_.clear();
    queue_.clear();
    indexStale_ = true;
    sidesStale_ = false;
}

} // namespace ll
