/*
 * Draws a frame with OpenGL from the scene's cameras, lights and mesh renderers, and reads it back
 * for screenshots. drawFrame gathers the drawables once, renders shadow maps for the main camera,
 * then draws sky and world, the partial views over them, and the UI last. The views share one
 * RenderQueue: a cull replaces its batches and instances, so drawBatches has to run before the
 * next cull. Programs, buffers, targets and statistics live in a single State, which init fills
 * and shutdown empties; both need the GL context current.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <new>
#include <vector>

#include <time.h>

#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/render/camera.h"
#include "platform/render/camera_shake.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mesh_library.h"
#include "platform/render/occlusion.h"
#include "platform/render/render_settings.h"
#include "platform/render/shadow_maps.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/viewport_targets.h"
#include "platform/time/time.h"

namespace ll {

namespace {

// A `vao` of 0 means the mesh has not been uploaded yet; gpuMesh fills the entry the first time
// the mesh is drawn.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool flatFaces = false;   // no vertex carries a normal: drawn by the world program without normals
};

// Uniform locations of one compiled variant. A uniform the variant does not use has location -1,
// which the glUniform calls silently ignore, so drawWorld can set the common ones without asking
// which variant it has.
struct WorldProgram {
    GLuint id = 0;
    GLint uViewProj = -1, uShadowMatrix = -1, uTime = -1, uEye = -1, uSunDir = -1, uSunColor = -1;
    GLint uAmbientSky = -1, uAmbientGround = -1, uFogColor = -1, uSkyHorizon = -1, uSkyTop = -1, uFog = -1;
    GLint uShadowMap = -1, uStillShadowMap = -1, uShadowTexel = -1, uShadowStrength = -1;
};

// What the sun, the sky and the air look like this frame.
struct Environment {
    Vec3 sunDir;
    Vec3 sunColor;
    Vec3 ambientSky, ambientGround;
    bool castsShadows = true;
    float shadowStrength = 0.6f;
    Vec3 skyTop, skyHorizon, skyGround;
    bool sunDisc = true;
    bool fog = true;
    Vec3 fogColor;
    float fogStart = 0, fogEnd = 0;
};

// One view into the world: a camera, with its matrices for the target it draws into.
struct View {
    glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    Vec3 eye{0.0f}, forward{0, 0, 1};
    float drawDistance = 400.0f;
    float sizeFactor = 0.0f;
    float lodFactor = 0.0f;
    bool orthographic = false;
};

// Everything the renderer keeps between frames. The handles here are plain GL names that no
// destructor of GpuMesh or WorldProgram frees: shutdown has to delete them before the State is
// thrown away.
struct State {
    bool ready = false;
    WorldProgram world[2];       // without and with shadows
    WorldProgram flatWorld[2];   // the same for meshes of flat faces only
    GLuint skyProgram = 0;
    GLint skyInvViewProj = -1, skyTop = -1, skyHorizon = -1, skyGround = -1, skySunDir = -1, skySunColor = -1,
          skySunOn = -1, skyTime = -1;
    GLuint emptyVao = 0;
    gl::StreamBuffer instances;
    std::vector<GpuMesh> meshes;   // by mesh id
    ShadowMaps shadows;
    OffscreenTarget scene;          // the 3D view at the resolution scale
    ViewportPictures partialViews;  // the last picture of each partial-viewport camera

    RenderQueue queue;
    OcclusionBuffer occlusion;   // the main view's, rebuilt every frame
    FrameStats stats;
    int lastWidth = 0, lastHeight = 0;
};

// The object stays at one address for the whole run, even across shutdown, which rebuilds it in
// place.
State& state() {
    static State s;
    return s;
}

// CPU time of the calling thread, in milliseconds: what drawing costs this thread, without the
// time it spends waiting and without the driver's own worker threads.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The per-instance vec4s, at attribute locations 4 and up.
constexpr GLuint kInstanceAttributes = sizeof(InstanceData) / sizeof(Vec4);

// GPU buffers of a mesh, by draw id (detailed and coarse versions side by side).
const GpuMesh* gpuMesh(int id, const Mesh& mesh) {
    State& s = state();
    // Growing the vector moves its entries, so a pointer returned by an earlier call may dangle
    // after this one. Callers use the pointer before asking for the next mesh.
    if (id >= static_cast<int>(s.meshes.size())) s.meshes.resize(id + 1);
    GpuMesh& g = s.meshes[id];
    // Uploaded once per draw id: later changes to the mesh's vertices or indices do not reach the
    // GPU through here.
    if (g.vao) return &g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so it must be made while the
    // vertex array is bound. The vertex buffer is recorded by each glVertexAttribPointer call
    // instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, extra)));
    // Locations 4 to 7 (64 bytes of InstanceData in 16-byte vec4s) advance once per instance, not
    // per vertex. Their pointers are left unset here, since drawBatches points them at the batch's
    // place in the stream buffer.
    for (GLuint a = 4; a < 4 + kInstanceAttributes; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // One vertex with a normal is enough to send the whole mesh to the ordinary program.
    g.flatFaces = std::all_of(mesh.vertices.begin(), mesh.vertices.end(), [](const Vertex& v) { return v.normal == Vec3(0.0f); });
    return &g;
}

// Uploads the instances of the last cull, then draws each batch with one instanced call. With
// programs given, meshes of flat faces only are drawn with `flatProgram`, the others with
// `program`; without, with the program in use.
int drawBatches(const RenderQueue& q, GLuint program = 0, GLuint flatProgram = 0) {
    State& s = state();
    const auto& inst = q.instances();
    if (inst.empty()) return 0;
    // `start` is the byte offset at which this upload begins in the stream buffer; the batches'
    // offsets count from there.
    const size_t start = s.instances.write(inst.data(), inst.size() * sizeof(InstanceData));
    int calls = 0;
    auto draw = [&](const DrawBatch& b, const GpuMesh* g) {
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.instances.id());
        // The draw call takes no first instance, so the attributes are pointed at the batch's own
        // instances. With start 0 and first 10, base is 640 and the four vec4s are read from 640,
        // 656, 672 and 688, then every 64 bytes.
        const size_t base = start + b.first * sizeof(InstanceData);
        const GLsizei stride = sizeof(InstanceData);
        for (GLuint a = 0; a < kInstanceAttributes; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * sizeof(Vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        ++calls;
    };
    // The path for the shadow passes, whose callback passes no program: whatever program is bound
    // when it is called stays in use.
    if (!program) {
        for (const DrawBatch& b : q.batches()) draw(b, gpuMesh(b.meshId, *b.mesh));
    } else {
        // A change of program costs the driver about as much as a draw: the meshes of flat faces
        // go first, then the others, one change in all.
        for (const bool flat : {true, false}) {
            glUseProgram(flat ? flatProgram : program);
            for (const DrawBatch& b : q.batches()) {
                const GpuMesh* g = gpuMesh(b.meshId, *b.mesh);
                if (g->flatFaces == flat) draw(b, g);
            }
        }
    }
    glBindVertexArray(0);
    return calls;
}

// Collects the frame's look from the current RenderSettings and the main Light, falling back to
// default-constructed ones when the scene has none. With no light the direction comes from
// SunDefaults, as only a light from the scene is asked for its direction.
Environment environment() {
    static const RenderSettings defaultSettings;
    static const Light defaultLight;
    const RenderSettings* rs = RenderSettings::current();
    if (!rs) rs = &defaultSettings;
    const Light* light = Light::main();
    Environment e;
    e.sunDir = light ? light->direction() : SunDefaults::direction();
    const Light& l = light ? *light : defaultLight;
    // A negative intensity counts as no light, so it cannot subtract colour from the scene.
    e.sunColor = l.color * std::max(l.intensity, 0.0f);
    e.ambientSky = l.ambientColor;
    e.ambientGround = l.groundAmbientColor;
    e.castsShadows = l.shadows;
    e.shadowStrength = std::clamp(l.shadowStrength, 0.0f, 1.0f);
    e.skyTop = rs->skyTopColor;
    e.skyHorizon = rs->skyHorizonColor;
    e.skyGround = rs->skyGroundColor;
    e.sunDisc = rs->sun;
    e.fog = rs->fog;
    e.fogColor = rs->fogColor;
    e.fogStart = rs->fogStart;
    // Keeps the fog range at least a metre long, so that start and end never meet or swap: a start
    // of 60 with an end of 50 gives 61.
    e.fogEnd = std::max(rs->fogEnd, rs->fogStart + 1.0f);
    return e;
}

// Builds the matrices and detail limits for one camera. `aspect` is that of the pixels being drawn
// into, which for a partial viewport differs from the window's.
View viewOf(const Camera& cam, float aspect, const QualityPreset& preset) {
    View v;
    v.view = cam.viewMatrix();
    // The shake moves only the view matrix of a full-screen perspective camera. `eye` and
    // `forward` below still come from the unshaken object, so distance limits do not jitter with
    // it.
    if (!cam.orthographic && cam.isFullScreen()) v.view = CameraShake::apply(v.view);
    v.proj = cam.projectionMatrix(aspect);
    v.viewProj = v.proj * v.view;
    v.eye = cam.object().position();
    v.forward = cam.object().rotation() * Vec3(0, 0, 1);
    v.drawDistance = std::min(preset.drawDistance, cam.farClip);
    v.orthographic = cam.orthographic;
    // Views from far above (the minimap) see everything small: only the distance limit applies.
    v.sizeFactor = cam.orthographic ? 0.0f : preset.sizeFactor;
    // For an orthographic view the coarse version starts one radius away from the eye, so a camera
    // high above gets coarse models nearly everywhere.
    v.lodFactor = cam.orthographic ? 1.0f : preset.lodFactor;
    return v;
}

// The scaled view's target at `w` x `h` pixels; false (and drawn at full resolution) when it
// cannot be made.
bool ensureSceneTarget(int w, int h) {
    State& s = state();
    // Compared before resize is called, as the call may change the recorded size; the error is
    // logged only when a different size was asked for.
    const bool resized = s.scene.width() != w || s.scene.height() != h;
    const bool ok = s.scene.resize(w, h);
    if (!ok && resized) Log::error("Renderer: the scaled view framebuffer is not complete; drawing at full resolution");
    return ok;
}

// Fills the target's background. It must run before the world: it neither tests nor writes depth,
// so drawn later it would paint over the models.
void drawSky(const View& view, const Environment& env) {
    State& s = state();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(s.skyProgram);
    // The sky sees directions only: drop the translation so far-away precision stays.
    glm::mat4 rotOnly = view.view;
    // Column 3 of a glm matrix holds the translation.
    rotOnly[3] = Vec4(0, 0, 0, 1);
    const glm::mat4 inv = glm::inverse(view.proj * rotOnly);
    glUniformMatrix4fv(s.skyInvViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(s.skyTop, 1, &env.skyTop[0]);
    glUniform3fv(s.skyHorizon, 1, &env.skyHorizon[0]);
    glUniform3fv(s.skyGround, 1, &env.skyGround[0]);
    glUniform3fv(s.skySunDir, 1, &env.sunDir[0]);
    glUniform3fv(s.skySunColor, 1, &env.sunColor[0]);
    glUniform1f(s.skySunOn, env.sunDisc ? 1.0f : 0.0f);
    glUniform1f(s.skyTime, static_cast<float>(Time::time()));
    // Core-profile GL refuses to draw without a bound vertex array, even when the vertex shader
    // reads no attributes; this one has none enabled.
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth clears obey this mask too: left off, the next glClear would keep the old depths.
    glDepthMask(GL_TRUE);
}

// Culls the gathered items for one view and draws what is left. The caller has already bound the
// framebuffer, set the viewport and cleared the depth. `shadowMatrix` matters only when `shadows`
// is true; other callers pass the identity.
void drawWorld(const View& view, const Environment& env, bool shadows, const glm::mat4& shadowMatrix, bool mainView) {
    State& s = state();
    CullParams cp;
    cp.eye = view.eye;
    cp.maxDistance = view.drawDistance;
    cp.sizeFactor = view.sizeFactor;
    cp.lodFactor = view.lodFactor;
    // The occlusion picture belongs to one view-projection matrix, so it is rebuilt right before
    // the cull that reads it. Partial views get no picture and cull by frustum, distance and size
    // alone.
    if (mainView && !view.orthographic) {
        // Buildings hide what stands behind them.
        const double to = threadMs();
        s.queue.buildOcclusion(s.occlusion, view.viewProj, view.eye, std::min(view.drawDistance, OcclusionBuffer::kReach));
        cp.occlusion = &s.occlusion;
        s.stats.occlusionMilliseconds = threadMs() - to;
    }
    const CullStats cs = s.queue.cull(Frustum::fromMatrix(view.viewProj), cp);
    if (mainView) {
        s.stats.instances = cs.visible;
        s.stats.triangles = cs.triangles;
        s.stats.occluded = cs.occluded;
    }
    // Vertices add up over the frame's views, while the counts above describe the main view alone.
    s.stats.vertices += cs.vertices;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The left-handed projection mirrors the right-handed meshes: their front faces turn clockwise.
    glFrontFace(GL_CW);
    // The draw distance pulls the fog in, so that the far end of the view fades instead of popping.
    const float fogEnd = std::min(env.fogEnd, view.drawDistance * 0.98f);
    // Holds the start well below the shortened end. With a draw distance of 80 and settings of 60
    // to 380, the end becomes 78.4 and the start 47.04; at 400 the settings pass unchanged.
    const float fogStart = std::min(env.fogStart, fogEnd * 0.6f);
    const bool fogOn = env.fog && !view.orthographic;
    const int k = shadows ? 1 : 0;
    // Uniform values belong to a program, not to the context, so both variants are filled before
    // drawBatches switches between them.
    for (const WorldProgram* program : {&s.flatWorld[k], &s.world[k]}) {
        const WorldProgram& p = *program;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &view.viewProj[0][0]);
        glUniformMatrix4fv(p.uShadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
        glUniform1f(p.uTime, static_cast<float>(Time::time()));
        glUniform3fv(p.uEye, 1, &view.eye[0]);
        glUniform3fv(p.uSunDir, 1, &env.sunDir[0]);
        glUniform3fv(p.uSunColor, 1, &env.sunColor[0]);
        glUniform3fv(p.uAmbientSky, 1, &env.ambientSky[0]);
        glUniform3fv(p.uAmbientGround, 1, &env.ambientGround[0]);
        glUniform3fv(p.uFogColor, 1, &env.fogColor[0]);
        glUniform3fv(p.uSkyHorizon, 1, &env.skyHorizon[0]);
        glUniform3fv(p.uSkyTop, 1, &env.skyTop[0]);
        glUniform3f(p.uFog, fogStart, fogEnd, fogOn ? 1.0f : 0.0f);
        if (shadows) {
            // The samplers take texture unit numbers: 1 and 2 must match the units the moving and
            // still maps are bound to below.
            glUniform1i(p.uShadowMap, 1);
            glUniform1i(p.uStillShadowMap, 2);
            glUniform1f(p.uShadowTexel, 1.0f / static_cast<float>(std::max(s.shadows.size(), 1)));
            glUniform1f(p.uShadowStrength, env.shadowStrength);
        }
    }
    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, s.shadows.movingTexture());
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, s.shadows.stillTexture());
        // Back to unit 0, so that a later glBindTexture which does not choose a unit leaves the
        // shadow maps' units alone.
        glActiveTexture(GL_TEXTURE0);
    }
    s.stats.drawCalls += drawBatches(s.queue, s.world[k].id, s.flatWorld[k].id);
    // Winding and culling go back to the GL defaults, so that what is drawn next is not culled by
    // the world's settings.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
}

// Cameras with a partial viewport (the minimap, the garage's model displays) draw over the main
// view in `target` (`width` x `height` pixels), lowest depth first: into a kept picture that is
// copied over it, or, when they clear only the depth, straight over it.
void drawPartialViews(const std::vector<Camera*>& cameras, const Camera* main, GLuint target, int width, int height,
                      const QualityPreset& preset, const Environment& env) {
    State& s = state();
    s.partialViews.beginFrame();
    for (Camera* cam : cameras) {
        // A full-screen camera that is not the main one is therefore not drawn at all.
        if (cam == main || cam->isFullScreen()) continue;
        const PixelRect r = viewportPixels(cam->viewport, width, height);
        if (r.empty()) continue;
        const View v = viewOf(*cam, static_cast<float>(r.width) / r.height, preset);
        if (cam->clearDepthOnly) {
            // Drawn straight over the view every frame: its picture depends on what lies under it.
            glViewport(r.x, r.y, r.width, r.height);
            glScissor(r.x, r.y, r.width, r.height);
            // glClear ignores the viewport but obeys the scissor box; without it the depth of the
            // whole target would be cleared, not just this rectangle.
            glEnable(GL_SCISSOR_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawWorld(v, env, false, glm::mat4(1.0f), false);
            glDisable(GL_SCISSOR_TEST);
            continue;
        }
        bool redraw = false;
        const OffscreenTarget* picture = s.partialViews.picture(cam->handle(), r.width, r.height, redraw);
        if (!picture) continue;
        // When no redraw is asked for, the picture kept from an earlier frame is copied again,
        // which saves the cull and the draws.
        if (redraw) {
            glBindFramebuffer(GL_FRAMEBUFFER, picture->framebuffer());
            glViewport(0, 0, r.width, r.height);
            glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Orthographic views keep the plain clear colour as their background.
            if (!cam->orthographic) drawSky(v, env);
            drawWorld(v, env, false, glm::mat4(1.0f), false);
        }
        picture->copyTo(target, r.x, r.y, r.width, r.height, GL_NEAREST);
    }
    s.partialViews.endFrame();
}

// Compiles one variant of the shared world shaders, chosen by defines placed in the source, and
// looks up its uniforms. On failure it returns false with `error` passed to the build.
bool buildWorldProgram(WorldProgram& p, bool shadows, bool flatFaces, std::string& error) {
    std::string name = flatFaces ? "world (flat faces)" : "world";
    std::string defines = flatFaces ? "#define FLAT_FACES 1\n" : "";
    if (shadows) {
        name += " (shadows)";
        defines += "#define SHADOWS 1\n";
    }
    p.id = gl::buildProgram(name, defines, gl::kWorldVertex, gl::kWorldFragment, error);
    if (!p.id) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.uViewProj = u("uViewProj");
    p.uShadowMatrix = u("uShadowMatrix");
    p.uTime = u("uTime");
    p.uEye = u("uEye");
    p.uSunDir = u("uSunDir");
    p.uSunColor = u("uSunColor");
    p.uAmbientSky = u("uAmbientSky");
    p.uAmbientGround = u("uAmbientGround");
    p.uFogColor = u("uFogColor");
    p.uSkyHorizon = u("uSkyHorizon");
    p.uSkyTop = u("uSkyTop");
    p.uFog = u("uFog");
    p.uShadowMap = u("uShadowMap");
    p.uStillShadowMap = u("uStillShadowMap");
    p.uShadowTexel = u("uShadowTexel");
    p.uShadowStrength = u("uShadowStrength");
    return true;
}

} // namespace

// Creates the GL resources that do not depend on the scene; meshes and the scaled target are made
// when first needed. Calling it again once it has succeeded does nothing.
bool Renderer::init(std::string& error) {
    State& s = state();
    if (s.ready) return true;
    // The index is the one drawWorld picks with `k`: 0 without shadows, 1 with.
    for (int shadows = 0; shadows < 2; ++shadows)
        if (!buildWorldProgram(s.world[shadows], shadows == 1, false, error) ||
            !buildWorldProgram(s.flatWorld[shadows], shadows == 1, true, error))
            return false;
    if (!s.shadows.init(error)) return false;
    s.skyProgram = gl::buildProgram("sky", "", gl::kSkyVertex, gl::kSkyFragment, error);
    if (!s.skyProgram) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(s.skyProgram, n); };
    s.skyInvViewProj = u("uInvViewProj");
    s.skyTop = u("uTop");
    s.skyHorizon = u("uHorizon");
    s.skyGround = u("uGround");
    s.skySunDir = u("uSunDir");
    s.skySunColor = u("uSunColor");
    s.skySunOn = u("uSunOn");
    s.skyTime = u("uTime");
    if (!UiRenderer::initGl(error)) return false;
    glGenVertexArrays(1, &s.emptyVao);
    // 2 << 20 is 2,097,152, which in bytes holds 32,768 instances of 64 bytes.
    s.instances.create(size_t(2) << 20);
    // GL keeps an error until it is asked for, so one check here covers the calls above, but an
    // error still pending from before init also makes it fail.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "GL error " + std::to_string(err) + " while creating the renderer's resources";
        return false;
    }
    // Set only after everything above succeeded; drawFrame, screenshot and shutdown do nothing
    // useful until then.
    s.ready = true;
    Host::setScreenshotHook([](const std::string& file, std::string& e) { return Renderer::screenshot(file, e); });
    return true;
}

bool Renderer::initialized() { return state().ready; }

void Renderer::shutdown() {
    State& s = state();
    if (!s.ready) return;
    // Taken away first, so the host cannot ask for a picture while the resources are going.
    Host::setScreenshotHook({});
    for (GpuMesh& g : s.meshes) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
    }
    for (WorldProgram& p : s.world)
        if (p.id) glDeleteProgram(p.id);
    for (WorldProgram& p : s.flatWorld)
        if (p.id) glDeleteProgram(p.id);
    if (s.skyProgram) glDeleteProgram(s.skyProgram);
    if (s.emptyVao) glDeleteVertexArrays(1, &s.emptyVao);
    s.instances.destroy();
    s.shadows.destroy();
    s.scene.destroy();
    s.partialViews.destroy();
    UiRenderer::shutdownGl();
    // Destroying and rebuilding in place empties the mesh table, queue and statistics and sets
    // `ready` to false, so a later init starts afresh. The GL names had to be deleted above, as
    // they are lost here.
    s.~State();
    new (&s) State();
}

// Draws one whole frame into the default framebuffer at the window's pixel size; presenting it is
// left to the caller. The order is fixed by what each step needs: gather before any cull, shadow
// maps before the world that samples them, UI after the scaled copy.
void Renderer::drawFrame(int width, int height) {
    State& s = state();
    if (!s.ready) return;
    const double t0 = threadMs();
    width = std::max(width, 1);
    height = std::max(height, 1);
    s.lastWidth = width;
    s.lastHeight = height;
    // Must come before the passes, which add to some of the counters.
    s.stats = FrameStats();

    const QualityPreset preset = QualityPreset::current();
    const Environment env = environment();
    const double tg = threadMs();
    s.queue.gather();
    s.stats.gatherMilliseconds = threadMs() - tg;

    int sceneW = width, sceneH = height;
    bool scaled = false;
    if (preset.resolutionScale < 0.999f) {
        // The 3D view is drawn smaller and stretched later: 1280 x 720 at a scale of 0.75 becomes
        // 960 x 540. The lower limit of 1 keeps a tiny window from giving an empty target.
        sceneW = std::max(1, static_cast<int>(std::lround(width * preset.resolutionScale)));
        sceneH = std::max(1, static_cast<int>(std::lround(height * preset.resolutionScale)));
        scaled = ensureSceneTarget(sceneW, sceneH);
        if (!scaled) {
            sceneW = width;
            sceneH = height;
        }
    }
    s.stats.sceneWidth = sceneW;
    s.stats.sceneHeight = sceneH;

    const std::vector<Camera*> cameras = Camera::drawing();
    Camera* main = Camera::currentOf(cameras);
    glm::mat4 shadowMatrix(1.0f);
    bool shadows = false;
    View mainView;
    if (main) {
        mainView = viewOf(*main, static_cast<float>(sceneW) / sceneH, preset);
        // The maps are sized only when both the preset and the light want shadows; if they cannot
        // be had, the frame goes on without them.
        if (preset.shadows && env.castsShadows && s.shadows.ensure(preset.shadowMapSize)) {
            const double ts = threadMs();
            const ShadowView seen{mainView.eye, mainView.forward, mainView.viewProj};
            // The shadow passes cull the same queue and draw through the callback, so the batches
            // left behind are theirs; drawWorld culls again for the main view.
            shadowMatrix = s.shadows.render(seen, env.sunDir, preset, s.queue, [&s] { return drawBatches(s.queue); }, s.stats);
            shadows = true;
            s.stats.shadowMilliseconds = threadMs() - ts;
        }
    }
    s.stats.shadows = shadows;

    const double tw = threadMs();
    // Bound after the shadow passes, which draw into targets of their own, and the viewport is set
    // again for the same reason.
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? s.scene.framebuffer() : 0);
    glViewport(0, 0, sceneW, sceneH);
    // Scissor and depth mask both limit glClear, so they are reset before the target is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (main) {
        const Vec4& cc = main->clearColor;
        glClearColor(cc.r, cc.g, cc.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!main->orthographic && !main->clearDepthOnly) drawSky(mainView, env);
        drawWorld(mainView, env, shadows, shadowMatrix, true);
    } else {
        // With no main camera the target still gets a plain background, and the partial views are
        // drawn over it.
        glClearColor(0.06f, 0.07f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    drawPartialViews(cameras, main, scaled ? s.scene.framebuffer() : 0, sceneW, sceneH, preset, env);

    // The stretch to window size comes before the UI, which is then drawn at full resolution and
    // is not blurred by the filter.
    if (scaled) s.scene.copyTo(0, 0, 0, width, height, GL_LINEAR);

    s.stats.worldMilliseconds = threadMs() - tw;
    const double tu = threadMs();
    UiRenderer::draw(width, height, &s.stats.uiTriangles);
    s.stats.uiMilliseconds = threadMs() - tu;
    s.stats.cpuMilliseconds = threadMs() - t0;
}

// Draws the last frame's size anew and saves it. The redraw is needed because the back buffer's
// contents are undefined once it has been swapped; it also replaces the statistics lastFrame
// returns.
bool Renderer::screenshot(const std::string& path, std::string& error) {
    State& s = state();
    if (!s.ready) {
        error = "the renderer is not running";
        return false;
    }
    if (s.lastWidth <= 0 || s.lastHeight <= 0) {
        error = "no frame has been drawn yet";
        return false;
    }
    drawFrame(s.lastWidth, s.lastHeight);
    // Four bytes per pixel; the cast comes first so that the product is computed in size_t rather
    // than int.
    std::vector<unsigned char> pixels(static_cast<size_t>(s.lastWidth) * s.lastHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are read without padding, to match the buffer's size. glReadPixels delivers the bottom
    // row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.lastWidth, s.lastHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
        error = "reading the picture failed (GL error " + std::to_string(err) + ")";
        return false;
    }
    return writeScreenshotPng(path, s.lastWidth, s.lastHeight, pixels.data(), error);
}

// Saves a picture in `dir` under the local time and returns its path, or an empty string after
// logging the reason when it fails.
std::string Renderer::screenshotWithTimestamp(const std::string& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string path = dir + "/lifeline-" + stamp + ".png";
    // Names have one-second resolution, so a second picture within the same second gets "-2", the
    // next "-3", up to "-999".
    for (int i = 2; std::filesystem::exists(path) && i < 1000; ++i)
        path = dir + "/lifeline-" + stamp + "-" + std::to_string(i) + ".png";
    std::string error;
    if (!screenshot(path, error)) {
        Log::error("Screenshot not saved: " + error);
        return "";
    }
    Log::info("Screenshot saved to " + path);
    return path;
}

// The reference is to the live statistics: the next drawFrame resets and refills them, so copy
// them to compare frames.
const FrameStats& Renderer::lastFrame() { return state().stats; }

void Renderer::setOverlayDrawer(std::function<void(UiPainter&)> drawer) { UiRenderer::setOverlayDrawer(std::move(drawer)); }

} // namespace ll
