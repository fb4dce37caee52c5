/*
 * Turns the active mesh renderers into draw items, then sorts the items that one view needs into
 * instanced batches. A frame gathers once and can cull the same items for several views. Each cull
 * overwrites the batches and instances of the one before, so they must be drawn before the next
 * cull runs. If a view uses occlusion, buildOcclusion has to fill the buffer from that same view
 * before cull reads it.
 */
#include "platform/render/render_queue.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occlusion.h"

namespace ll {

float MaterialSwitches::pack(float emission, bool flashing, bool receivesShadows, bool water) {
    // Emission stays below 1 by a margin the shader's floor cannot round away.
    const float e = std::clamp(emission, 0.0f, 1.0f) * 0.99f;
    // Emission 1 with flashing and shadows packs to 0.99 + 2 * 3 = 6.99; unpack finds the flags as
    // floor(3.495) = 3 and the emission as 0.99 / 0.99 = 1.
    const int flags = (flashing ? 1 : 0) + (receivesShadows ? 2 : 0) + (water ? 4 : 0);
    return e + 2.0f * static_cast<float>(flags);
}

MaterialSwitches MaterialSwitches::unpack(float packed) {
    MaterialSwitches m;
    const float flags = std::floor(packed * 0.5f);
    m.emission = std::clamp((packed - 2.0f * flags) / 0.99f, 0.0f, 1.0f);
    const int f = static_cast<int>(flags);
    m.flashing = (f & 1) != 0;
    m.receivesShadows = (f & 2) != 0;
    m.water = (f & 4) != 0;
    return m;
}

void setInstanceTransform(InstanceData& d, const glm::mat4& m) {
    // glm is column-major: m[col][row].
    d.row0 = Vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    d.row1 = Vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    d.row2 = Vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
}

// A point is inside when its clip x, y and z all lie between -w and w. Each of these six bounds is
// the matrix's last row plus or minus another row, which makes it a plane in world space.
Frustum Frustum::fromMatrix(const glm::mat4& m) {
    Frustum f;
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        const float len = glm::length(Vec3(p));
        // With a unit normal the plane's value is a distance in world units, so the sphere and
        // capsule tests can compare it with a radius. A normal of almost no length is left
        // undivided.
        if (len > 1e-12f) p /= len;
    }
    return f;
}

// Tests each plane by itself, so a sphere near a corner of the frustum can pass while lying
// outside, but one that reaches inside is not refused.
bool Frustum::intersectsSphere(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

namespace {

// The world matrix of a renderer's object, as SceneObject::worldMatrix gives it. Renderers
// under one parent tend to follow each other in the list (the houses of a block, the lamps of a
// traffic light): the parent's matrix is kept from one to the next instead of being walked again.
struct ParentMatrix {
    SceneObject parent;
    glm::mat4 world{1.0f};
    bool valid = false;
};

glm::mat4 worldMatrixOf(SceneObject o, ParentMatrix& last) {
    const glm::mat4 local = o.localMatrix();
    const SceneObject parent = o.parent();
    if (!parent) return local;
    if (!last.valid || parent != last.parent) {
        last.valid = true;
        last.parent = parent;
        last.world = parent.worldMatrix();
    }
    return last.world * local;
}

} // namespace

// Refuses the capsule when both ends lie more than r outside the same plane: distance to a plane
// is linear along the segment, so then the whole of it is outside.
bool Frustum::intersectsCapsule(const Vec3& a, const Vec3& b, float r) const {
    for (const Vec4& p : planes)
        if (p.x * a.x + p.y * a.y + p.z * a.z + p.w < -r && p.x * b.x + p.y * b.y + p.z * b.z + p.w < -r) return false;
    return true;
}

namespace {

// The identity and pose version of every object from `o` up to its root: equal keys, equal
// world pose.
uint64_t poseKeyOf(const ObjectData* d) {
    const World& world = World::instance();
    uint64_t key = 0xCBF29CE484222325ull;
    while (d) {
        // Xor followed by a multiplication makes the key depend on the order of the chain as well
        // as on its members.
        key = (key ^ reinterpret_cast<uintptr_t>(d)) * 0x100000001B3ull;
        key = (key ^ d->poseVersion) * 0x100000001B3ull;
        d = d->parent ? world.data(d->parent) : nullptr;
    }
    return key;
}

// The box that holds either version of an item's model (a coarse version may reach a little
// past the detailed one's box).
Bounds boundsOfBoth(const RenderItem& it) {
    Bounds b = it.mesh->bounds;
    if (it.farMesh && it.farMesh != it.mesh) {
        b.min = glm::min(b.min, it.farMesh->bounds.min);
        b.max = glm::max(b.max, it.farMesh->bounds.max);
    }
    return b;
}

} // namespace

void RenderQueue::gather() {
    items_.clear();
    const auto& active = MeshRenderer::active();
    items_.reserve(active.size());
    ParentMatrix lastParent;
    for (MeshRenderer* r : active) {
        const int id = r->meshId();
        if (id < 0) continue;
        const ComponentHandle h = r->handle();
        if (h.index >= gathered_.size()) gathered_.resize(h.index + 1);
        Gathered& g = gathered_[h.index];
        const uint64_t poseKey = poseKeyOf(r->object().data());
        // A renderer setting that goes into the item must be in this test and in the assignment at
        // the end of the loop, or the old item would be kept after the setting changes.
        if (g.renderer == h && g.poseKey == poseKey && g.meshId == id && g.color == r->color && g.emission == r->emission &&
            g.flashing == r->flashing && g.receiveShadows == r->receiveShadows && g.castShadows == r->castShadows) {
            // Nothing moved: only the count of still frames goes on.
            g.item.settled = r->noteTransform(g.item.instance.row0, g.item.instance.row1, g.item.instance.row2);
            items_.push_back(g.item);
            continue;
        }
        const Mesh* mesh = MeshLibrary::get(id);
        if (!mesh || mesh->indices.empty()) {
            // Drops the kept item, so the mesh is looked up again on later frames until it has
            // something to draw.
            g.renderer = ComponentHandle();
            continue;
        }
        const glm::mat4 world = worldMatrixOf(r->object(), lastParent);
        RenderItem it;
        it.meshId = id;
        it.mesh = mesh;
        it.farId = MeshLibrary::farId(id);
        it.farMesh = MeshLibrary::far(id);
        setInstanceTransform(it.instance, world);
        it.instance.paint = Vec4(Vec3(r->color), MaterialSwitches::pack(r->emission, r->flashing, r->receiveShadows, mesh->water));
        // The largest axis scale keeps the sphere around an unevenly scaled mesh: scales of 1, 2
        // and 1 turn a radius of 3 into 6.
        const float sx = glm::length(Vec3(world[0])), sy = glm::length(Vec3(world[1])), sz = glm::length(Vec3(world[2]));
        it.center = Vec3(world * Vec4(mesh->bounds.center(), 1.0f));
        it.radius = mesh->bounds.radius() * std::max({sx, sy, sz});
        it.castShadows = r->castShadows && !mesh->shadowless;
        it.settled = r->noteTransform(it.instance.row0, it.instance.row1, it.instance.row2);
        it.id = (static_cast<uint64_t>(h.index) << 32) | h.generation;
        items_.push_back(it);
        g = {h, poseKey, id, r->color, r->emission, r->flashing, r->receiveShadows, r->castShadows, it};
    }
}

void RenderQueue::buildOcclusion(OcclusionBuffer& occlusion, const glm::mat4& viewProj, const Vec3& eye, float maxDistance) const {
    occlusion.begin(viewProj, eye);
    const Frustum frustum = Frustum::fromMatrix(viewProj);
    for (const RenderItem& it : items_) {
        if (!it.mesh->solidBody) continue;
        const Vec3 d = it.center - eye;
        const float reach = maxDistance + it.radius;
        // The radius is part of the reach, so a building counts by its nearest side and not by its
        // centre.
        if (glm::dot(d, d) > reach * reach || !frustum.intersectsSphere(it.center, it.radius)) continue;
        occlusion.addOccluder(*it.mesh->solidBody, it.instance);
    }
}

CullStats RenderQueue::cull(const Frustum& frustum, const CullParams& p) {
    CullStats s;
    batches_.clear();
    instances_.clear();
    // Empties just the lists the last cull filled and keeps their memory; the other lists are
    // empty already.
    for (int id : usedMeshes_) byMesh_[id].clear();
    usedMeshes_.clear();
    s.considered = items_.size();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const RenderItem& it = items_[i];
        if (p.shadowCasters && !it.castShadows) continue;
        if ((p.settled > 0 && !it.settled) || (p.settled < 0 && it.settled)) continue;
        float limit = p.maxDistance;
        // With a factor of 40, a radius of 0.5 gives a limit of 20, and the sphere is kept until
        // its centre is 20.5 away.
        if (p.sizeFactor > 0.0f) limit = std::min(limit, it.radius * p.sizeFactor);
        const float reach = limit + it.radius;
        const Vec3 d = it.center - p.eye;
        const float dist2 = glm::dot(d, d);
        if (dist2 > reach * reach) continue;
        if (!frustum.intersectsSphere(it.center, it.radius)) continue;
        // Left until the cheaper sphere tests have passed, since it projects eight corners and
        // scans cells. The box covers both versions because the choice between them is made
        // further down.
        if (p.occlusion && p.occlusion->hides(boundsOfBoth(it), it.instance)) {
            ++s.occluded;
            continue;
        }
        if (p.receivers) {
            // The shadow runs from the caster along the light until it is below the floor.
            const float down = -p.shadowDirection.y;
            // A centre at 5 with radius 1, a floor at -30 and a fall of 0.5 per metre give 36 /
            // 0.5 = 72. Light that is level or rising does not come down to the floor, so the full
            // reach is taken.
            const float length = down > 1e-3f ? std::min(p.shadowReach, std::max(0.0f, it.center.y + it.radius - p.shadowFloor) / down)
                                               : p.shadowReach;
            if (!p.receivers->intersectsCapsule(it.center, it.center + p.shadowDirection * length, it.radius)) continue;
        }
        bool coarse = p.shadowCasters;
        if (!coarse && p.lodFactor > 0.0f) {
            const float lodAt = it.radius * p.lodFactor;
            coarse = dist2 > lodAt * lodAt;
        }
        const int drawId = coarse ? it.farId : it.meshId;
        if (drawId >= static_cast<int>(byMesh_.size())) byMesh_.resize(drawId + 1);
        auto& list = byMesh_[drawId];
        // An empty list means the draw id is new to this cull, so each id is noted once.
        if (list.empty()) usedMeshes_.push_back(drawId);
        list.push_back(i);
    }
    std::sort(usedMeshes_.begin(), usedMeshes_.end());
    for (int id : usedMeshes_) {
        const auto& list = byMesh_[id];
        DrawBatch b;
        b.meshId = id;
        const RenderItem& first = items_[list.front()];
        b.mesh = id == first.meshId ? first.mesh : first.farMesh;
        b.first = instances_.size();
        b.count = list.size();
        for (uint32_t i : list) {
            instances_.push_back(items_[i].instance);
            // Ids are hashed, not transforms. Something that moves leaves the settled set for a
            // while, and that changes the key of a cull of settled items.
            s.key = (s.key ^ items_[i].id) * 1099511628211ull;
        }
        s.key = (s.key ^ static_cast<uint64_t>(id)) * 1099511628211ull;
        batches_.push_back(b);
        s.visible += list.size();
        s.triangles += list.size() * b.mesh->triangleCount();
        s.vertices += list.size() * b.mesh->vertices.size();
    }
    s.batches = batches_.size();
    return s;
}

} // namespace ll
