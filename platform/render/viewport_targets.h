#pragma once
// The off-screen pictures the renderer draws views into before they reach the window: the 3D
// view at the quality level's resolution scale, and the kept pictures of the cameras with a
// partial viewport (the minimap, the garage's model displays), redrawn every few frames and
// shown in between.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/gl.h"

namespace ll {

// A colour and depth picture of a given size, with its framebuffer.
class OffscreenTarget {
public:
    // Gives the target `width` x `height` pixels; the storage is made anew only when the size
    // changes. False while its framebuffer is not complete at that size.
    bool resize(int width, int height);
    void destroy();

    GLuint framebuffer() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Copies the whole picture into the rectangle at (x, y) of `width` x `height` pixels of the
    // framebuffer `destination`, which stays bound.
    void copyTo(GLuint destination, int x, int y, int width, int height, GLenum filter) const;

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool complete_ = false;
};

// A rectangle of pixels, origin bottom-left as GL has it.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a camera's viewport (x, y, width, height as fractions) falls in a target of
// `width` x `height` pixels, clamped to it.
PixelRect viewportPixels(const Vec4& viewport, int width, int height);

// The kept pictures of the partial-viewport cameras, one a camera, over the frames:
//   beginFrame()      (nothing asked for yet)
//   picture(camera)   for each camera drawn this frame
//   endFrame()        the pictures of cameras not asked for are given back
class ViewportPictures {
public:
    // A picture is redrawn every this many frames: a map does not need 60 pictures a second.
    static constexpr int kRefresh = 2;

    void beginFrame();
    // The picture of `camera` at `width` x `height` pixels, made or resized as needed. `redraw`
    // is set when the caller must draw it this frame (it is new, resized, or kRefresh frames
    // old); the picture counts as drawn from then. Null when no complete framebuffer of that
    // size can be made.
    OffscreenTarget* picture(ComponentHandle camera, int width, int height, bool& redraw);
    void endFrame();
    void destroy();

private:
    struct Picture {
        ComponentHandle camera;
        OffscreenTarget target;
        int64_t drawnAt = 0;
        bool fresh = true;   // never drawn at its size
        bool used = false;
    };
    std::vector<Picture> pictures_;
    int64_t frame_ = 0;
};

} // namespace ll
