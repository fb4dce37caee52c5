#pragma once
// Camera: a view into the world. Of the enabled cameras on active objects, the one with the
// highest depth renders the main view (ties go to the one found first in the scene); cameras with
// a partial viewport (the minimap) draw over it.
#include "platform/core/reflection.h"

namespace ll {

class Camera : public Component {
    LL_COMPONENT(Camera)
public:
    float depth = 0.0f;
    float fieldOfView = 60.0f;   // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;   // half the view height in world units
    Vec4 clearColor{0.45f, 0.62f, 0.82f, 1.0f};
    Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};   // x, y, width, height as fractions of the screen
    bool clearDepthOnly = false;             // overlays (minimap) keep the colour underneath

    static void reflect(TypeBuilder<Camera>& t);

    // The camera that renders the full-screen view now, or null.
    static Camera* current();
    // The same choice among cameras already listed by drawing().
    static Camera* currentOf(const std::vector<Camera*>& drawing);
    // Every camera that draws this frame, in drawing order (lowest depth first).
    static std::vector<Camera*> drawing();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    bool isFullScreen() const { return viewport.z >= 0.999f && viewport.w >= 0.999f; }
    // Screen pixels (origin top-left) to viewport units (0..1, origin bottom-left).
    Vec3 screenToViewportPoint(const Vec3& screen, float screenWidth, float screenHeight) const;
    // World to view space (+X right, +Y up, +Z ahead of the camera).
    glm::mat4 viewMatrix() const;
    // View space to GL clip space; `aspect` is the width / height of the viewport.
    glm::mat4 projectionMatrix(float aspect) const;
    // A world point in viewport units (0..1, origin bottom-left); z is its distance ahead.
    Vec3 worldToViewportPoint(const Vec3& world, float aspect) const;
};

} // namespace ll
