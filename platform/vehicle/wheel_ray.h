#pragma once
// The wheel ray: the nearest solid surface on a segment, exact for boxes of any size.
//
// Bullet answers rays against convex shapes with an iterative cast that is only approximately
// right, the more so the larger the shape: on a ground box a few hundred metres wide it is
// centimetres off, different from step to step, and beyond that it misses the box now and then.
// A spring reads that as bumps and holes. So boxes (also inside compound shapes) are met by an
// exact slab test here; every other shape (meshes, height grids, spheres, capsules) goes to
// Bullet's own test for that shape.
#include <btBulletDynamicsCommon.h>

namespace ll {

struct WheelRayHit {
    bool hit = false;
    btScalar fraction = 1;        // of the segment, 0 at `from`
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};    // unit, against the ray
    const btCollisionObject* object = nullptr;
};

// Solid objects only (triggers and objects without contact response are passed over), and none
// whose owner index (Bullet user index 2) is `ignoreOwner` (the chassis and what rides on it).
WheelRayHit castWheelRay(btCollisionWorld* world, const btVector3& from, const btVector3& to, int ignoreOwner);

} // namespace ll
