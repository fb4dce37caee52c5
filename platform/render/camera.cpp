#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/enabled_list.h"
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

// The cameras whose onEnable has run and onDisable not since: what drawing() picks from.
EnabledList<Camera>& enabledCameras() {
    static EnabledList<Camera> cameras;
    return cameras;
}

} // namespace

void Camera::onEnable() { enabledCameras().join(this); }
void Camera::onDisable() { enabledCameras().leave(this); }
void Camera::onDestroy() { enabledCameras().leave(this); }

std::vector<Camera*> Camera::drawing() {
    // In scene order first, as a search of the showing scenes would list them; then by depth,
    // ties keeping that order.
    std::vector<Camera*> out = enabledCameras().inSceneOrder();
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
