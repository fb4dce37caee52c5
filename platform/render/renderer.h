#pragma once
// Renderer: draws the world through the current camera, the partial-viewport cameras over it
// (the minimap), then the UI, into the window's default framebuffer. Windowed runs only: a
// headless run never calls it and never touches GL.
//
// A frame: collect the visible mesh renderers (RenderQueue); at the high quality level, draw
// the sun's shadow map around the camera; draw the sky and the world (at the quality level's
// resolution scale into an offscreen target, then scaled up); draw the other cameras into their
// viewports; draw the UI at full resolution on top. The shadow maps are shadow_maps.h's, the
// off-screen pictures of the scaled view and the partial viewports viewport_targets.h's.
#include <functional>
#include <string>

#include "platform/render/render_queue.h"

namespace ll {

class UiPainter;

struct FrameStats {
    int drawCalls = 0;          // world draws (one per mesh per view), shadow pass included
    int shadowDrawCalls = 0;
    int staticShadowRedraws = 0;  // 1 when the kept shadows of still casters were redrawn
    size_t instances = 0;       // mesh renderers drawn in the main view
    size_t occluded = 0;        // in the main view's frustum, left out behind buildings
    size_t triangles = 0;       // world triangles of the main view
    size_t vertices = 0;        // world vertices of every view and the shadow map
    size_t uiTriangles = 0;
    int sceneWidth = 0, sceneHeight = 0;   // pixels of the 3D view after resolution scaling
    bool shadows = false;
    // CPU time of drawFrame on the calling thread (the GL calls included, the driver's worker
    // threads and any waiting not), and its parts.
    double cpuMilliseconds = 0;
    double gatherMilliseconds = 0, shadowMilliseconds = 0, worldMilliseconds = 0, uiMilliseconds = 0;
    double occlusionMilliseconds = 0;   // building the main view's occlusion picture (part of the world's)
};

class Renderer {
public:
    // Creates the GL resources; call once the GL context is current. False with `error` when
    // the shaders cannot be built. Installs the screenshot hook of windowed runs.
    static bool init(std::string& error);
    static bool initialized();
    static void shutdown();

    // Draws one frame into the default framebuffer of `width` x `height` pixels (the caller
    // swaps buffers afterwards).
    static void drawFrame(int width, int height);

    // Draws the frame again at the last size and saves the picture as a PNG (RGB). False with
    // `error` when nothing could be drawn or the file not written.
    static bool screenshot(const std::string& path, std::string& error);
    // Saves "lifeline-YYYYMMDD-HHMMSS.png" (a counter added when taken twice in one second) in
    // `dir`; returns the path written, or "" (the reason is logged).
    static std::string screenshotWithTimestamp(const std::string& dir = ".");

    static const FrameStats& lastFrame();

    // Drawn over the UI every frame (sandbox ad overlays). Same as UiRenderer::setOverlayDrawer.
    static void setOverlayDrawer(std::function<void(UiPainter&)> drawer);
};

// Writes RGBA pixels (rows bottom-up, as GL reads them) as an RGB PNG. False with `error` set.
bool writeScreenshotPng(const std::string& path, int width, int height, const unsigned char* rgbaBottomUp,
                        std::string& error);

} // namespace ll
