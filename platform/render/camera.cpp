#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace ll {

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("depth", &Camera::depth)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearColor", &Camera::clearColor)
        .field("viewport", &Camera::viewport)
        .field("clearDepthOnly", &Camera::clearDepthOnly);
}

namespace {

// The cameras whose onEnable has run and onDisable not since: what drawing() picks from, so that
// a frame does not search the whole world for them.
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void unlist(Camera* c) {
    auto& v = enabledCameras();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

// Where a camera stands in scene order (depth first, an object's components before its children):
// root index, child indices, then its place among its object's components. Empty when its object
// is not under one of the given roots (a scene that is not showing).
bool sceneOrderKey(const Camera* cam, const std::vector<SceneObject>& roots, std::vector<int>& key) {
    key.clear();
    SceneObject o = cam->object();
    const std::vector<Component*>& comps = o.components();
    key.push_back(static_cast<int>(std::find(comps.begin(), comps.end(), cam) - comps.begin()));
    key.push_back(-1);
    for (SceneObject p = o.parent(); p; o = p, p = p.parent()) {
        const int n = p.childCount();
        for (int i = 0; i < n; ++i)
            if (p.child(i) == o) {
                key.push_back(i);
                break;
            }
    }
    const auto root = std::find(roots.begin(), roots.end(), o);
    if (root == roots.end()) return false;
    key.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(key.begin(), key.end());
    return true;
}

} // namespace

void Camera::onEnable() {
    auto& v = enabledCameras();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void Camera::onDisable() { unlist(this); }
void Camera::onDestroy() { unlist(this); }

std::vector<Camera*> Camera::drawing() {
    std::vector<Camera*> out;
    const std::vector<Camera*>& listed = enabledCameras();
    if (listed.empty()) return out;
    // In scene order first, as a search of the showing scenes would list them; then by depth,
    // ties keeping that order.
    const std::vector<SceneObject> roots = World::instance().roots();
    std::vector<std::pair<std::vector<int>, Camera*>> keyed;
    keyed.reserve(listed.size());
    std::vector<int> key;
    for (Camera* c : listed) {
        if (c->isDestroyed() || !c->enabled() || !c->object().activeInHierarchy()) continue;
        if (sceneOrderKey(c, roots, key)) keyed.emplace_back(key, c);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::current() { return currentOf(drawing()); }

Camera* Camera::currentOf(const std::vector<Camera*>& cameras) {
    Camera* best = nullptr;
    for (Camera* c : cameras)
        if (c->isFullScreen() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Vec3 Camera::screenToViewportPoint(const Vec3& s, float w, float h) const {
    const float vx = viewport.x * w, vy = viewport.y * h, vw = std::max(1.0f, viewport.z * w), vh = std::max(1.0f, viewport.w * h);
    const float fromBottom = h - s.y;
    return {(s.x - vx) / vw, (fromBottom - vy) / vh, s.z};
}

glm::mat4 Camera::viewMatrix() const {
    // The camera's own frame is the view space: +X right, +Y up, +Z ahead. Scale is ignored.
    const SceneObject o = object();
    const glm::mat4 rigid = glm::translate(glm::mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    return glm::inverse(rigid);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Left-handed projections, because view space looks along +Z: an object's right() then shows
    // on the right of the screen, as the player expects when steering.
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world, float aspect) const {
    const Vec4 clip = projectionMatrix(aspect) * viewMatrix() * Vec4(world, 1.0f);
    const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    // Depth: the distance ahead of the camera (negative when behind it).
    const Vec3 local = Vec3(viewMatrix() * Vec4(world, 1.0f));
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, local.z};
}

} // namespace ll
