/*
 * Keeps off-screen framebuffers alive across frames and decides when each must be drawn again. A
 * frame runs beginFrame, one picture call per camera, then endFrame, which frees what went unused
 * and advances the frame counter that ages are measured against. OffscreenTarget has no
 * destructor, so its GL names are released by destroy alone, with the context still current.
 */
#include "platform/render/viewport_targets.h"

#include <algorithm>
#include <cmath>

namespace ll {

bool OffscreenTarget::resize(int width, int height) {
    // A size that failed is not tried again: its false result is returned until another size is
    // asked for. A real resize leaves framebuffer 0 bound, so callers must bind their own target
    // afterwards.
    if (fbo_ && width_ == width && height_ == height) return complete_;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = width;
    height_ = height;
    return complete_;
}

void OffscreenTarget::destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    *this = OffscreenTarget();
}

void OffscreenTarget::copyTo(GLuint destination, int x, int y, int width, int height, GLenum filter) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, destination);
}

PixelRect viewportPixels(const Vec4& viewport, int width, int height) {
    const Vec4 vp = glm::clamp(viewport, Vec4(0.0f), Vec4(1.0f));
    PixelRect r;
    r.x = static_cast<int>(std::lround(vp.x * width));
    r.y = static_cast<int>(std::lround(vp.y * height));
    // Start and size are rounded separately and can add up to one pixel too many: x 0.5 and width
    // 0.5 of 101 pixels both give 51, so the width is cut to 50.
    r.width = std::min(static_cast<int>(std::lround(vp.z * width)), width - r.x);
    r.height = std::min(static_cast<int>(std::lround(vp.w * height)), height - r.y);
    return r;
}

void ViewportPictures::beginFrame() {
    for (Picture& p : pictures_) p.used = false;
}

// The pointer leads into pictures_, so it holds until the next call that adds a camera, or
// endFrame.
OffscreenTarget* ViewportPictures::picture(ComponentHandle camera, int width, int height, bool& redraw) {
    redraw = false;
    auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& p) { return p.camera == camera; });
    if (it == pictures_.end()) {
        pictures_.push_back({});
        it = pictures_.end() - 1;
        it->camera = camera;
    }
    Picture& p = *it;
    p.used = true;
    // Compared before resize, which overwrites the old size.
    if (p.target.width() != width || p.target.height() != height) p.fresh = true;
    if (!p.target.resize(width, height)) return nullptr;
    if (p.fresh || frame_ - p.drawnAt >= kRefresh) {
        redraw = true;
        p.drawnAt = frame_;
        p.fresh = false;
    }
    return &p.target;
}

void ViewportPictures::endFrame() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->used) {
            ++it;
            continue;
        }
        // Erasing the entry would drop the GL names without freeing them.
        it->target.destroy();
        it = pictures_.erase(it);
    }
    ++frame_;
}

void ViewportPictures::destroy() {
    for (Picture& p : pictures_) p.target.destroy();
    pictures_.clear();
    frame_ = 0;
}

} // namespace ll
