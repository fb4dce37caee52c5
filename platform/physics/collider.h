#pragma once
// Colliders: the shapes of physics objects. A collider with a RigidBody on its own object or an
// ancestor belongs to the nearest such body (several colliders make one compound body); one
// without is static. A trigger collider never pushes anything: it only reports what enters and
// leaves it (onTriggerEnter / onTriggerExit on both sides).
//
// The shape is built from the fields and the object's scale when the collider is enabled. Code
// that changes a shape field, the scale, the offset of a child collider within its body, or moves
// a collider under another parent at run time calls refresh().
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace ll {

class RigidBody;
struct ColliderState;

class Collider : public Component {
    LL_COMPONENT(Collider)
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};   // offset of the shape in the object's frame

    static void reflect(TypeBuilder<Collider>& t);

    // The rigid body this collider belongs to, or null for a static collider (or a disabled one).
    RigidBody* attachedRigidbody() const;
    // Rebuilds the shape from the fields before the next physics step or query.
    void refresh();

    void onEnable() override;
    void onDisable() override;

    // Builds the Bullet shape for the current fields at world scale `scale`; `onBody` says whether
    // it will move with a rigid body. On bad fields: false, with `error` saying what is wrong.
    virtual bool buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const = 0;

    ColliderState* physicsState() const { return state_.get(); }

private:
    std::unique_ptr<ColliderState> state_;
};

class BoxCollider : public Collider {
    LL_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};
    static void reflect(TypeBuilder<BoxCollider>& t);
    bool buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const override;
};

class SphereCollider : public Collider {
    LL_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    static void reflect(TypeBuilder<SphereCollider>& t);
    bool buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const override;
};

class CapsuleCollider : public Collider {
    LL_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;   // end to end, caps included
    int direction = 1;     // axis of the capsule: 0 = X, 1 = Y, 2 = Z
    static void reflect(TypeBuilder<CapsuleCollider>& t);
    bool buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const override;
};

// A triangle mesh, given in one of three ways (the first that is set wins):
//  - `ramp` (width, height, length): a wedge on the object's origin, rising along +Z from 0 at
//    -length/2 to `height` at +length/2;
//  - `heights` with `columns`: a height grid of rows x columns samples `cellSize` apart, centred
//    on the origin, row by row along +Z;
//  - `vertices` and `indices` (three per triangle).
// On a rigid body the mesh collides as its convex hull (`convex` says so explicitly; a concave
// mesh on a body is reported once and its hull used). Static meshes are hollow: a trigger mesh
// reports bodies that touch its surface, not ones wholly inside.
class MeshCollider : public Collider {
    LL_COMPONENT(MeshCollider)
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool convex = false;
    Vec3 ramp{0.0f};
    std::vector<float> heights;
    int columns = 0;
    float cellSize = 1.0f;

    static void reflect(TypeBuilder<MeshCollider>& t);
    bool buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const override;

    // The triangles the fields describe, in the object's frame (unscaled). False with `error` when
    // the description is inconsistent.
    bool triangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices, std::string& error) const;
};

} // namespace ll
