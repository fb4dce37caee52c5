/*
 * Finds the nearest solid surface along a segment. castWheelRay() lets Bullet's broadphase offer
 * candidate objects to a Query, which filters them in process() and tests their shapes in shape():
 * boxes with rayBox(), compounds child by child, the rest through Bullet. All tests share `best`,
 * whose fraction only shrinks, so the order of the candidates does not matter.
 */
#include "platform/vehicle/wheel_ray.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/physics_internal.h"

namespace ll {
namespace {

// Segment from `from` to `to` (world) against a box of `half` extents at `frame`. A segment that
// starts inside the box hits at once, facing back along the ray.
bool rayBox(const btTransform& frame, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction,
            btVector3& normal) {
    // In the box's own frame the faces are square to the axes. d keeps the segment's full length,
    // so every t below is a fraction of the segment.
    const btTransform inv = frame.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv.getBasis() * (to - from);
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int a = 0; a < 3; ++a) {
        // Parallel to this pair of faces: there is nothing to divide by, and the segment misses
        // unless it runs between them.
        if (std::fabs(d[a]) < SIMD_EPSILON) {
            if (o[a] < -half[a] || o[a] > half[a]) return false;
            continue;
        }
        // With half 1, o 3 and d -4, t1 is 1 and t2 is 0.5; swapped, the segment enters through
        // the upper face at 0.5.
        btScalar t1 = (-half[a] - o[a]) / d[a];
        btScalar t2 = (half[a] - o[a]) / d[a];
        btScalar s = -1;   // which face the ray enters through: -1 the lower, +1 the upper
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The face entered last is the one hit, since only then is the point within all three
        // pairs.
        if (t1 > enter) {
            enter = t1;
            axis = a;
            side = s;
        }
        leave = std::min(leave, t2);
        // Leaving one pair of faces before entering another means a miss.
        if (enter > leave) return false;
    }
    fraction = enter;
    if (axis < 0) {
        normal = (from - to).normalized();   // started inside
        return true;
    }
    btVector3 local(0, 0, 0);
    local[axis] = side;
    normal = frame.getBasis() * local;
    return true;
}

// The base class fields set here are what Bullet's broadphase uses to walk its tree; the direction
// is normalized, so m_lambda_max is the length in world units.
struct Query : btBroadphaseRayCallback {
    Query(const btVector3& from, const btVector3& to, int owner) : from_(from), to_(to), owner_(owner) {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        dir = len > 0 ? dir / len : btVector3(0, -1, 0);
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = dir[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[a];
            m_signs[a] = m_rayDirectionInverse[a] < btScalar(0);
        }
        m_lambda_max = len;
    }

    // Returns true on every path, so the search goes on: a later candidate may be nearer. A
    // negative owner_ turns the owner filter off.
    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterMask & filter::kQuery)) return true;   // triggers do not take queries
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return true;
        if (owner_ >= 0 && co->getUserIndex2() == owner_) return true;
        shape(co, co->getCollisionShape(), co->getWorldTransform());
        return true;
    }

    // Calls itself for compounds, passing each child's world frame but the same object, so a hit
    // names the whole body. Only a strictly smaller fraction replaces `best`; as that starts at 1,
    // a box touched just at the segment's end does not count.
    void shape(const btCollisionObject* co, const btCollisionShape* s, const btTransform& frame) {
        if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar f;
            btVector3 n;
            if (rayBox(frame, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), from_, to_, f, n) && f < best.fraction)
                take(co, f, n);
            return;
        }
        if (s->isCompound()) {
            const auto* c = static_cast<const btCompoundShape*>(s);
            for (int i = 0; i < c->getNumChildShapes(); ++i) shape(co, c->getChildShape(i), frame * c->getChildTransform(i));
            return;
        }
        btCollisionWorld::ClosestRayResultCallback cb(from_, to_);
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        // Starting from the best fraction so far lets Bullet drop farther hits itself.
        cb.m_closestHitFraction = best.fraction;
        btTransform fromT, toT;
        fromT.setIdentity();
        toT.setIdentity();
        fromT.setOrigin(from_);
        toT.setOrigin(to_);
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(co), s, frame, cb);
        if (cb.hasHit() && cb.m_closestHitFraction < best.fraction) {
            btVector3 n = cb.m_hitNormalWorld;
            // A normal of zero length cannot be normalized; the direction back along the ray takes
            // its place.
            take(co, cb.m_closestHitFraction, n.length2() > 0 ? n.normalized() : (from_ - to_).normalized());
        }
    }

    void take(const btCollisionObject* co, btScalar f, const btVector3& n) {
        best.hit = true;
        best.fraction = f;
        best.normal = n;
        best.point = from_.lerp(to_, f);
        best.object = co;
    }

    btVector3 from_, to_;
    int owner_;
    WheelRayHit best;
};

} // namespace

// A null world or a segment without length gives the default result, with hit false.
WheelRayHit castWheelRay(btCollisionWorld* world, const btVector3& from, const btVector3& to, int ignoreOwner) {
    if (!world || from == to) return {};
    Query q(from, to, ignoreOwner);
    world->getBroadphase()->rayTest(from, to, q);
    return q.best;
}

} // namespace ll
