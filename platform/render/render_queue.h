#pragma once
// The CPU side of drawing a frame: which mesh renderers are visible from a view, grouped by
// mesh so that each mesh is one instanced draw. It touches no GL, so it runs (and is tested)
// headless, and the renderer's cost per frame can be measured apart from the driver's.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ll {

class Mesh;
class MeshRenderer;
class OcclusionBuffer;

// The material switches of an instance in one float, as the vertex shader takes them apart:
// the emission (0 to 1) plus twice the sum of flashing (1), receives shadows (2) and water
// surface (4). Every value the packing can give comes back exactly.
struct MaterialSwitches {
    float emission = 0.0f;
    bool flashing = false, receivesShadows = false, water = false;
    static float pack(float emission, bool flashing, bool receivesShadows, bool water);
    static MaterialSwitches unpack(float packed);
};

// Per-instance data exactly as the vertex shader reads it (64 bytes: every attribute costs the
// software rasteriser a fetch per vertex): the object's world matrix as three rows of an affine
// transform, the paint colour and the packed material switches.
struct InstanceData {
    Vec4 row0, row1, row2;
    Vec4 paint;   // rgb the paint colour, a MaterialSwitches::pack
};
static_assert(sizeof(InstanceData) == 64);

// One drawable this frame, with its world bounding sphere. Draw ids (MeshLibrary::byDrawId)
// name the detailed and the coarse version of its mesh.
struct RenderItem {
    int meshId = -1;
    const Mesh* mesh = nullptr;
    int farId = -1;
    const Mesh* farMesh = nullptr;
    InstanceData instance;
    Vec3 center{0.0f};
    float radius = 0.0f;
    bool castShadows = true;
    bool settled = false;   // has not moved for a while (MeshRenderer::noteTransform)
    uint64_t id = 0;        // the renderer's component handle, for telling items apart
};

// Six planes (inside: dot(n, p) + d >= 0) taken from a view-projection matrix.
struct Frustum {
    Vec4 planes[6];
    static Frustum fromMatrix(const glm::mat4& viewProj);
    bool intersectsSphere(const Vec3& c, float r) const;
    // Whether any part of the capsule of radius `r` round the segment a..b is inside.
    bool intersectsCapsule(const Vec3& a, const Vec3& b, float r) const;
};

// What one view keeps and how much detail it asks for.
struct CullParams {
    Vec3 eye{0.0f};
    float maxDistance = 1e9f;
    // Small things vanish sooner: nothing is drawn further than `sizeFactor` times its radius
    // (0: no such limit). At 80 a pedestrian goes at about 78 m, a house never.
    float sizeFactor = 0.0f;
    // Beyond `lodFactor` times its radius a model is drawn in its coarse version (0: never).
    float lodFactor = 0.0f;
    bool shadowCasters = false;   // only what casts shadows, always in the coarse version
    // Only items that stood still (1) or that moved lately (-1); 0 takes both.
    int settled = 0;
    // Shadow casters only: when set, a caster is kept only if the shadow it throws along the
    // unit vector `shadowDirection` (the way the light travels), down to the height
    // `shadowFloor`, can reach into this frustum (the view that shows the shadows).
    const Frustum* receivers = nullptr;
    Vec3 shadowDirection{0.0f, -1.0f, 0.0f};
    float shadowFloor = -30.0f;
    float shadowReach = 250.0f;   // the longest shadow followed, for a light near the horizon
    // When set, what it shows hidden behind buildings is left out (perspective views only).
    const OcclusionBuffer* occlusion = nullptr;
};

struct DrawBatch {
    int meshId = -1;   // a draw id
    const Mesh* mesh = nullptr;
    size_t first = 0;   // into RenderQueue::instances()
    size_t count = 0;
};

struct CullStats {
    size_t considered = 0;
    size_t visible = 0;
    size_t batches = 0;
    size_t triangles = 0;
    size_t vertices = 0;
    uint64_t key = 0;   // a hash of which items were kept, in which version
    size_t occluded = 0;   // in the view, left out behind buildings
};

class RenderQueue {
public:
    // Collects every active MeshRenderer with a mesh: world transform and bounds.
    void gather();
    // Adds an item directly (tests, tools).
    void add(const RenderItem& item) { items_.push_back(item); }
    void clear() { items_.clear(); }
    const std::vector<RenderItem>& items() const { return items_; }

    // Fills batches and instances with the items inside the frustum and within reach of the
    // eye (a sphere counts when any part of it is), grouped by draw id in increasing order.
    CullStats cull(const Frustum& frustum, const CullParams& params);
    // Draws the solid bodies of the buildings within `maxDistance` of the eye and inside the
    // frustum of `viewProj` into `occlusion`, for the cull of that view.
    void buildOcclusion(OcclusionBuffer& occlusion, const glm::mat4& viewProj, const Vec3& eye, float maxDistance) const;
    // The same with only a distance limit.
    CullStats cull(const Frustum& frustum, const Vec3& eye, float maxDistance, bool shadowCasters) {
        CullParams p;
        p.eye = eye;
        p.maxDistance = maxDistance;
        p.shadowCasters = shadowCasters;
        return cull(frustum, p);
    }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    const std::vector<InstanceData>& instances() const { return instances_; }

private:
    // What gather made of a renderer last time, with what it was made from: taken again while
    // the renderer's settings and the poses along its chain of parents stay the same.
    struct Gathered {
        ComponentHandle renderer;
        uint64_t poseKey = 0;
        int meshId = -1;
        Vec4 color{0.0f};
        float emission = 0.0f;
        bool flashing = false, receiveShadows = false, castShadows = false;
        RenderItem item;
    };
    std::vector<Gathered> gathered_;   // by the renderer's component slot
    std::vector<RenderItem> items_;
    std::vector<uint32_t> visible_;
    std::vector<std::vector<uint32_t>> byMesh_;
    std::vector<int> usedMeshes_;
    std::vector<DrawBatch> batches_;
    std::vector<InstanceData> instances_;
};

// Fills the instance rows from a world matrix.
void setInstanceTransform(InstanceData& d, const glm::mat4& world);

} // namespace ll
