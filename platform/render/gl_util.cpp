/*
 * Compiles and links shader programs, streams changing data into GL buffers and holds the GLSL
 * text of the world, shadow, sky, UI and blit passes. buildProgram() puts the version header and
 * the chosen defines in front of a vertex and fragment text, so one text yields several variants,
 * such as with SHADOWS or FLAT_FACES. StreamBuffer::write() appends data and returns the offset at
 * which a draw finds it. The calls need a current GL context. The two texts of a pair must agree
 * on their varyings and on how values are packed into them.
 */
#include "platform/render/gl_util.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ll::gl {

// GLSL wants #version ahead of all other code, so this text goes first. ES has no default
// precision for floats in fragment shaders or for shadow samplers, hence the two extra lines
// there.
const char* shaderHeader() {
#ifdef LL_GLES
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
    return "#version 330 core\n";
#endif
}

namespace {
// Returns 0 on failure, a name GL gives to no shader, with the driver's log in `error`.
GLuint compile(GLenum kind, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // One byte more than reported and zero-filled, so the text is terminated even when the
        // driver reports a length of 0.
        std::vector<char> log(static_cast<size_t>(len) + 1, 0);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

// Both stages get the same defines, and have to: FLAT_FACES removes vNormal from the output of one
// and the input of the other, and repacks vColor.w. On failure the result is 0 and `error` starts
// with `name`; on success the caller owns the program.
GLuint buildProgram(const std::string& name, const std::string& defines, const char* vs, const char* fs,
                    std::string& error) {
    const std::string head = std::string(shaderHeader()) + defines;
    GLuint v = compile(GL_VERTEX_SHADER, head + vs, error);
    if (!v) { error = name + " " + error; return 0; }
    GLuint f = compile(GL_FRAGMENT_SHADER, head + fs, error);
    if (!f) { glDeleteShader(v); error = name + " " + error; return 0; }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Still attached, the shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len) + 1, 0);
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = name + " link: " + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// May be called again to resize: the buffer keeps its name, but its contents are gone and writing
// starts over at 0. The buffer is left bound to `target`.
void StreamBuffer::create(size_t bytes, GLenum target) {
    if (!id_) glGenBuffers(1, &id_);
    target_ = target;
    size_ = bytes;
    offset_ = 0;
    glBindBuffer(target_, id_);
    glBufferData(target_, static_cast<GLsizeiptr>(size_), nullptr, GL_STREAM_DRAW);
}

// target_ is kept, so a later write() can create the buffer afresh for the same use.
void StreamBuffer::destroy() {
    if (id_) glDeleteBuffers(1, &id_);
    id_ = 0;
    size_ = offset_ = 0;
}

// Leaves the buffer bound and returns the byte offset of the data. That offset holds only until a
// later write replaces the store, so issue the draws that use it before writing again.
size_t StreamBuffer::write(const void* data, size_t bytes) {
    // Doubling leaves room for more writes of this size: 3 MiB asks for 6 MiB, while a small first
    // write gets 1 MiB.
    if (!id_ || bytes > size_) create(std::max(bytes * 2, size_t(1) << 20), target_);
    glBindBuffer(target_, id_);
    if (offset_ + bytes > size_) {
        // Full: a fresh store; the draws still queued keep the old one.
        glBufferData(target_, static_cast<GLsizeiptr>(size_), nullptr, GL_STREAM_DRAW);
        offset_ = 0;
    }
    const size_t at = offset_;
#ifdef LL_GLES
    // WebGL2 maps no buffers: a copy into the unused range does the same.
    glBufferSubData(target_, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
#else
    // Unsynchronized mapping spares the wait for the GPU. It is sound only because this range has
    // not been handed out since the store was made, so no queued draw reads it; reusing a range
    // without a fresh store would break that.
    void* p = glMapBufferRange(target_, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (p) {
        std::memcpy(p, data, bytes);
        glUnmapBuffer(target_);
    } else {
        glBufferSubData(target_, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
#endif
    // Rounds up so that each write starts at a multiple of 256: 100 bytes at 0 move the offset to
    // 256, and 300 bytes would move it to 512. It may pass size_, in which case the next write
    // takes a fresh store.
    offset_ = (at + bytes + 255) & ~size_t(255);
    return at;
}

// --- the world ---------------------------------------------------------------------------------

const char* const kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aExtra;    // paint, glow, shine, flash group
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iPaint;    // paint colour; emission + 2 * (flashing + 2 receives shadows + 4 water)

uniform mat4 uViewProj;
uniform float uTime;

// Few vec4s between the stages: the software rasteriser's per-triangle setup grows with every
// one of them, so the material rides in the spare fourth components. Meshes made of flat faces
// only (FLAT_FACES) send no normal at all.
out vec4 vWorld;    // world position, glow
#ifndef FLAT_FACES
out vec4 vNormal;   // normal (zero on flat faces), shine
#endif
out vec4 vColor;    // colour, receives shadows + 2 * water surface (+ shine / 2 on flat faces)

void main() {
    float flagBits = floor(iPaint.w * 0.5);
    float emission = (iPaint.w - 2.0 * flagBits) / 0.99;
    float flashing = mod(flagBits, 2.0);
    float receives = mod(floor(flagBits * 0.5), 2.0);
    float water = floor(flagBits * 0.25);
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 n = vec3(dot(iRow0.xyz, aNormal), dot(iRow1.xyz, aNormal), dot(iRow2.xyz, aNormal));
    if (water > 0.5) {
        // Swell upwards only, so that water laid just above the ground never dips below it.
        world.y += 0.03 * (1.0 + sin(world.x * 0.55 + uTime * 1.2)) + 0.02 * (1.0 + sin(world.z * 0.8 + uTime * 1.7));
    }
    vec3 color = aColor.rgb * mix(vec3(1.0), iPaint.rgb, aExtra.x);
    float glow = max(aExtra.y, emission);
    if (aExtra.w > 0.25) {
        // Warning lights: two groups that take turns, twice a second, while flashing.
        float phase = fract(uTime * 2.0);
        float on = aExtra.w < 0.75 ? step(phase, 0.5) : step(0.5, phase);
        color *= mix(0.4, 1.5, on * step(0.5, flashing));
        glow = 1.0;
    }
    float flags = step(0.5, receives) + 2.0 * step(0.5, water);
    vWorld = vec4(world, glow);
#ifdef FLAT_FACES
    vColor = vec4(color, flags + 0.5 * aExtra.z);
#else
    vNormal = vec4(n, aExtra.z);
    vColor = vec4(color, flags);
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Undoes the packing of kWorldVertex. On flat faces vColor.w is flags + shine / 2: 1.3 gives flags
// 1 (receives shadows) and shine 0.6. The added 0.25 keeps an interpolated 0.9999 from reading as
// 0, and leaves room for a shine of up to 1. Sunlight is the lesser of the two shadow maps, so a
// moving or a still object can each block it, and the shadow fades out over the outer twelfth of
// the map. Glow then mixes the lit colour back to the plain one, and fog comes last, so it also
// covers glowing parts.
const char* const kWorldFragment = R"(
in vec4 vWorld;
#ifndef FLAT_FACES
in vec4 vNormal;
#endif
in vec4 vColor;
out vec4 fragColor;

uniform vec3 uEye;
uniform vec3 uSunDir;        // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyTop;
uniform vec3 uFog;           // start, end, on
uniform float uTime;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;                // world to shadow-map texture space (an affine map)
uniform sampler2DShadow uShadowMap;        // what moves, drawn every frame
uniform sampler2DShadow uStillShadowMap;   // what stands still, kept from frame to frame
uniform float uShadowTexel;
uniform float uShadowStrength;

float litFraction(sampler2DShadow map, vec2 p, float z, float o) {
    float s = texture(map, vec3(p + vec2(-o, -o), z));
    s += texture(map, vec3(p + vec2(o, -o), z));
    s += texture(map, vec3(p + vec2(-o, o), z));
    s += texture(map, vec3(p + vec2(o, o), z));
    return s * 0.25;
}

float sunVisibility(vec3 world, vec3 n, vec3 l) {
    vec3 p = (uShadowMatrix * vec4(world, 1.0)).xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, l), 0.0, 1.0));
    float z = p.z - bias;
    float o = uShadowTexel * 0.75;
    float s = min(litFraction(uShadowMap, p.xy, z, o), litFraction(uStillShadowMap, p.xy, z, o));
    // Fade out towards the edge of the shadowed area.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, mix(1.0 - uShadowStrength, 1.0, s), fade);
}
#endif

// The face's own normal, turned towards the viewer (`v` points at the eye).
vec3 faceNormal(vec3 world, vec3 v) {
    vec3 n = normalize(cross(dFdx(world), dFdy(world)));
    return dot(n, v) < 0.0 ? -n : n;
}

void main() {
    vec3 world = vWorld.xyz;
    float glow = vWorld.w;
    // 0 plain, 1 receives shadows, 2 water, 3 both (exact whatever the interpolation).
    float flags = floor(vColor.w + 0.25);
    bool water = flags > 1.5;
    vec3 v = normalize(uEye - world);
    // Flat faces carry no normal: take the face's own, turned towards the viewer.
    vec3 n;
#ifdef FLAT_FACES
    float shine = clamp((vColor.w - flags) * 2.0, 0.0, 1.0);
    n = faceNormal(world, v);
#else
    float shine = vNormal.w;
    n = dot(vNormal.xyz, vNormal.xyz) < 0.25 ? faceNormal(world, v) : normalize(vNormal.xyz);
#endif
    vec3 l = -uSunDir;
    vec3 base = vColor.rgb;
    if (water) {
        // Water: ripples in the normal, the sky mirrored at grazing angles.
        float t = uTime;
        n = normalize(n + vec3(0.09 * sin(world.x * 1.7 + t * 1.6) + 0.05 * sin(world.z * 3.1 - t * 2.3), 0.0,
                               0.09 * cos(world.z * 1.9 + t * 1.3) + 0.05 * cos(world.x * 2.9 + t * 2.1)));
        float fres = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0);
        base = mix(base, uSkyHorizon, 0.15 + 0.55 * fres);
        shine = 1.0;
    }
    float sun = 1.0;
#ifdef SHADOWS
    if (flags - (water ? 2.0 : 0.0) > 0.5) sun = sunVisibility(world, n, l);
#endif
    float ndl = max(dot(n, l), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), 60.0) * shine * sun;
    vec3 lit = base * (ambient * 0.62 + uSunColor * (0.78 * ndl * sun)) + uSunColor * spec * 0.6;
    vec3 color = mix(lit, base, glow);
    float dist = length(uEye - world);
    float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z;
    // Above the horizon the haze takes the sky's colour behind the point (as the sky grades
    // from the horizon up), so that far towers and cliffs fade into the sky instead of standing
    // pale against it.
    float up = (world.y - uEye.y) / max(dist, 0.001);
    vec3 haze = up > 0.0 ? mix(uFogColor, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.55)) : uFogColor;
    color = mix(color, haze, f * f * (3.0 - 2.0 * f));
    fragColor = vec4(color, 1.0);
}
)";

// Places vertices by the same instance rows and attribute locations as kWorldVertex, so shadows
// line up with what casts them. Each row yields one world coordinate with the translation in its
// fourth part: (1, 0, 0, 5) moves x = 2 to 7. A change to the placing there belongs here too,
// though the swell of water is left out.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
uniform mat4 uViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// The colour carries nothing: the depth that the shadow lookup compares comes from gl_Position.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// --- the sky -----------------------------------------------------------------------------------

const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunOn;
uniform float uTime;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float h = dir.y;
    vec3 color = h > 0.0 ? mix(uHorizon, uTop, pow(clamp(h, 0.0, 1.0), 0.55))
                         : mix(uHorizon, uGround, pow(clamp(-h, 0.0, 1.0), 0.35));
    if (h > 0.015) {
        // Fair-weather clouds on a flat layer, drifting slowly.
        vec2 uv = dir.xz / (h + 0.08) * 0.55 + vec2(uTime * 0.004, uTime * 0.002);
        float c = noise(uv * 1.1) * 0.58 + noise(uv * 2.6 + 3.1) * 0.29 + noise(uv * 6.3 + 7.7) * 0.13;
        float cover = smoothstep(0.52, 0.78, c) * smoothstep(0.015, 0.22, h);
        vec3 cloud = mix(vec3(0.98, 0.98, 0.97), uHorizon * 0.92, smoothstep(0.6, 0.95, c) * 0.35);
        color = mix(color, cloud, cover * 0.85);
    }
    float s = max(dot(dir, -uSunDir), 0.0);
    color += uSunOn * uSunColor * (pow(s, 900.0) * 2.0 + pow(s, 40.0) * 0.18 + pow(s, 6.0) * 0.06);
    fragColor = vec4(color, 1.0);
}
)";

// --- the UI ------------------------------------------------------------------------------------

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in float aMode;
layout(location = 5) in vec3 aBox;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
// The same on the three corners of a triangle: not interpolated.
flat out vec4 vClip;
flat out vec4 vBox;   // rounded boxes: half size, corner radius; and the mode
void main() {
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    vBox = vec4(aBox, aMode);
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The mode in vBox.w picks the shape: about 0 a plain fill, 1 a glyph, 2 a rounded box.
// gl_FragCoord counts from the bottom, so y is flipped to match the top-left origin of the clip
// rectangle (left, top, right, bottom). For boxes vUv is the offset from the centre in pixels:
// with half size (50, 20) and radius 8, the point (50, 0) gives d = 0 and half the alpha, the
// centre d = -20 and all of it. For glyphs fwidth() fits the soft edge to the size on screen.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vClip;
flat in vec4 vBox;
out vec4 fragColor;
uniform sampler2D uAtlas;
uniform vec2 uScreen;
void main() {
    vec2 pix = vec2(gl_FragCoord.x, uScreen.y - gl_FragCoord.y);
    if (pix.x < vClip.x || pix.y < vClip.y || pix.x > vClip.z || pix.y > vClip.w) discard;
    vec4 c = vColor;
    if (vBox.w > 1.5) {
        // Rounded box: the distance to its outline (negative inside), softened over a pixel.
        vec2 q = abs(vUv) - vBox.xy + vBox.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vBox.z;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    } else if (vBox.w > 0.5) {
        // Glyphs are signed distance fields: 0.5 is the outline.
        float d = texture(uAtlas, vUv).r;
        float w = clamp(fwidth(d) * 0.7, 0.01, 0.25);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// The sky's triangle serves here too. It needs no vertex data: vertices 0 to 2 land on (-1, -1),
// (3, -1) and (-1, 3), which covers the whole viewport.
const char* const kBlitVertex = kSkyVertex;
// Maps -1..1 to texture coordinates 0..1, so the image fills the viewport exactly.
const char* const kBlitFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uImage;
void main() { fragColor = texture(uImage, vNdc * 0.5 + 0.5); }
)";

} // namespace ll::gl
