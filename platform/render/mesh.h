#pragma once
// Meshes: triangle lists with vertex colours, built in code from primitives. A mesh carries its
// own material hints per vertex (which parts take the renderer's paint colour, which parts glow,
// which parts flash as warning lights), so one composed model draws in one call.
#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace ll {

// Colour as sRGB bytes (what the shader reads as normalised 0..1).
struct Rgb8 {
    uint8_t r = 255, g = 255, b = 255;
    static Rgb8 of(float r, float g, float b);
    static Rgb8 hex(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}; }
};

// How the renderer treats the triangles that follow, until changed.
struct Material {
    Rgb8 color;
    float paint = 0.0f;     // 1: multiplied by the MeshRenderer colour (car bodies, primitives)
    float glow = 0.0f;      // 0 lit normally, 1 unlit full colour (lamps, windows at night)
    float shine = 0.0f;     // specular highlight strength
    uint8_t flash = 0;      // 0 steady; 1 and 2: warning-light groups that alternate when flashing

    static Material of(uint32_t rgbHex, float paint = 0.0f) {
        Material m;
        m.color = Rgb8::hex(rgbHex);
        m.paint = paint;
        return m;
    }
    Material& glowing(float g = 1.0f) { glow = g; return *this; }
    Material& shiny(float s) { shine = s; return *this; }
    Material& flashGroup(uint8_t g) { flash = g; glow = 1.0f; return *this; }
};

// 32 bytes, laid out as the vertex shader reads it.
struct Vertex {
    Vec3 position;
    Vec3 normal;        // zero on flat faces: the face's own normal is used
    uint8_t color[4];   // rgb, a unused (255)
    uint8_t extra[4];   // paint, glow, shine, flash group (0 none, 128 first, 255 second)
};
static_assert(sizeof(Vertex) == 32);

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    // Radius of the sphere around center() that holds the box.
    float radius() const { return glm::length(max - min) * 0.5f; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    Bounds bounds;
    bool water = false;   // gently animated surface with a moving sheen
    bool shadowless = false;   // flat on the ground or glowing (roads, water, markers): casts no shadow
    // A box, in the mesh's own space, that the mesh's faces close all round (a building's walls
    // under its roof): what the renderer takes as blocking the view. None for most meshes.
    std::optional<Bounds> solidBody;

    size_t triangleCount() const { return indices.size() / 3; }
    void computeBounds();
    // Merges vertices that are exactly alike (the corners of flat faces of one material).
    void weld();
    // Leaves out the triangles that face straight down at the mesh's lowest level, and the
    // vertices only they used: the floor of a model that stands on the ground, which no view
    // shows (the software rasteriser pays for every triangle sent, culled or not).
    void dropFloor();
};

// Appends primitives to a mesh under a current transform and material. Every primitive is built
// around the origin of its local frame; see each one for its extent. Faces wind counter-clockwise
// seen from outside (right-handed, outward normals).
class MeshBuilder {
public:
    MeshBuilder& material(const Material& m) { mat_ = m; return *this; }
    MeshBuilder& color(uint32_t rgbHex) { mat_ = Material::of(rgbHex, mat_.paint); return *this; }
    const Material& currentMaterial() const { return mat_; }

    // Transform applied to everything added from now on (until changed).
    MeshBuilder& transform(const glm::mat4& m) { xf_ = m; return *this; }
    MeshBuilder& at(const Vec3& pos, const Vec3& eulerDeg = Vec3(0.0f), const Vec3& scale = Vec3(1.0f));
    MeshBuilder& identity() { xf_ = glm::mat4(1.0f); return *this; }
    const glm::mat4& currentTransform() const { return xf_; }

    // Faces of a box, to leave out the ones no view can show (a side against a wall, the top
    // under a roof, the back of a sign): every triangle costs the same to send, seen or not.
    enum BoxFaces : unsigned {
        kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32,
        kSides = kPosX | kNegX | kPosZ | kNegZ,
        kAllFaces = kSides | kPosY | kNegY,
    };
    // Axis-aligned box of `size` centred on the origin, with the faces in `faces`.
    MeshBuilder& box(const Vec3& size, unsigned faces = kAllFaces);
    // Box with `center` and `size`, in the current transform.
    MeshBuilder& boxAt(const Vec3& center, const Vec3& size, unsigned faces = kAllFaces);
    // Which flat ends a cylinder or frustum gets (an end inside another part or on the ground
    // needs none).
    enum Caps : unsigned { kNoCaps = 0, kBottomCap = 1, kTopCap = 2, kBothCaps = 3 };
    // Cylinder along Y, from y = -height/2 to +height/2.
    MeshBuilder& cylinder(float radius, float height, int segments = 16, Caps caps = kBothCaps);
    // Cylinder along X (wheels, rollers), centred; its top cap is the -X end, its bottom the +X end.
    MeshBuilder& cylinderX(const Vec3& center, float radius, float width, int segments = 16, Caps caps = kBothCaps);
    // Flat caps are fans of segments - 2 triangles; a cone's side is one triangle a segment.
    // Cone along Y with its base at y = -height/2 and the tip at +height/2.
    MeshBuilder& cone(float radius, float height, int segments = 16);
    // Truncated cone (frustum) along Y.
    MeshBuilder& frustum(float bottomRadius, float topRadius, float height, int segments = 16, Caps caps = kBothCaps);
    MeshBuilder& sphere(float radius, int segments = 16, int rings = 10);
    // Sphere squashed to the given radii (foliage, heads).
    MeshBuilder& ellipsoid(const Vec3& radii, int segments = 12, int rings = 8);
    // Capsule along Y of total height `height` (at least 2 * radius).
    MeshBuilder& capsule(float radius, float height, int segments = 12, int rings = 6);
    // Horizontal plane facing +Y, `size.x` by `size.y`, split into `divisions` squares a side.
    MeshBuilder& plane(const Vec2& size, int divisions = 1);
    // Vertical quad facing +Z, `size.x` wide and `size.y` high.
    MeshBuilder& quad(const Vec2& size);
    // Wedge: a box whose top slopes from full height at -Z down to zero at +Z (ramps, windscreens).
    MeshBuilder& wedge(const Vec3& size);
    // Flat disc facing +Y.
    MeshBuilder& disc(float radius, int segments = 24);
    // Flat ring facing +Y.
    MeshBuilder& ring(float innerRadius, float outerRadius, int segments = 24);
    // Torus around Y (steering wheels, tyres seen from above).
    MeshBuilder& torus(float majorRadius, float minorRadius, int segments = 16, int sides = 8);

    // Raw triangle in the current transform and material (normal from the winding).
    MeshBuilder& triangle(const Vec3& a, const Vec3& b, const Vec3& c);
    MeshBuilder& quadFace(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

    // Adds the back faces of every triangle added since index `firstIndex` (open shapes seen
    // from both sides, such as rings and awnings).
    MeshBuilder& doubleSided(size_t firstIndex);
    size_t indexCount() const { return mesh_.indices.size(); }

    // Appends another mesh's triangles under the current transform (materials kept).
    MeshBuilder& append(const Mesh& other);

    Mesh build(const std::string& name);
    Mesh& mesh() { return mesh_; }

private:
    uint32_t addVertex(const Vec3& localPos, const Vec3& localNormal);
    Mesh mesh_;
    Material mat_{Rgb8{}, 1.0f};
    glm::mat4 xf_{1.0f};
};

} // namespace ll
