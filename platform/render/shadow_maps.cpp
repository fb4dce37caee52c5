#include "platform/render/shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/log.h"
#include "platform/render/gl_util.h"

namespace ll {

namespace {

// Small things cast no shadow once they are this many times their radius from the camera.
constexpr float kShadowSizeFactor = 40.0f;

// A depth texture that shaders read with a depth comparison, and its framebuffer (with no colour
// to draw or read). False when the framebuffer is not complete.
bool makeShadowTarget(GLuint& fbo, GLuint& tex, int size) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

} // namespace

bool ShadowMaps::init(std::string& error) {
    program_ = gl::buildProgram("shadow", "", gl::kShadowVertex, gl::kShadowFragment, error);
    if (!program_) return false;
    viewProj_ = glGetUniformLocation(program_, "uViewProj");
    return true;
}

void ShadowMaps::destroy() {
    if (program_) glDeleteProgram(program_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (staticFbo_) glDeleteFramebuffers(1, &staticFbo_);
    if (staticTex_) glDeleteTextures(1, &staticTex_);
    *this = ShadowMaps();
}

bool ShadowMaps::ensure(int size) {
    if (shadowFbo_ && shadowSize_ == size) return true;
    if (!makeShadowTarget(shadowFbo_, shadowTex_, size)) {
        Log::error("Renderer: the shadow map framebuffer is not complete; shadows are off");
        return false;
    }
    shadowSize_ = size;
    return true;
}

int ShadowMaps::drawCasters(const glm::mat4& lightViewProj, const std::function<int()>& drawCulled) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, &lightViewProj[0][0]);
    const int calls = drawCulled();
    glDisable(GL_POLYGON_OFFSET_FILL);
    return calls;
}

bool ShadowMaps::ensureStill(int size) {
    if (staticFbo_ && staticSize_ == size) return true;
    const bool ok = makeShadowTarget(staticFbo_, staticTex_, size);
    staticSize_ = ok ? size : 0;
    staticKey_ = 0;
    return ok;
}

glm::mat4 ShadowMaps::render(const ShadowView& view, const Vec3& sunDir, const QualityPreset& preset, RenderQueue& queue,
                             const std::function<int()>& drawCulled, FrameStats& stats) {
    const float texel = preset.shadowDistance / preset.shadowMapSize;
    // The shadowed area moves in steps of whole texels (no shimmering), a few metres at a time
    // (the kept picture stays valid in between); it reaches one step further to make up for it.
    const float step = std::max(texel, std::round(preset.shadowDistance / 12.0f / texel) * texel);
    const float radius = preset.shadowDistance * 0.5f + step;
    Vec3 ahead = view.forward;
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    Vec3 center = view.eye + ahead * (preset.shadowDistance * 0.35f);
    center.y = std::max(0.0f, view.eye.y - 10.0f);
    const Vec3 dir = sunDir;
    const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(Vec3(0.0f), dir, up);
    Vec3 lc = Vec3(lightView * Vec4(center, 1.0f));
    lc = glm::floor(lc / step) * step;
    const float reach = 250.0f;   // along the light, either side of the centre
    const glm::mat4 lightProj = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - reach, -lc.z + reach);
    const glm::mat4 lightViewProj = lightProj * lightView;
    const Frustum box = Frustum::fromMatrix(lightViewProj);
    const int size = preset.shadowMapSize;

    CullParams cp;
    cp.eye = view.eye;
    cp.shadowCasters = true;
    cp.sizeFactor = kShadowSizeFactor;
    cp.settled = 1;
    const bool cache = ensureStill(size);
    if (cache) {
        const CullStats still = queue.cull(box, cp);
        uint64_t key = still.key;
        const float parts[] = {lc.x, lc.y, lc.z, dir.x, dir.y, dir.z, static_cast<float>(size)};
        for (float f : parts) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            key = (key ^ bits) * 1099511628211ull;
        }
        key |= 1;   // never 0, the "nothing kept" value
        if (key != staticKey_) {
            glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
            glViewport(0, 0, size, size);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            stats.vertices += still.vertices;
            const int calls = drawCasters(lightViewProj, drawCulled);
            stats.shadowDrawCalls += calls;
            stats.drawCalls += calls;
            staticKey_ = key;
            ++stats.staticShadowRedraws;
        }
        cp.settled = -1;
    } else {
        cp.settled = 0;
    }
    // What moves is drawn anew every frame: only the casters whose shadow can fall inside the
    // view (the kept picture of what stands still stays independent of where the camera looks).
    const Frustum seen = Frustum::fromMatrix(view.viewProj);
    cp.receivers = &seen;
    cp.shadowDirection = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vec3(0, -1, 0);
    cp.shadowReach = reach;
    stillValid_ = cache;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    stats.vertices += queue.cull(box, cp).vertices;
    const int calls = drawCasters(lightViewProj, drawCulled);
    stats.shadowDrawCalls += calls;
    stats.drawCalls += calls;
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), Vec3(0.5f)) * glm::scale(glm::mat4(1.0f), Vec3(0.5f));
    return bias * lightViewProj;
}

} // namespace ll
