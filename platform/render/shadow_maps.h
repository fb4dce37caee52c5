#pragma once
// The sun's shadows around the camera, in two depth pictures: what stands still is drawn into a
// kept map only when that set or the shadowed area changes; what moves is drawn into a second map
// every frame. The world shader reads both.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/gl.h"
#include "platform/render/render_queue.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace ll {

// Where the shadows are seen from: the main view's eye, the way it looks, and its matrix.
struct ShadowView {
    Vec3 eye{0.0f}, forward{0, 0, 1};
    glm::mat4 viewProj{1.0f};
};

class ShadowMaps {
public:
    // Builds the depth program; false with `error` when it does not build.
    bool init(std::string& error);
    void destroy();

    // The map of what moves at `size` texels square; false (shadows off) while its framebuffer
    // is not complete.
    bool ensure(int size);

    // Culls the casters of `queue` around `view` from the sun's direction `sunDir` and draws them
    // with `drawCulled` (draws the last cull with the program in use, returns its draw calls),
    // counting the work in `stats`. Returns the matrix from world space to shadow-map texture space.
    glm::mat4 render(const ShadowView& view, const Vec3& sunDir, const QualityPreset& preset, RenderQueue& queue,
                     const std::function<int()>& drawCulled, FrameStats& stats);

    GLuint movingTexture() const { return shadowTex_; }
    // The kept map, or the moving one where no kept map could be made.
    GLuint stillTexture() const { return stillValid_ ? staticTex_ : shadowTex_; }
    int size() const { return shadowSize_; }

private:
    // Draws the casters of the last cull into the bound depth target.
    int drawCasters(const glm::mat4& lightViewProj, const std::function<int()>& drawCulled);
    bool ensureStill(int size);

    GLuint program_ = 0;
    GLint viewProj_ = -1;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint staticFbo_ = 0, staticTex_ = 0;
    int staticSize_ = 0;
    uint64_t staticKey_ = 0;
    bool stillValid_ = false;
};

} // namespace ll
