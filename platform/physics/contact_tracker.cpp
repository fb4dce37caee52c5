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

inline bool isCompoundBody(const btCollisionObject* object) {
    return object->getUserIndex() == kPhysicsBodyObject && static_cast<const BodyState*>(object->getUserPointer())->compound;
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

void ContactTracker::update(btCollisionDispatcher& dispatcher) {
    touches_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    auto add = [this](ColliderState* a, ColliderState* b, const btManifoldPoint& pt) {
        if (!a || !b || a == b) return;
        Touch t;
        t.distance = pt.getDistance();
        t.point = &pt;
        if (a->id > b->id) {
            std::swap(a, b);
            t.swapped = true;
        }
        t.a = a;
        t.b = b;
        t.key = pairKey(a->id, b->id);
        touches_.push_back(t);
    };
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!isCompoundBody(o0) && !isCompoundBody(o1)) {
            // One collider on each side: the deepest point speaks for the manifold.
            int deepest = 0;
            for (int j = 1; j < n; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
            add(stateOf(o0, -1), stateOf(o1, -1), m->getContactPoint(deepest));
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            add(stateOf(o0, pt.m_index0), stateOf(o1, pt.m_index1), pt);
        }
    }
    // One touch per pair: the deepest.
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    touches_.erase(std::unique(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   touches_.end());

    std::vector<Pair>& next = nextPairs_;
    next.clear();
    std::vector<Event>& enters = enters_;
    enters.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < touches_.size()) {
        if (j == touches_.size() || (i < pairs_.size() && pairs_[i].key < touches_[j].key)) {
            queuePair(pairs_[i], false, nullptr, queue_);
            ++i;
        } else if (i == pairs_.size() || touches_[j].key < pairs_[i].key) {
            const Touch& t = touches_[j];
            Pair p;
            p.key = t.key;
            p.a = sideOf(*t.a);
            p.b = sideOf(*t.b);
            p.trigger = t.a->trigger || t.b->trigger;
            queuePair(p, true, &t, enters);
            next.push_back(p);
            ++j;
        } else {
            // Still touching; a collider may have moved to another body meanwhile.
            Pair p = pairs_[i];
            p.a = sideOf(*touches_[j].a);
            p.b = sideOf(*touches_[j].b);
            next.push_back(p);
            ++i;
            ++j;
        }
    }
    pairs_.swap(next);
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
    touches_.clear();
    queue_.clear();
}

} // namespace ll
