/*
 * Keeps the list of enabled mesh renderers and turns each one's mesh name into a library mesh.
 * Enabling adds the component to a shared list and disabling removes it, using the slot it
 * remembers. The name resolves through a cached id, and a counter of unchanged transforms tells
 * when the object has settled.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/host/log.h"

namespace ll {

std::vector<MeshRenderer*> MeshRenderer::active_;

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("emission", &MeshRenderer::emission)
        .field("flashing", &MeshRenderer::flashing)
        .method("setMesh", &MeshRenderer::setMesh);
}

void MeshRenderer::setMesh(const std::string& name) {
    if (!name.empty() && !MeshLibrary::has(name)) {
        Log::error("MeshRenderer on " + object().path() + ": unknown mesh \"" + name + "\"");
        mesh.name.clear();
        return;
    }
    mesh.name = name;
}

int MeshRenderer::meshId() const {
    // The public name may be written without setMesh, so it is compared on each call. An unknown
    // name is searched again every time.
    if (resolvedName_ != mesh.name || (resolvedId_ < 0 && !mesh.name.empty())) {
        resolvedName_ = mesh.name;
        resolvedId_ = MeshLibrary::id(mesh.name);
    }
    return resolvedId_;
}

const Mesh* MeshRenderer::resolvedMesh() const {
    const int id = meshId();
    return id < 0 ? nullptr : MeshLibrary::get(id);
}

bool MeshRenderer::noteTransform(const Vec4& r0, const Vec4& r1, const Vec4& r2) {
    if (r0 == lastRows_[0] && r1 == lastRows_[1] && r2 == lastRows_[2]) {
        if (stillFrames_ < kSettleFrames) ++stillFrames_;
    } else {
        lastRows_[0] = r0;
        lastRows_[1] = r1;
        lastRows_[2] = r2;
        stillFrames_ = 0;
    }
    return stillFrames_ >= kSettleFrames;
}

void MeshRenderer::onEnable() {
    stillFrames_ = 0;
    if (activeSlot_ >= 0) return;
    activeSlot_ = static_cast<int>(active_.size());
    active_.push_back(this);
}

void MeshRenderer::onDisable() {
    if (activeSlot_ < 0) return;
    // The last entry fills the freed slot, so order is not kept: removing A from A, B, C leaves C,
    // B.
    MeshRenderer* last = active_.back();
    active_[activeSlot_] = last;
    last->activeSlot_ = activeSlot_;
    active_.pop_back();
    // Cleared last, because when this is the final entry the swap has just written its old slot
    // back.
    activeSlot_ = -1;
}

void MeshRenderer::onDestroy() { onDisable(); }

} // namespace ll
