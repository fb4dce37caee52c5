/*
 * Builds indexed triangle lists from simple shapes and tidies them. The shape methods send their
 * corners through addVertex, which applies the current transform and stamps the current material
 * on the vertex, then add indices counted from where the shape's vertices began, so shapes pile up
 * in one mesh. Flat faces bring their own corners with a zero normal, while curved sides share
 * vertices with smooth normals. build() moves the result out, merges equal vertices with weld()
 * and measures it; dropFloor() is a separate step on a mesh.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ll {

namespace {
constexpr float kPi = 3.14159265358979f;

// Clamps first, since converting an out-of-range float to a byte is undefined, then rounds to
// nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The inverse transpose keeps normals at right angles to a surface that is scaled unevenly. It
// needs a scale other than zero on each axis, or there is no inverse.
glm::mat3 normalMatrix(const glm::mat4& m) { return glm::transpose(glm::inverse(glm::mat3(m))); }
} // namespace

Rgb8 Rgb8::of(float r, float g, float b) { return {toByte(r), toByte(g), toByte(b)}; }

void Mesh::computeBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starts from a real vertex, not from zero, so that a mesh away from the origin doesn't get a
    // box stretched to reach it. Vertices that no index uses count too.
    bounds.min = bounds.max = vertices[0].position;
    for (const Vertex& v : vertices) {
        bounds.min = glm::min(bounds.min, v.position);
        bounds.max = glm::max(bounds.max, v.position);
    }
}

// Scales first, then turns, then moves, so the scale follows the shape's own axes and `pos` is not
// scaled. It replaces the current transform and doesn't add to it.
MeshBuilder& MeshBuilder::at(const Vec3& pos, const Vec3& eulerDeg, const Vec3& scale) {
    xf_ = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(quatFromEulerDegrees(eulerDeg)) *
          glm::scale(glm::mat4(1.0f), scale);
    return *this;
}

uint32_t MeshBuilder::addVertex(const Vec3& p, const Vec3& n) {
    Vertex v;
    v.position = Vec3(xf_ * Vec4(p, 1.0f));
    // A zero normal marks a flat face: the renderer takes its normal from the face itself, so
    // corners shared by faces of one material can share one vertex.
    const Vec3 wn = n == Vec3(0.0f) ? n : normalMatrix(xf_) * n;
    // Scaling changes a normal's length, so it is made unit length again here; the threshold also
    // keeps a flat face's zero normal from being divided by zero.
    const float len = glm::length(wn);
    v.normal = len > 1e-8f ? wn / len : Vec3(0.0f);
    v.color[0] = mat_.color.r;
    v.color[1] = mat_.color.g;
    v.color[2] = mat_.color.b;
    v.color[3] = 255;
    v.extra[0] = toByte(mat_.paint);
    v.extra[1] = toByte(mat_.glow);
    v.extra[2] = toByte(mat_.shine);
    v.extra[3] = mat_.flash == 0 ? 0 : (mat_.flash == 1 ? 128 : 255);
    mesh_.vertices.push_back(v);
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

MeshBuilder& MeshBuilder::triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 flat(0.0f);
    const uint32_t i0 = addVertex(a, flat), i1 = addVertex(b, flat), i2 = addVertex(c, flat);
    mesh_.indices.insert(mesh_.indices.end(), {i0, i1, i2});
    return *this;
}

// Splits the quad along a-c. The corners must run counter-clockwise as seen from the front and lie
// in one plane, or the two halves get different face normals.
MeshBuilder& MeshBuilder::quadFace(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const Vec3 flat(0.0f);
    const uint32_t i0 = addVertex(a, flat), i1 = addVertex(b, flat), i2 = addVertex(c, flat), i3 = addVertex(d, flat);
    mesh_.indices.insert(mesh_.indices.end(), {i0, i1, i2, i0, i2, i3});
    return *this;
}

// Corners 0-3 lie at -Z and 4-7 at +Z in the same order. A full box adds 24 vertices, four a face;
// as their normals are zero, weld() brings them down to 8.
MeshBuilder& MeshBuilder::box(const Vec3& s, unsigned faces) {
    const Vec3 h = s * 0.5f;
    const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    if (faces & kPosZ) quadFace(p[4], p[5], p[6], p[7]);
    if (faces & kNegZ) quadFace(p[1], p[0], p[3], p[2]);
    if (faces & kPosX) quadFace(p[5], p[1], p[2], p[6]);
    if (faces & kNegX) quadFace(p[0], p[4], p[7], p[3]);
    if (faces & kPosY) quadFace(p[7], p[6], p[2], p[3]);
    if (faces & kNegY) quadFace(p[0], p[1], p[5], p[4]);
    return *this;
}

MeshBuilder& MeshBuilder::boxAt(const Vec3& center, const Vec3& size, unsigned faces) {
    const glm::mat4 saved = xf_;
    // Multiplying on the right puts the shift inside the current transform, so `center` is turned
    // and scaled along with the box.
    xf_ = saved * glm::translate(glm::mat4(1.0f), center);
    box(size, faces);
    xf_ = saved;
    return *this;
}

MeshBuilder& MeshBuilder::frustum(float r0, float r1, float height, int seg, Caps caps) {
    seg = std::max(seg, 3);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // Rise of the side normal for each unit outwards: radii 2 and 1 over height 2 give 0.5, so the
    // normals of a narrowing shape tip upwards. The floor on the height avoids a division by zero.
    const float slope = (r0 - r1) / std::max(height, 1e-6f);
    // Smooth sides: one column of two vertices per segment edge, shared by its neighbours.
    const uint32_t side = static_cast<uint32_t>(mesh_.vertices.size());
    // Runs to i == seg, so the last column repeats the first and the closing quad needs no wrapped
    // index: 16 segments make 17 columns.
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * i / seg;
        const Vec3 d(std::sin(a), 0, std::cos(a));
        const Vec3 n = glm::normalize(Vec3(d.x, slope, d.z));
        addVertex(d * r0 + Vec3(0, y0, 0), n);
        addVertex(d * r1 + Vec3(0, y1, 0), n);
    }
    // A pointed end makes one triangle of each segment's quad a sliver of no area: left out.
    const bool bottomPoint = r0 <= 1e-5f, topPoint = r1 <= 1e-5f;
    for (int i = 0; i < seg; ++i) {
        const uint32_t a = side + 2 * i, b = a + 2, c = a + 3, d = a + 1;
        // This triangle holds the bottom edge a-b and the next one the top edge c-d, so each is
        // dropped when its own edge shrinks to a point.
        if (!bottomPoint) mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
        if (!topPoint) mesh_.indices.insert(mesh_.indices.end(), {a, c, d});
    }
    // Flat caps as fans from one rim corner (segments - 2 triangles, no centre vertex).
    for (int end = 0; end < 2; ++end) {
        const float r = end ? r1 : r0, y = end ? y1 : y0;
        if (r <= 1e-5f || !(caps & (end ? kTopCap : kBottomCap))) continue;
        const Vec3 n(0.0f);   // flat
        const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int i = 0; i < seg; ++i) {
            const float a = 2 * kPi * i / seg;
            addVertex(Vec3(std::sin(a) * r, y, std::cos(a) * r), n);
        }
        for (int i = 1; i + 1 < seg; ++i) {
            const uint32_t p = first + i, q = first + i + 1;
            // Rim corners run counter-clockwise seen from above, so the top fan takes them in
            // order and the bottom fan swaps two of them to face down.
            if (end) mesh_.indices.insert(mesh_.indices.end(), {first, p, q});
            else mesh_.indices.insert(mesh_.indices.end(), {first, q, p});
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int seg, Caps caps) {
    return frustum(radius, radius, height, seg, caps);
}

// Asking for both caps is harmless: frustum skips the one at the tip because its radius is 0. With
// 16 segments that makes 16 side and 14 base triangles.
MeshBuilder& MeshBuilder::cone(float radius, float height, int seg) { return frustum(radius, 0.0f, height, seg, kBothCaps); }

MeshBuilder& MeshBuilder::cylinderX(const Vec3& center, float radius, float width, int seg, Caps caps) {
    const glm::mat4 saved = xf_;
    // The quarter turn about Z carries +Y to -X, which is why the top cap ends up at the -X end.
    // The turn applies before the shift, so `center` stays in unturned axes.
    xf_ = saved * glm::translate(glm::mat4(1.0f), center) *
          glm::rotate(glm::mat4(1.0f), kPi * 0.5f, Vec3(0, 0, 1));
    cylinder(radius, width, seg, caps);
    xf_ = saved;
    return *this;
}

// Lays out a grid of rings + 1 rows from the top pole to the bottom one, each with seg + 1
// vertices, the last repeating the first. 12 segments and 8 rings give 117 vertices and 168
// triangles.
MeshBuilder& MeshBuilder::ellipsoid(const Vec3& radii, int seg, int rings) {
    seg = std::max(seg, 3);
    rings = std::max(rings, 2);
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float v = kPi * r / rings;
        for (int s = 0; s <= seg; ++s) {
            const float u = 2 * kPi * s / seg;
            const Vec3 d(std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u));
            // Dividing by the radii gives the true normal of a squashed sphere. With radii (2, 1,
            // 1), the direction (0.71, 0.71, 0) gives a normal along (0.35, 0.71, 0), leaning
            // towards the flatter side.
            addVertex(d * radii, glm::normalize(d / glm::max(radii, Vec3(1e-6f))));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            const uint32_t a = base + r * (seg + 1) + s, b = a + seg + 1;
            // In the first row a and a + 1 both sit on the pole, and in the last row b and b + 1
            // do, so the triangle with no area is left out there.
            if (r != 0) mesh_.indices.insert(mesh_.indices.end(), {a, b, a + 1});
            if (r != rings - 1) mesh_.indices.insert(mesh_.indices.end(), {a + 1, b, b + 1});
        }
    return *this;
}

MeshBuilder& MeshBuilder::sphere(float radius, int seg, int rings) { return ellipsoid(Vec3(radius), seg, rings); }

MeshBuilder& MeshBuilder::capsule(float radius, float height, int seg, int rings) {
    seg = std::max(seg, 3);
    rings = std::max(rings, 2);
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below twice
    // the radius gives 0, so the shape becomes a sphere and not a pair of crossed caps.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    // Two hemispheres joined by the cylinder band between ring rings/2 (top) and rings/2+1.
    const int total = rings + 1;   // latitude rows: 0..rings/2 top cap, then bottom cap
    int rows = 0;
    for (int r = 0; r <= total; ++r) {
        const bool top = r <= rings / 2;
        // Uses one latitude twice, once for each cap: 6 rings give k = 0, 1, 2, 3, 3, 4, 5, 6. The
        // two rows with k = 3 differ only in yOff, and the quads between them form the straight
        // side. An even ring count puts them on the equator.
        const int k = top ? r : r - 1;
        const float v = kPi * k / rings;
        const float yOff = top ? half : -half;
        for (int s = 0; s <= seg; ++s) {
            const float u = 2 * kPi * s / seg;
            const Vec3 d(std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u));
            addVertex(d * radius + Vec3(0, yOff, 0), d);
        }
        ++rows;
    }
    for (int r = 0; r < rows - 1; ++r)
        for (int s = 0; s < seg; ++s) {
            const uint32_t a = base + r * (seg + 1) + s, b = a + seg + 1;
            if (r != 0) mesh_.indices.insert(mesh_.indices.end(), {a, b, a + 1});
            if (r != rows - 2) mesh_.indices.insert(mesh_.indices.end(), {a + 1, b, b + 1});
        }
    return *this;
}

// Vertices are shared between neighbouring squares, row by row towards +Z: a size of 4 with 2
// divisions puts them at -2, 0 and 2. The order a, c, d makes the squares face up.
MeshBuilder& MeshBuilder::plane(const Vec2& size, int div) {
    div = std::max(div, 1);
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (int z = 0; z <= div; ++z)
        for (int x = 0; x <= div; ++x)
            addVertex(Vec3(size.x * (float(x) / div - 0.5f), 0, size.y * (float(z) / div - 0.5f)), Vec3(0.0f));
    for (int z = 0; z < div; ++z)
        for (int x = 0; x < div; ++x) {
            const uint32_t a = base + z * (div + 1) + x, b = a + 1, c = a + div + 1, d = c + 1;
            mesh_.indices.insert(mesh_.indices.end(), {a, c, d, a, d, b});
        }
    return *this;
}

MeshBuilder& MeshBuilder::quad(const Vec2& s) {
    const float hx = s.x * 0.5f, hy = s.y * 0.5f;
    return quadFace({-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0});
}

MeshBuilder& MeshBuilder::wedge(const Vec3& s) {
    const Vec3 h = s * 0.5f;
    // Bottom rectangle, top edge along -Z at full height.
    const Vec3 b0(-h.x, -h.y, -h.z), b1(h.x, -h.y, -h.z), b2(h.x, -h.y, h.z), b3(-h.x, -h.y, h.z);
    const Vec3 t0(-h.x, h.y, -h.z), t1(h.x, h.y, -h.z);
    quadFace(b0, b1, b2, b3);          // bottom (faces -Y)
    quadFace(b1, b0, t0, t1);          // back (-Z)
    // Runs from the bottom edge at +Z to the top edge at -Z. The height is zero at +Z, so there is
    // no front face.
    quadFace(b3, b2, t1, t0);          // slope
    triangle(b2, b1, t1);              // +X side
    triangle(b0, b3, t0);              // -X side
    return *this;
}

MeshBuilder& MeshBuilder::disc(float radius, int seg) {
    seg = std::max(seg, 3);
    const Vec3 n(0.0f);   // flat
    // A fan from one rim corner: segments - 2 triangles.
    const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    for (int i = 0; i < seg; ++i) {
        const float a = 2 * kPi * i / seg;
        addVertex(Vec3(std::sin(a), 0, std::cos(a)) * radius, n);
    }
    // Starts at 1 because corner 0 belongs to each triangle; 24 segments give 22 of them.
    for (uint32_t i = 1; i + 1 < static_cast<uint32_t>(seg); ++i)
        mesh_.indices.insert(mesh_.indices.end(), {first, first + i, first + i + 1});
    return *this;
}

MeshBuilder& MeshBuilder::ring(float r0, float r1, int seg) {
    seg = std::max(seg, 3);
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        const Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        // Inner to outer, then on to the next angle, faces up as long as r1 is larger than r0.
        // Neighbouring segments work out their common angle in the same way, so weld() can merge
        // the corners there.
        quadFace(d0 * r0, d0 * r1, d1 * r1, d1 * r0);
    }
    return *this;
}

MeshBuilder& MeshBuilder::torus(float R, float r, int seg, int sides) {
    seg = std::max(seg, 3);
    sides = std::max(sides, 3);
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (int i = 0; i <= seg; ++i) {
        const float u = 2 * kPi * i / seg;
        const Vec3 dir(std::sin(u), 0, std::cos(u));
        for (int j = 0; j <= sides; ++j) {
            const float v = 2 * kPi * j / sides;
            // v goes round the tube, from the outer edge at 0 over the top at a quarter turn. As
            // `dir` and Y are at right angles, n already has unit length and serves as both offset
            // and normal.
            const Vec3 n = dir * std::cos(v) + Vec3(0, std::sin(v), 0);
            addVertex(dir * R + n * r, n);
        }
    }
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < sides; ++j) {
            const uint32_t a = base + i * (sides + 1) + j, b = a + sides + 1;
            mesh_.indices.insert(mesh_.indices.end(), {a, b + 1, a + 1, a, b, b + 1});
        }
    return *this;
}

// `firstIndex` must be the start of a triangle, as indexCount() gives before a shape is added. The
// vertices are copied because the back needs opposite normals, and swapping two corners turns the
// winding round.
MeshBuilder& MeshBuilder::doubleSided(size_t firstIndex) {
    // Fixed before the loop, which appends to the same list; reading the size afresh would make it
    // double its own output without end.
    const size_t end = mesh_.indices.size();
    for (size_t i = firstIndex; i + 2 < end; i += 3) {
        uint32_t tri[3] = {mesh_.indices[i], mesh_.indices[i + 2], mesh_.indices[i + 1]};
        for (uint32_t& idx : tri) {
            // Copied out first, since push_back can move the array.
            Vertex v = mesh_.vertices[idx];
            v.normal = -v.normal;
            mesh_.vertices.push_back(v);
            idx = static_cast<uint32_t>(mesh_.vertices.size() - 1);
        }
        mesh_.indices.insert(mesh_.indices.end(), {tri[0], tri[1], tri[2]});
    }
    return *this;
}

// Takes over only vertices and indices; the other mesh's name, flags and solidBody are not carried
// across. `other` must not be this builder's own mesh, which grows while `other` is being read.
MeshBuilder& MeshBuilder::append(const Mesh& other) {
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    const glm::mat3 nm = normalMatrix(xf_);
    for (Vertex v : other.vertices) {
        v.position = Vec3(xf_ * Vec4(v.position, 1.0f));
        const Vec3 n = nm * v.normal;
        v.normal = glm::length(n) > 1e-8f ? glm::normalize(n) : Vec3(0.0f);
        mesh_.vertices.push_back(v);
    }
    // Shifts the indices past the vertices already here: with 100 present, index 5 becomes 105.
    for (uint32_t i : other.indices) mesh_.indices.push_back(base + i);
    return *this;
}

Mesh MeshBuilder::build(const std::string& name) {
    Mesh m = std::move(mesh_);
    // Moving out leaves plain members such as `water` as they were, so a new Mesh clears them for
    // the next build. The current transform and material are kept.
    mesh_ = Mesh();
    m.name = name;
    m.weld();
    m.computeBounds();
    return m;
}

namespace {
struct VertexKey {
    const Vertex* v;
    // Comparing raw bytes works because the fields fill all 32 bytes of a Vertex, with no padding
    // to hold stray values.
    bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof(Vertex)) == 0; }
};
struct VertexHash {
    // Mixes in the same bytes that operator== compares, so equal vertices get equal hashes, as the
    // map requires.
    size_t operator()(const VertexKey& k) const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(k.v);
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(Vertex); ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    }
};
} // namespace

// Keeps the first of each set of equal vertices and points the indices at it. doubleSided turns a
// zero normal into -0, which differs in its bytes, so zeros are made alike before the comparison.
void Mesh::weld() {
    std::vector<Vertex> unique;
    unique.reserve(vertices.size());
    std::vector<uint32_t> remap(vertices.size());
    // The keys point into `vertices`, so that array must not change while the map is in use; the
    // survivors gather in `unique`.
    std::unordered_map<VertexKey, uint32_t, VertexHash> seen;
    seen.reserve(vertices.size());
    for (Vertex& v : vertices)
        if (v.normal == Vec3(0.0f)) v.normal = Vec3(0.0f);   // one spelling of zero (not -0)
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Offers the next free slot, but an equal vertex seen earlier keeps its own: A, B, A gives
        // remap 0, 1, 0 and leaves A, B.
        auto [it, inserted] = seen.emplace(VertexKey{&vertices[i]}, static_cast<uint32_t>(unique.size()));
        if (inserted) unique.push_back(vertices[i]);
        remap[i] = it->second;
    }
    for (uint32_t& idx : indices) idx = remap[idx];
    vertices = std::move(unique);
}

void Mesh::dropFloor() {
    if (vertices.empty()) return;
    computeBounds();
    const float floorY = bounds.min.y + 1e-3f;
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = vertices[indices[t]].position;
        const Vec3& b = vertices[indices[t + 1]].position;
        const Vec3& c = vertices[indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // Uses the winding, since stored normals may be zero. Scaling by len spares a division,
        // and 0.999 allows a tilt of about 2.5 degrees. A box 2 high about the origin has floorY =
        // -0.999, so only its two bottom triangles go.
        const bool floor = len > 0.0f && n.y < -0.999f * len && a.y <= floorY && b.y <= floorY && c.y <= floorY;
        if (!floor) kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    if (kept.size() == indices.size()) return;
    // UINT32_MAX marks a vertex not yet taken over. Each gets its new number when a kept triangle
    // first uses it, so those used only by the floor are never copied.
    std::vector<uint32_t> remap(vertices.size(), UINT32_MAX);
    std::vector<Vertex> used;
    used.reserve(vertices.size());
    for (uint32_t& i : kept) {
        if (remap[i] == UINT32_MAX) {
            remap[i] = static_cast<uint32_t>(used.size());
            used.push_back(vertices[i]);
        }
        i = remap[i];
    }
    vertices = std::move(used);
    indices = std::move(kept);
    // The dropped vertices may have been the outermost ones, so the box is measured again.
    computeBounds();
}

} // namespace ll
