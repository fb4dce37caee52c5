#include "platform/render/camera.h"

#include <algorithm>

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

std::vector<Camera*> Camera::drawing() {
    std::vector<Camera*> out;
    const TypeInfo* t = TypeRegistry::instance().get<Camera>();
    if (!t) return out;
    for (Component* c : World::instance().findComponents(*t, false)) out.push_back(static_cast<Camera*>(c));
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::current() {
    Camera* best = nullptr;
    for (Camera* c : drawing())
        if (c->isFullScreen() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Vec3 Camera::screenToViewportPoint(const Vec3& s, float w, float h) const {
    const float vx = viewport.x * w, vy = viewport.y * h, vw = std::max(1.0f, viewport.z * w), vh = std::max(1.0f, viewport.w * h);
    const float fromBottom = h - s.y;
    return {(s.x - vx) / vw, (fromBottom - vy) / vh, s.z};
}

glm::mat4 Camera::viewMatrix() const {
    const SceneObject o = object();
    const Vec3 eye = o.position();
    const Quat r = o.rotation();
    // Objects look along +Z; the view looks down -Z, so turn half a circle about up.
    return glm::lookAt(eye, eye + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

} // namespace ll
