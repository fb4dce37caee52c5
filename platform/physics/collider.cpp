/*
 * Checks the collider fields, turns them into Bullet shapes and ties a collider's enabled time to
 * its registration with PhysicsWorld. Enabling creates the ColliderState on first use; refresh()
 * and attachedRigidbody() work through that state. Each buildShape override bakes the scale into
 * state.shape but leaves center out, and on bad fields returns false with an error text and the
 * state unchanged. MeshCollider first has triangles() reduce its three kinds of input to one list,
 * then makes a convex hull or a triangle mesh of it.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/host/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace ll {
namespace {

// Bullet needs some thickness; a flat box or a point-like sphere gets this much.
constexpr float kMinExtent = 0.001f;

bool finite(float v) { return std::isfinite(v); }
bool finite3(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
// std::to_string writes six decimals, so 0.500000 is cut to 0.5, and 2.000000 loses its zeros and
// then the bare point. The texts for NaN and infinity have no trailing zeros and pass unchanged.
std::string num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ColliderState, and unique_ptr needs the complete type to delete it.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

void Collider::onEnable() {
    // onDisable leaves the state in place, so enabling again reuses the same object.
    if (!state_) {
        state_ = std::make_unique<ColliderState>();
        state_->owner = this;
    }
    PhysicsWorld::instance().addCollider(this);
}

void Collider::onDisable() { PhysicsWorld::instance().removeCollider(this); }

RigidBody* Collider::attachedRigidbody() const {
    if (!state_ || !state_->registered) return nullptr;
    // A pending change may move the collider to another body, so it is worked in before body is
    // read; this const getter can therefore set off rebuilding.
    if (state_->dirty) PhysicsWorld::instance().flush();
    return state_->body;
}

void Collider::refresh() {
    if (state_ && state_->registered) PhysicsWorld::instance().markColliderDirty(*state_);
}

// --- box ---------------------------------------------------------------------------------------------

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size); }

bool BoxCollider::buildShape(ColliderState& state, const Vec3& scale, bool, std::string& error) const {
    // The finite test is needed besides the sign tests: NaN < 0 is false, so NaN would slip
    // through them.
    if (!finite3(size) || size.x < 0 || size.y < 0 || size.z < 0) {
        error = "size must be three numbers of at least 0, got " + num(size.x) + "," + num(size.y) + "," + num(size.z);
        return false;
    }
    // btBoxShape takes half extents. Size (2, 0, 4) at scale (1, 1, -3) gives (1, 0, 6), and the
    // floor lifts the flat axis to 0.001; abs keeps a mirrored scale from making an extent
    // negative.
    const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(kMinExtent));
    state.shape = std::make_unique<btBoxShape>(toBt(half));
    return true;
}

// --- sphere ------------------------------------------------------------------------------------------

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) { t.base<Collider>().field("radius", &SphereCollider::radius); }

bool SphereCollider::buildShape(ColliderState& state, const Vec3& scale, bool, std::string& error) const {
    if (!finite(radius) || radius < 0) {
        error = "radius must be a number of at least 0, got " + num(radius);
        return false;
    }
    const Vec3 s = glm::abs(scale);
    // A Bullet sphere has one radius, so the largest axis scale decides: radius 0.5 at scale (1,
    // -3, 2) gives 1.5.
    const float r = std::max(radius * std::max(s.x, std::max(s.y, s.z)), kMinExtent);
    state.shape = std::make_unique<btSphereShape>(r);
    return true;
}

// --- capsule -----------------------------------------------------------------------------------------

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::buildShape(ColliderState& state, const Vec3& scale, bool, std::string& error) const {
    if (!finite(radius) || radius < 0) {
        error = "radius must be a number of at least 0, got " + num(radius);
        return false;
    }
    if (!finite(height) || height < 0) {
        error = "height must be a number of at least 0, got " + num(height);
        return false;
    }
    // Must come before the scaling below, which uses direction as an index into the scale vector.
    if (direction < 0 || direction > 2) {
        error = "direction must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(direction);
        return false;
    }
    const Vec3 s = glm::abs(scale);
    const float across = direction == 0 ? std::max(s.y, s.z) : direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::max(radius * across, kMinExtent);
    // Bullet wants the length between the cap centres, while height runs end to end. Along Y with
    // radius 0.5, height 2 and scale (1, 3, 2), r is 1 and the cylinder 2 * 3 - 2 = 4. A height
    // below the two caps is clamped to 0, which leaves a sphere of radius r.
    const float cylinder = std::max(height * s[direction] - 2.0f * r, 0.0f);
    if (direction == 0) state.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (direction == 1) state.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    else state.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return true;
}

// --- mesh --------------------------------------------------------------------------------------------

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>()
        .field("vertices", &MeshCollider::vertices)
        .field("indices", &MeshCollider::indices)
        .field("convex", &MeshCollider::convex)
        .field("ramp", &MeshCollider::ramp)
        .field("heights", &MeshCollider::heights)
        .field("columns", &MeshCollider::columns)
        .field("cellSize", &MeshCollider::cellSize);
}

bool MeshCollider::triangles(std::vector<Vec3>& v, std::vector<int>& idx, std::string& error) const {
    v.clear();
    idx.clear();
    // One non-zero component is enough to choose the ramp, so (2, 0, 0) is an error and does not
    // fall through to heights or indices.
    if (ramp != Vec3(0.0f)) {
        if (!finite3(ramp) || ramp.x <= 0 || ramp.y <= 0 || ramp.z <= 0) {
            error = "ramp must be three numbers above 0 (width, height, length), got " + num(ramp.x) + "," + num(ramp.y) + "," +
                    num(ramp.z);
            return false;
        }
        const float hx = ramp.x * 0.5f, h = ramp.y, hz = ramp.z * 0.5f;
        // Corners 0 to 3 go round the base at y = 0; 4 and 5 stand above 3 and 2 and form the top
        // edge.
        v = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {-hx, h, hz}, {hx, h, hz}};
        idx = {0, 2, 1, 0, 3, 2,   // bottom
               0, 1, 5, 0, 5, 4,   // slope
               3, 4, 5, 3, 5, 2,   // high end
               0, 4, 3, 1, 2, 5};  // sides
        return true;
    }
    if (!heights.empty()) {
        // Checked first because the row tests below divide by columns.
        if (columns < 2) {
            error = "columns must be at least 2 for a height grid, got " + std::to_string(columns);
            return false;
        }
        // With 4 columns, 12 samples make 3 rows; 10 leave a partial row, and 4 make a single row
        // with no cells to fill.
        if (heights.size() % static_cast<size_t>(columns) != 0 || heights.size() / columns < 2) {
            error = "heights must hold whole rows of " + std::to_string(columns) + " samples, at least two, got " +
                    std::to_string(heights.size()) + " samples";
            return false;
        }
        if (!finite(cellSize) || cellSize <= 0) {
            error = "cellSize must be a number above 0, got " + num(cellSize);
            return false;
        }
        const int rows = static_cast<int>(heights.size() / columns);
        for (size_t i = 0; i < heights.size(); ++i)
            if (!finite(heights[i])) {
                error = "heights[" + std::to_string(i) + "] is not a number";
                return false;
            }
        // Half the span, not half the sample count: 3 columns 2 apart start at x = -2 and end at
        // 2.
        const float x0 = -0.5f * cellSize * (columns - 1), z0 = -0.5f * cellSize * (rows - 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) v.emplace_back(x0 + c * cellSize, heights[r * columns + c], z0 + r * cellSize);
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                // Corners of one cell: a and b on this row, d and e below them on the next. With 4
                // columns, r = 1 and c = 2 give 6, 7, 10, 11 and the triangles 6-10-7 and 7-10-11.
                const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
                idx.insert(idx.end(), {a, d, b, b, d, e});
            }
        return true;
    }
    if (indices.empty()) {
        error = "the mesh has no triangles (give vertices and indices, a ramp or heights)";
        return false;
    }
    if (indices.size() % 3 != 0) {
        error = "indices must come in threes, got " + std::to_string(indices.size());
        return false;
    }
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!finite3(vertices[i])) {
            error = "vertices[" + std::to_string(i) + "] is not three numbers";
            return false;
        }
    // buildShape indexes the vertices without a check of its own, so a bad index has to be stopped
    // here.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= static_cast<int>(vertices.size())) {
            error = "indices[" + std::to_string(i) + "] = " + std::to_string(indices[i]) + " is not a vertex (there are " +
                    std::to_string(vertices.size()) + ")";
            return false;
        }
    v = vertices;
    idx = indices;
    return true;
}

bool MeshCollider::buildShape(ColliderState& state, const Vec3& scale, bool onBody, std::string& error) const {
    std::vector<Vec3> v;
    std::vector<int> idx;
    if (!triangles(v, idx, error)) return false;
    // Bullet's BVH triangle mesh is meant for static geometry, so anything on a body gets a hull
    // even when convex is off.
    if (onBody || convex) {
        if (onBody && !convex)
            Log::error(object().path() + ": MeshCollider: a concave mesh on a rigid body collides as its convex hull; set convex");
        auto hull = std::make_unique<btConvexHullShape>();
        // Going through the indices keeps unused vertices out of the hull but adds shared ones
        // repeatedly: a ramp's 6 corners come in as 24 points. Passing false puts off the bounds
        // update, done once after the loop.
        for (int i : idx) hull->addPoint(toBt(v[i] * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        state.shape = std::move(hull);
        return true;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        mesh->addTriangle(toBt(v[idx[i]] * scale), toBt(v[idx[i + 1]] * scale), toBt(v[idx[i + 2]] * scale));
    // The shape keeps a plain pointer to the triangle data, so state.mesh must live as long as it
    // does. Assigning shape before mesh also destroys an old shape before the data it points to.
    state.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    state.mesh = std::move(mesh);
    return true;
}

} // namespace ll
