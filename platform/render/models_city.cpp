// The city models: buildings, the hospital and its helipad, roads, street furniture, nature.
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/render/building_sizes.h"
#include "platform/render/models.h"

namespace ll::models {

using namespace palette;

namespace {

// A building's walls: a box drawn with its four sides only (the roof closes its top, the ground
// its floor), which the model then names as its solid body.
Bounds walls(MeshBuilder& b, const Vec3& center, const Vec3& size) {
    b.boxAt(center, size, MeshBuilder::BoxFaces::kSides);
    return {center - size * 0.5f, center + size * 0.5f};
}

// The outer box of the building model `mesh` (building_sizes.h): width, height, depth.
Vec3 outerBox(std::string_view mesh) {
    const BuildingSize& s = buildingSize(mesh);
    return {s.width, s.height, s.depth};
}

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
float hash01(int a, int b, int c = 0) {
    return static_cast<float>(hash32(static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
                                     static_cast<uint32_t>(c) * 83492791u) & 0xffffu) / 65535.0f;
}

Rgb8 mixColor(uint32_t a, uint32_t b, float t) {
    const Rgb8 x = Rgb8::hex(a), y = Rgb8::hex(b);
    auto m = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * t + 0.5f); };
    return {m(x.r, y.r), m(x.g, y.g), m(x.b, y.b)};
}

void mirrored(MeshBuilder& b, const Vec3& c, const Vec3& size) {
    b.boxAt(c, size);
    b.boxAt({-c.x, c.y, c.z}, size);
}

Material lamp(uint32_t color, float glow = 1.0f) { return Material::of(color).glowing(glow); }

// The four side faces of a box footprint: outward normal and half extent along the normal.
struct Face {
    Vec3 normal;
    float halfDepth;
    float width;
};
std::array<Face, 4> sides(float sx, float sz) {
    return {{{{0, 0, 1}, sz * 0.5f, sx}, {{0, 0, -1}, sz * 0.5f, sx}, {{1, 0, 0}, sx * 0.5f, sz}, {{-1, 0, 0}, sx * 0.5f, sz}}};
}

// Road paint shared by the road tiles: solid edge lines and, when asked, the dashed centre line.
// The worn wheel tracks, a shade darker than the asphalt, are left out far away (`far`).
void roadSurface(MeshBuilder& b, float width, float length, bool centreLine, bool edgeLines, bool far = false) {
    b.material(Material::of(kAsphalt)).at({0, 0.02f, 0}).plane({width, length}).identity();
    b.material(Material::of(0x393B3F));
    for (float x : {-1.8f, 1.8f})
        if (width >= 7.9f && !far) b.at({x, 0.024f, 0}).plane({1.1f, length}).identity();
    b.material(Material::of(kMarking).glowing(0.15f));
    if (edgeLines)
        for (float x : {-3.75f, 3.75f}) b.at({x, 0.03f, 0}).plane({0.15f, length}).identity();
    if (centreLine)
        for (float z = -length * 0.5f + 1.0f; z + 3.0f <= length * 0.5f + 0.01f; z += 5.0f)
            b.at({0, 0.03f, z + 1.5f}).plane({0.15f, 3.0f}).identity();
}

// Block letters for signs, 5 x 7 cells, rows from the top.
const char* glyphRows(char c) {
    switch (c) {
    case 'H': return "10001100011000111111100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'S': return "01111100001000001110000010000111110";
    case 'P': return "11110100011000111110100001000010000";
    case 'I': return "11111001000010000100001000010011111";
    case 'T': return "11111001000010000100001000010000100";
    case 'A': return "01110100011000111111100011000110001";
    case 'L': return "10000100001000010000100001000011111";
    default: return "00000000000000000000000000000000000";
    }
}

// Raised block letters on a plane facing +Z, centred at `center`, cell size `cell`. Each letter
// is cut into as few blocks as its cells allow (runs along the rows or down the columns, merged
// where they line up); a block's back lies on the board and is left out.
void signText(MeshBuilder& b, const std::string& text, const Vec3& center, float cell, float depth) {
    struct Block {
        int r0, r1, c0, c1;   // rows [r0, r1), columns [c0, c1)
    };
    auto blocks = [](const char* rows, bool byColumns) {
        auto on = [&](int r, int c) { return rows[r * 5 + c] == '1'; };
        const int lines = byColumns ? 5 : 7, along = byColumns ? 7 : 5;
        std::vector<Block> out, open;   // `open`: blocks that reached the previous line
        for (int l = 0; l < lines; ++l) {
            std::vector<Block> next;
            int k = 0;
            while (k < along) {
                const auto cellOn = [&](int i) { return byColumns ? on(i, l) : on(l, i); };
                if (!cellOn(k)) { ++k; continue; }
                int e = k;
                while (e < along && cellOn(e)) ++e;
                Block run = byColumns ? Block{k, e, l, l + 1} : Block{l, l + 1, k, e};
                for (auto it = open.begin(); it != open.end(); ++it) {
                    const bool same = byColumns ? (it->r0 == k && it->r1 == e) : (it->c0 == k && it->c1 == e);
                    if (same) {
                        run = byColumns ? Block{k, e, it->c0, l + 1} : Block{it->r0, l + 1, k, e};
                        open.erase(it);
                        break;
                    }
                }
                next.push_back(run);
                k = e;
            }
            out.insert(out.end(), open.begin(), open.end());
            open = std::move(next);
        }
        out.insert(out.end(), open.begin(), open.end());
        return out;
    };
    const float letterW = 5 * cell, gap = cell;
    const float total = text.size() * letterW + (text.size() - 1) * gap;
    float x0 = center.x - total * 0.5f;
    for (char ch : text) {
        const char* rows = glyphRows(ch);
        std::vector<Block> cut = blocks(rows, false);
        std::vector<Block> byColumns = blocks(rows, true);
        if (byColumns.size() < cut.size()) cut = std::move(byColumns);
        for (const Block& k : cut) {
            // Seen from in front of a +Z face, +X runs to the viewer's left: mirror the block.
            const float cx = 2.0f * center.x - (x0 + (k.c0 + k.c1) * 0.5f * cell);
            const float cy = center.y + (3.0f - (k.r0 + k.r1 - 1) * 0.5f) * cell;
            b.boxAt({cx, cy, center.z + depth * 0.5f}, {(k.c1 - k.c0) * cell, (k.r1 - k.r0) * cell, depth},
                    MeshBuilder::kAllFaces & ~MeshBuilder::kNegZ);
        }
        x0 += letterW + gap;
    }
}

} // namespace

void windowGrid(MeshBuilder& b, const Vec3& center, const Vec3& n, float width, float y0, float floorHeight,
                int floors, int cols, const Vec2& pane, const Material& m, bool merged) {
    const Vec3 up(0, 1, 0);
    const Vec3 t = glm::cross(up, n);
    const float hw = pane.x * 0.5f, hh = pane.y * 0.5f;
    Material mat = m;
    if (merged) {
        // One band per row, as wide as the row of panes.
        const float span = (cols - 1) * width / cols + pane.x;
        b.material(m);
        for (int f = 0; f < floors; ++f) {
            const Vec3 p = Vec3(center.x, y0 + f * floorHeight, center.z) + n * 0.03f;
            b.quadFace(p - t * (span * 0.5f) - up * hh, p + t * (span * 0.5f) - up * hh, p + t * (span * 0.5f) + up * hh,
                       p - t * (span * 0.5f) + up * hh);
        }
        return;
    }
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < cols; ++c) {
            const float x = (c + 0.5f) / cols * width - width * 0.5f;
            const Vec3 p = Vec3(center.x, y0 + f * floorHeight, center.z) + t * x + n * 0.03f;
            if (m.shine > 0.0f) {
                // Panes catch the sky differently: vary them a little around the given colour.
                const float v = hash01(static_cast<int>(p.x * 10), static_cast<int>(p.y * 10), static_cast<int>(p.z * 10));
                const Rgb8 sky = mixColor(0x2A4258, 0x6A8CA8, v * v);
                mat.color = Rgb8{static_cast<uint8_t>((sky.r * 3 + m.color.r) / 4), static_cast<uint8_t>((sky.g * 3 + m.color.g) / 4),
                                 static_cast<uint8_t>((sky.b * 3 + m.color.b) / 4)};
            }
            b.material(mat);
            b.quadFace(p - t * hw - up * hh, p + t * hw - up * hh, p + t * hw + up * hh, p - t * hw + up * hh);
        }
}

Mesh building(const std::string& name, int style, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    const Material pane = Material::of(0x3A5670).shiny(0.7f);
    // Faces no view shows are left out: a body's top under its roof slab, the back of what is
    // fixed to a wall, the underside of what stands on something. What stands out of a wall by
    // a few centimetres (doors, shop windows) keeps its edges, which show as lines close up. The
    // coarse versions keep the body, the rows of windows, the roof line and the big roof features.
    Bounds body;
    switch (style) {
    case 0: {   // apartments, 12 x 15 x 12
        const Vec3 box = outerBox("building");
        body = walls(b.material(Material::of(0xD9C9A6, 1.0f)), {0, box.y * 0.5f, 0}, box);
        b.material(Material::of(0xA8977C, 1.0f)).boxAt({0, 1.6f, 0}, {12.1f, 3.2f, 12.1f}, F::kSides);
        for (const Face& f : sides(12, 12))
            windowGrid(b, f.normal * f.halfDepth, f.normal, f.width, 4.7f, 2.8f, 4, 4, {1.3f, 1.5f}, pane, far);
        windowGrid(b, {0, 0, 6.05f}, {0, 0, 1}, 12, 1.55f, 0, 1, 2, {3.0f, 1.8f}, pane, far);
        b.material(Material::of(0x5A3A24)).boxAt({0, 1.2f, 6.06f}, {1.6f, 2.4f, 0.1f}, F::kAllFaces & ~F::kNegZ);
        // Balconies along the front, one long one per floor.
        b.material(Material::of(0xEDEDE8));
        for (int f = 0; f < 3 && !far; ++f) {
            b.boxAt({0, 6.6f + f * 2.8f, 6.4f}, {11.0f, 0.12f, 0.8f}, F::kAllFaces & ~F::kNegZ);
            b.boxAt({0, 6.95f + f * 2.8f, 6.78f}, {11.0f, 0.6f, 0.05f}, F::kAllFaces & ~F::kNegY);
        }
        b.material(Material::of(0xBDB6A6)).boxAt({0, 15.25f, 0}, {12.4f, 0.5f, 12.4f});
        b.material(Material::of(0x8E9094)).boxAt({2.5f, 16.2f, -2.5f}, {3, 1.4f, 2.5f}, F::kAllFaces & ~F::kNegY);
        break;
    }
    case 1: {   // office tower, 14 x 42 x 14
        // The walls stand 0.2 m inside the glass bands, which make the outer box.
        const Vec3 box = outerBox("building_tall");
        body = walls(b.material(Material::of(0xC4CCD4, 1.0f)), {0, box.y * 0.5f, 0}, {box.x - 0.4f, box.y, box.z - 0.4f});
        // Glass bands; from afar only the ledges' undersides still make a line, seen from the street.
        b.material(Material::of(0x3D6A8E).shiny(0.9f));
        for (int i = 0; i < 12; ++i) b.boxAt({0, 2.0f + i * 3.5f, 0}, {14.0f, 2.4f, 14.0f}, far ? F::kSides | F::kNegY : F::kAllFaces);
        b.material(Material::of(0xE2E6EA)).boxAt({0, 42.5f, 0}, {14.4f, 1.0f, 14.4f});
        b.material(Material::of(0x9AA2AA)).boxAt({0, 43.6f, 0}, {6, 1.2f, 6}, F::kAllFaces & ~F::kNegY);
        // The mast stands in the plant room and ends in its warning light (which glows, so a few
        // facets draw the same ball); from afar both are a line and a dot on the skyline.
        b.material(Material::of(0x55595F)).at({2, 46, 2}).cylinder(0.12f, 4.6f, far ? 4 : 6, MeshBuilder::kTopCap).identity();
        b.material(lamp(0xFF3020)).at({2, 48.4f, 2}).sphere(0.2f, far ? 4 : 6, 2).identity();
        b.material(Material::of(0xE2E6EA))
            .boxAt({0, 3.6f, 8.0f}, {7, 0.3f, 2.6f}, far ? F::kPosY | F::kNegY | F::kPosZ : F::kAllFaces & ~F::kNegZ);
        break;
    }
    case 2: {   // house, 8 x 8, ridge at 7.6
        const Material wall = Material::of(0xEFE4CC, 1.0f);
        // The walls up to the eaves at 5.2; the outer box reaches halfway up the roof.
        const Vec3 box = outerBox("building_house");
        body = walls(b.material(wall), {0, 2.6f, 0}, {box.x, 5.2f, box.z});
        b.triangle({4, 5.2f, 4}, {4, 5.2f, -4}, {4, 7.6f, 0});
        b.triangle({-4, 5.2f, -4}, {-4, 5.2f, 4}, {-4, 7.6f, 0});
        const size_t roofStart = b.indexCount();
        b.material(Material::of(0xA4462E).shiny(0.2f));
        b.quadFace({-4.4f, 5.0f, 4.5f}, {4.4f, 5.0f, 4.5f}, {4.4f, 7.65f, 0}, {-4.4f, 7.65f, 0});
        b.quadFace({4.4f, 5.0f, -4.5f}, {-4.4f, 5.0f, -4.5f}, {-4.4f, 7.65f, 0}, {4.4f, 7.65f, 0});
        b.doubleSided(roofStart);
        for (const Face& f : sides(8, 8))
            windowGrid(b, f.normal * f.halfDepth, f.normal, f.width, 1.6f, 2.5f, 2, 2, {1.2f, 1.3f}, pane, far);
        b.material(Material::of(0x6A4226)).boxAt({0, 1.1f, 4.05f}, {1.2f, 2.2f, 0.1f}, F::kAllFaces & ~F::kNegZ);
        b.material(Material::of(0x8E4A36)).boxAt({2.2f, 7.4f, -1.6f}, {0.7f, 1.8f, 0.7f}, F::kAllFaces & ~F::kNegY);
        b.material(Material::of(0xB8B0A0))
            .boxAt({0, 0.1f, 4.6f}, {2.0f, 0.2f, 1.0f}, F::kAllFaces & ~F::kNegZ);
        break;
    }
    case 3: {   // shop, 12 x 5 x 10
        const unsigned edges = far ? F::kPosZ | F::kPosX | F::kNegX : F::kAllFaces & ~F::kNegZ;
        const Vec3 box = outerBox("building_shop");
        body = walls(b.material(Material::of(0xE6DCC8, 1.0f)), {0, box.y * 0.5f, 0}, box);
        b.material(Material::of(0x5A7890).shiny(0.9f)).boxAt({-1.2f, 1.6f, 5.03f}, {8.4f, 2.4f, 0.06f}, edges);
        b.material(Material::of(0x3A4A58).shiny(0.6f)).boxAt({4.4f, 1.2f, 5.03f}, {1.6f, 2.4f, 0.06f}, edges);
        // The striped awning, sloping down from the wall: the stripes' top faces, then (near)
        // their undersides, the front edge and the two ends, or (far) one underside.
        const float tilt = glm::radians(22.0f);
        const Vec3 down(0, -std::sin(tilt), std::cos(tilt));   // along the slope, away from the wall
        const Vec3 up(0, std::cos(tilt), std::sin(tilt));      // the slope's normal
        const Vec3 mid(0, 3.2f, 5.65f);
        for (int i = 0; i < 8; ++i) {
            b.material(Material::of(i % 2 ? 0xF4F0E8 : 0xC83A2E));
            if (far) {
                const float x0 = -6.0f + i * 1.5f, x1 = x0 + 1.5f;
                const Vec3 c = mid + up * 0.025f;
                b.quadFace(c + Vec3(x1, 0, 0) + down * 0.7f, c + Vec3(x1, 0, 0) - down * 0.7f, c + Vec3(x0, 0, 0) - down * 0.7f,
                           c + Vec3(x0, 0, 0) + down * 0.7f);
            } else {
                unsigned faces = F::kPosY | F::kNegY | F::kPosZ;
                if (i == 0) faces |= F::kNegX;
                if (i == 7) faces |= F::kPosX;
                b.at({-5.25f + i * 1.5f, 3.2f, 5.65f}, {22, 0, 0}).box({1.5f, 0.05f, 1.4f}, faces).identity();
            }
        }
        if (far) {
            b.material(Material::of(0xC83A2E));
            const Vec3 c = mid - up * 0.025f;
            b.quadFace(c + Vec3(-6, 0, 0) + down * 0.7f, c + Vec3(-6, 0, 0) - down * 0.7f, c + Vec3(6, 0, 0) - down * 0.7f,
                       c + Vec3(6, 0, 0) + down * 0.7f);
        }
        b.material(Material::of(0x1F5F9E)).boxAt({0, 4.3f, 5.08f}, {10, 0.9f, 0.16f}, F::kAllFaces & ~F::kNegZ);
        b.material(Material::of(0xF4F0E8).glowing(0.3f)).boxAt({0, 4.3f, 5.17f}, {7, 0.35f, 0.02f}, F::kPosZ);
        b.material(Material::of(0xB4AC9C)).boxAt({0, 5.15f, 0}, {12.3f, 0.3f, 10.3f});
        for (const Face& f : sides(12, 10))
            if (f.normal.z == 0.0f) windowGrid(b, f.normal * f.halfDepth, f.normal, f.width, 2.0f, 0, 1, 2, {1.6f, 1.4f}, pane, far);
        break;
    }
    default: {   // brick block, 10 x 19 x 10
        const Vec3 box = outerBox("building_brick");
        body = walls(b.material(Material::of(0x9E4B3A, 1.0f)), {0, box.y * 0.5f, 0}, box);
        for (const Face& f : sides(10, 10)) {
            if (!far)
                windowGrid(b, f.normal * (f.halfDepth - 0.01f), f.normal, f.width, 2.2f, 3.0f, 6, 3, {1.5f, 1.9f},
                           Material::of(0xEEEAE0));
            windowGrid(b, f.normal * (f.halfDepth + 0.01f), f.normal, f.width, 2.2f, 3.0f, 6, 3, {1.2f, 1.6f}, pane, far);
        }
        b.material(Material::of(0x7A3A2C)).boxAt({0, 19.2f, 0}, {10.4f, 0.4f, 10.4f});
        // The water tank on its legs (from afar with fewer facets), the cone on the tank's top.
        b.material(Material::of(0x6E5A48));
        for (float x : {-0.7f, 0.7f})
            for (float z : {-0.7f, 0.7f}) b.boxAt({x + 2.5f, 20.1f, z - 2.5f}, {0.12f, 1.4f, 0.12f}, F::kSides);
        b.material(Material::of(0x8A6A4A)).at({2.5f, 21.6f, -2.5f}).cylinder(1.0f, 1.8f, far ? 8 : 12, MeshBuilder::kBottomCap).identity();
        b.material(Material::of(0x5A4030)).at({2.5f, 22.75f, -2.5f}).cone(1.1f, 0.5f, far ? 8 : 12);
        b.identity();
        break;
    }
    }
    Mesh m = b.build(name);
    m.solidBody = body;
    return m;
}

Mesh hospital(const std::string& name, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    const Material white = Material::of(0xF1F1EC, 1.0f);
    const Material red = Material::of(0xD22222).glowing(0.25f);
    // The body's top lies under the roof parapet.
    const Vec3 box = outerBox("hospital");
    const Bounds body = walls(b.material(white), {0, box.y * 0.5f, 0}, box);
    // Glass bands; from afar their ledges are too thin to see.
    const unsigned band = far ? F::kSides : F::kAllFaces;
    b.material(Material::of(0x4C7FA8).shiny(0.9f));
    for (float y : {6.8f, 11.2f}) b.boxAt({0, y, 0}, {30.1f, 2.1f, 20.1f}, band);
    b.boxAt({-9.5f, 2.1f, 0}, {9.0f, 1.8f, 20.1f}, band);
    b.boxAt({9.5f, 2.1f, 0}, {9.0f, 1.8f, 20.1f}, band);
    // Entrance: glass doors, canopy on posts (its back against the wall, the posts' tops in it).
    const unsigned edges = far ? F::kPosZ : F::kAllFaces & ~F::kNegZ;   // what stands out of the front
    b.material(Material::of(0x2C4660).shiny(0.9f)).boxAt({0, 1.4f, 10.04f}, {5, 2.8f, 0.1f}, edges);
    b.material(white).boxAt({0, 3.7f, 12.6f}, {12, 0.35f, 5.2f}, F::kAllFaces & ~F::kNegZ);
    b.material(red).boxAt({0, 3.7f, 15.22f}, {12, 0.2f, 0.04f}, edges);
    b.material(Material::of(0xC8CCD0));
    for (float x : {5.6f, -5.6f}) b.boxAt({x, 1.8f, 14.8f}, {0.3f, 3.6f, 0.3f}, F::kSides);
    b.material(Material::of(0xB8B8B0)).boxAt({0, 0.08f, 12.6f}, {12, 0.16f, 5.2f}, F::kAllFaces & ~F::kNegZ);
    // Red crosses on white squares on both sides and the front (far away flat on the walls).
    for (float x : {15.04f, -15.04f}) {
        const unsigned out = far ? (x > 0 ? F::kPosX : F::kNegX) : F::kAllFaces & ~(x > 0 ? F::kNegX : F::kPosX);
        b.material(Material::of(0xFFFFFF)).boxAt({x, 9.0f, 0}, {0.06f, 3.6f, 3.6f}, out);
        b.material(red).boxAt({x * 1.002f, 9.0f, 0}, {0.08f, 2.6f, 0.8f}, out);
        b.boxAt({x * 1.002f, 9.0f, 0}, {0.08f, 0.8f, 2.6f}, out);
    }
    b.material(red).boxAt({-11, 9.0f, 10.05f}, {0.8f, 2.6f, 0.1f}, edges);
    b.boxAt({-11, 9.0f, 10.05f}, {2.6f, 0.8f, 0.1f}, edges);
    // Roof: parapet, plant room and the sign on its posts.
    b.material(Material::of(0xC6C6C0)).boxAt({0, 14.3f, 0}, {30.4f, 0.6f, 20.4f});
    b.material(Material::of(0x9A9EA2)).boxAt({-8, 15.6f, -4}, {6, 2.0f, 5}, F::kAllFaces & ~F::kNegY);
    b.material(Material::of(0x6A6E72));
    for (float x : {6.0f, -6.0f}) b.boxAt({x, 15.6f, 8.8f}, {0.2f, 2.0f, 0.2f}, far ? F::kSides : F::kAllFaces & ~F::kNegY);
    b.material(Material::of(0xFFFFFF)).boxAt({0, 16.6f, 9.0f}, {16.6f, 2.9f, 0.3f});
    b.material(Material::of(0xD22222).glowing(0.35f));
    if (far) b.boxAt({0, 16.6f, 9.2f}, {15.0f, 2.2f, 0.1f}, F::kPosZ);
    else signText(b, "HOSPITAL", {0, 16.6f, 9.15f}, 0.32f, 0.1f);
    Mesh m = b.build(name);
    m.solidBody = body;
    return m;
}

Mesh helipad(const std::string& name, bool far) {
    MeshBuilder b;
    // The pad lies on the ground: no underside. Far away its circle takes fewer segments and
    // the landing lights are small pyramids.
    const int seg = far ? 16 : 28;
    b.material(Material::of(0x4A4E54)).at({0, 0.05f, 0}).cylinder(6.0f, 0.1f, seg, MeshBuilder::kTopCap).identity();
    b.material(Material::of(0xF4F4F0).glowing(0.15f)).at({0, 0.102f, 0}).ring(5.2f, 5.55f, seg).identity();
    b.boxAt({-1.2f, 0.105f, 0}, {0.6f, 0.01f, 4.0f}, MeshBuilder::kPosY);
    b.boxAt({1.2f, 0.105f, 0}, {0.6f, 0.01f, 4.0f}, MeshBuilder::kPosY);
    b.boxAt({0, 0.105f, 0}, {1.8f, 0.01f, 0.6f}, MeshBuilder::kPosY);
    b.material(lamp(0xFFD030));
    for (int i = 0; i < 8; ++i) {
        const float a = glm::radians(45.0f * i + 22.5f);
        b.at({std::sin(a) * 5.8f, 0.16f, std::cos(a) * 5.8f});
        if (far) b.frustum(0.12f, 0.0f, 0.12f, 4, MeshBuilder::kNoCaps);
        else b.cylinder(0.12f, 0.12f, 6, MeshBuilder::kTopCap);
        b.identity();
    }
    Mesh m = b.build(name);
    m.shadowless = true;
    return m;
}

Mesh tree(const std::string& name, int style, bool far) {
    MeshBuilder b;
    const Material bark = Material::of(0x6B4A2E);
    // Trunks end inside the foliage: no top cap (the foot stays, for a tree knocked over). The
    // coarse version (which also casts every tree's shadow) keeps the crowns' outline with fewer
    // facets.
    // An even number of rings keeps a crown's widest ring.
    const int seg = far ? 6 : 10, rings = far ? 4 : 7;
    if (style == 0) {
        b.material(bark).at({0, 1.3f, 0}).frustum(0.22f, 0.14f, 2.6f, far ? 4 : 8, MeshBuilder::kBottomCap).identity();
        b.material(Material::of(0x3F7F34, 1.0f).shiny(0.05f)).at({0, 3.4f, 0}).ellipsoid({1.7f, 1.45f, 1.7f}, seg, rings).identity();
        const int small = far ? 2 : rings - 1;
        b.material(Material::of(0x4C8F3C, 1.0f)).at({0.7f, 4.0f, 0.35f}).ellipsoid({1.1f, 1.0f, 1.1f}, seg - 1, small).identity();
        b.material(Material::of(0x356F2C, 1.0f)).at({-0.6f, 3.8f, -0.45f}).ellipsoid({1.15f, 1.0f, 1.15f}, seg - 1, small).identity();
    } else if (style == 1) {
        b.material(bark).at({0, 0.9f, 0}).frustum(0.18f, 0.1f, 1.8f, far ? 4 : 8, MeshBuilder::kBottomCap).identity();
        b.material(Material::of(0x2C5E34, 1.0f)).at({0, 2.3f, 0}).cone(1.7f, 2.4f, seg).identity();
        b.material(Material::of(0x32693A, 1.0f)).at({0, 3.5f, 0}).cone(1.3f, 2.1f, seg).identity();
        b.material(Material::of(0x3A7642, 1.0f)).at({0, 4.6f, 0}).cone(0.9f, 1.8f, seg).identity();
    } else {
        b.material(Material::of(0x467F36, 1.0f)).at({0, 0.55f, 0}).ellipsoid({0.95f, 0.7f, 0.9f}, seg, rings).identity();
        b.material(Material::of(0x3C7430, 1.0f)).at({0.55f, 0.6f, 0.3f}).ellipsoid({0.6f, 0.5f, 0.6f}, seg, far ? 2 : rings - 1).identity();
    }
    return b.build(name);
}

Mesh rock(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0x8A8A84, 1.0f)).at({0, 0.35f, 0}, {0, 20, 8}).ellipsoid({1.0f, 0.6f, 0.8f}, 7, 5).identity();
    b.material(Material::of(0x7A7A74, 1.0f)).at({0.8f, 0.2f, 0.4f}, {10, 50, 0}).ellipsoid({0.5f, 0.35f, 0.45f}, 6, 4).identity();
    return b.build(name);
}

Mesh water(const std::string& name) {
    MeshBuilder b;
    // A coarse grid is enough: the swell is gentle, the ripples are drawn per pixel.
    b.material(Material::of(0x2E6E9E, 1.0f).shiny(0.9f)).plane({10, 10}, 4);
    Mesh m = b.build(name);
    m.water = true;
    m.shadowless = true;
    return m;
}

Mesh ground(const std::string& name) {
    MeshBuilder b;
    // Grass with its shade varying across the plane (a city lays many of these side by side), in
    // patches of 25 m.
    b.material(Material::of(0x68A046, 1.0f)).plane({100, 100}, 4);
    Mesh m = b.build(name);
    for (Vertex& v : m.vertices) {
        const float t = hash01(static_cast<int>(std::round(v.position.x)), static_cast<int>(std::round(v.position.z)));
        const Rgb8 c = mixColor(0x5C9440, 0x78AE4E, t);
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
    }
    m.shadowless = true;
    return m;
}

Mesh road(const std::string& name, int style, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    switch (style) {
    case 0:
        roadSurface(b, 8, 10, true, true, far);
        break;
    case 1:
        b.material(Material::of(kAsphalt)).at({0, 0.02f, 0}).plane({8, 8}).identity();
        b.material(Material::of(0x393B3F)).at({0, 0.024f, 0}).plane({5, 5}).identity();
        break;
    case 2:
        roadSurface(b, 8, 4, false, true, far);
        b.material(Material::of(kMarking).glowing(0.15f));
        for (int i = 0; i < 7; ++i) b.at({-3.0f + i * 1.0f, 0.03f, 0}).plane({0.5f, 3.0f}).identity();
        break;
    default: {   // bridge deck
        // The deck's top lies under the road and the kerbs, the kerbs' undersides on the deck;
        // the posts stand on the kerbs and end in the top rail, and the rails run on into the
        // next deck's. The coarse version (also every shadow of the bridge) keeps the deck,
        // the kerbs, the rails and the posts, each with the faces a view can show.
        // Far away the ends (where one deck meets the next) go, and the middle rail's top and
        // underside.
        const unsigned ends = far ? 0u : F::kPosZ | F::kNegZ;
        b.material(Material::of(0xA2A29C)).boxAt({0, -0.3f, 0}, {10, 0.6f, 10}, F::kPosX | F::kNegX | F::kNegY | ends);
        roadSurface(b, 8, 10, true, true, far);
        b.material(Material::of(0xB4B4AE));
        for (float x : {4.5f, -4.5f}) b.boxAt({x, 0.1f, 0}, {1.0f, 0.2f, 10}, F::kPosX | F::kNegX | F::kPosY | ends);
        b.material(Material::of(0x5E6E80).shiny(0.5f));
        for (float z : {-3.75f, -1.25f, 1.25f, 3.75f})
            for (float x : {4.8f, -4.8f}) b.boxAt({x, 0.7f, z}, {0.12f, 1.0f, 0.12f}, F::kSides);
        const unsigned rail = F::kPosX | F::kNegX | F::kPosY | F::kNegY;
        for (float x : {4.8f, -4.8f}) b.boxAt({x, 1.2f, 0}, {0.1f, 0.1f, 10}, rail);
        for (float x : {4.8f, -4.8f}) b.boxAt({x, 0.75f, 0}, {0.06f, 0.06f, 10}, far ? F::kPosX | F::kNegX : rail);
        return b.build(name);
    }
    }
    Mesh m = b.build(name);
    m.shadowless = true;
    return m;
}

Mesh sidewalk(const std::string& name, bool far) {
    MeshBuilder b;
    // The slab's long sides are behind the kerb stones' (the near version) or are the kerbs
    // (far away, where a pavement is its top and its two long sides: the ends meet the next tile).
    b.material(Material::of(0xB8B5AE, 1.0f));
    b.boxAt({0, 0.075f, 0}, {3, 0.15f, 10},
            far ? MeshBuilder::kPosY | MeshBuilder::kPosX | MeshBuilder::kNegX : MeshBuilder::kPosY | MeshBuilder::kPosZ | MeshBuilder::kNegZ);
    if (far) {
        Mesh m = b.build(name);
        m.shadowless = true;
        return m;
    }
    // Kerb stones along both edges: a strip on top and one down the side.
    b.material(Material::of(0x9C9A94));
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * 1.34f, x1 = side * 1.502f, y = 0.152f;
        if (side > 0) {
            b.quadFace({x0, y, 5}, {x1, y, 5}, {x1, y, -5}, {x0, y, -5});
            b.quadFace({x1, 0, 5}, {x1, 0, -5}, {x1, y, -5}, {x1, y, 5});
        } else {
            b.quadFace({x1, y, 5}, {x0, y, 5}, {x0, y, -5}, {x1, y, -5});
            b.quadFace({x1, 0, -5}, {x1, 0, 5}, {x1, y, 5}, {x1, y, -5});
        }
    }
    b.material(Material::of(0xA6A39C));
    for (int i = 0; i < 4; ++i) b.at({0, 0.152f, -3.75f + i * 2.5f}).plane({2.68f, 0.04f}).identity();
    Mesh m = b.build(name);
    m.shadowless = true;
    return m;
}

Mesh trafficLight(const std::string& name, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    const Material metal = Material::of(0x3A3D40).shiny(0.3f);
    // The foot stands on the ground, the pole in it and into the head; the head's back is
    // against the yellow board, the visors' backs against the head.
    b.material(metal).at({0, 0.05f, 0}).cylinder(0.2f, 0.1f, far ? 6 : 10, MeshBuilder::kTopCap).identity();
    b.at({0, 1.5f, 0}).cylinder(0.07f, 2.9f, far ? 4 : 8, MeshBuilder::kNoCaps).identity();
    b.material(Material::of(0x1C1E20)).boxAt({0, 3.3f, 0}, {0.44f, 1.05f, 0.3f}, F::kAllFaces & ~F::kNegZ);
    b.material(Material::of(0xE8C020)).boxAt({0, 3.3f, -0.165f}, {0.62f, 1.22f, 0.03f}, far ? F::kPosZ | F::kNegZ : F::kAllFaces);
    const std::pair<float, uint32_t> lamps[] = {{3.62f, 0x3A1412}, {3.30f, 0x3A3212}, {2.98f, 0x12361C}};
    for (const auto& [y, color] : lamps) {
        b.material(Material::of(color).shiny(0.8f)).at({0, y, 0.155f}, {90, 0, 0}).disc(0.12f, far ? 6 : 14).identity();
        // Far away the visors are the top one's roof, over the lamps as seen from above.
        b.material(Material::of(0x141516));
        if (!far) b.boxAt({0, y + 0.15f, 0.23f}, {0.32f, 0.03f, 0.16f}, F::kAllFaces & ~F::kNegZ);
        else if (y > 3.5f) b.boxAt({0, y + 0.15f, 0.23f}, {0.32f, 0.03f, 0.16f}, F::kPosY);
    }
    return b.build(name);
}

Mesh trafficLamp(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0xFFFFFF, 1.0f).glowing(1.0f)).at({0, 0, 0}, {90, 0, 0}).disc(0.12f, 14).identity();
    b.at({0, 0, -0.005f}, {90, 0, 0}).ring(0.12f, 0.15f, 14).identity();
    Mesh m = b.build(name);
    m.shadowless = true;
    return m;
}

Mesh streetLamp(const std::string& name, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    const Material metal = Material::of(0x4A5058).shiny(0.3f);
    // The foot stands on the ground and the pole in it; the arm runs from the pole into the
    // head; the glowing glass under the head shows all but its top (its thin sides light up as
    // dots even far away).
    b.material(metal).at({0, 0.2f, 0}).cylinder(0.16f, 0.4f, far ? 4 : 8, MeshBuilder::kTopCap).identity();
    b.at({0, 3.0f, 0}).cylinder(0.08f, 6.0f, far ? 4 : 8, MeshBuilder::kTopCap).identity();
    b.boxAt({0, 5.95f, 0.7f}, {0.08f, 0.08f, 1.4f}, F::kPosX | F::kNegX | F::kPosY | F::kNegY);
    b.boxAt({0, 5.9f, 1.35f}, {0.32f, 0.14f, 0.64f});
    b.material(lamp(0xFFE8B0, 0.6f)).boxAt({0, 5.825f, 1.35f}, {0.26f, 0.02f, 0.52f}, F::kAllFaces & ~F::kPosY);
    return b.build(name);
}

Mesh trafficCone(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0xFF6A10, 1.0f)).boxAt({0, 0.025f, 0}, {0.5f, 0.05f, 0.5f});
    b.at({0, 0.4f, 0}).frustum(0.2f, 0.04f, 0.7f, 10).identity();
    b.material(Material::of(0xF4F4F4).glowing(0.2f)).at({0, 0.45f, 0}).frustum(0.126f, 0.104f, 0.1f, 10, MeshBuilder::kNoCaps).identity();
    return b.build(name);
}

Mesh barrier(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0x505458));
    mirrored(b, {1.2f, 0.5f, 0}, {0.08f, 1.0f, 0.4f});
    for (int i = 0; i < 7; ++i) {
        b.material(Material::of(i % 2 ? 0xF4F4F4 : 0xD02020).glowing(0.15f));
        b.boxAt({-1.2f + i * 0.4f, 0.85f, 0}, {0.4f, 0.25f, 0.08f});
    }
    return b.build(name);
}

Mesh bench(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0x8A5A32, 1.0f));
    for (float z : {-0.15f, 0.0f, 0.15f}) b.boxAt({0, 0.45f, z}, {1.8f, 0.05f, 0.12f});
    for (float y : {0.65f, 0.82f}) b.boxAt({0, y, -0.24f}, {1.8f, 0.12f, 0.04f});
    b.material(Material::of(0x33363A));
    mirrored(b, {0.8f, 0.22f, 0}, {0.06f, 0.45f, 0.4f});
    mirrored(b, {0.8f, 0.6f, -0.26f}, {0.06f, 0.5f, 0.04f});
    return b.build(name);
}

Mesh fence(const std::string& name, bool far) {
    using F = MeshBuilder::BoxFaces;
    MeshBuilder b;
    // The posts stand on the ground; the rails end inside the end posts. Far away the posts'
    // tops and the rails' undersides are too thin to see.
    b.material(Material::of(0xB08858, 1.0f));
    for (int i = 0; i <= 5; ++i) b.boxAt({-5.0f + i * 2.0f, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, far ? F::kSides : F::kAllFaces & ~F::kNegY);
    for (float y : {0.4f, 0.95f})
        b.boxAt({0, y, 0}, {10, 0.08f, 0.05f}, far ? F::kPosZ | F::kNegZ | F::kPosY : F::kPosZ | F::kNegZ | F::kPosY | F::kNegY);
    return b.build(name);
}

Mesh fire(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0x2E2A26)).at({0, 0.08f, 0}).cylinder(1.2f, 0.16f, 10).identity();
    b.material(Material::of(0xFF5A14).glowing(1.0f));
    b.at({0, 1.25f, 0}).cone(0.9f, 2.3f, 10).identity();
    b.at({0.6f, 0.8f, 0.35f}).cone(0.5f, 1.4f, 8).identity();
    b.at({-0.55f, 0.75f, -0.4f}).cone(0.5f, 1.3f, 8).identity();
    b.at({-0.2f, 0.7f, 0.6f}).cone(0.4f, 1.1f, 8).identity();
    b.material(Material::of(0xFFC53A).glowing(1.0f));
    b.at({0.05f, 0.95f, 0.05f}).cone(0.55f, 1.6f, 8).identity();
    b.at({0.5f, 0.6f, -0.2f}).cone(0.3f, 0.9f, 6).identity();
    // Smoke rising from the flames.
    b.material(Material::of(0x8A8682).glowing(0.15f)).at({0.1f, 2.9f, 0}).ellipsoid({1.0f, 0.7f, 0.9f}, 8, 5).identity();
    b.material(Material::of(0x9C9894).glowing(0.15f)).at({0.5f, 3.7f, 0.2f}).ellipsoid({1.2f, 0.8f, 1.1f}, 8, 5).identity();
    b.material(Material::of(0xB0ACA8).glowing(0.15f)).at({1.0f, 4.6f, 0.3f}).ellipsoid({1.4f, 0.9f, 1.2f}, 8, 5).identity();
    return b.build(name);
}

Mesh marker(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0xFFFFFF, 1.0f).glowing(1.0f));
    const size_t start = b.indexCount();
    b.at({0, 0.3f, 0}).frustum(3.0f, 3.0f, 0.5f, 32, MeshBuilder::kNoCaps).identity();
    b.doubleSided(start);
    b.at({0, 3.2f, 0}, {180, 0, 0}).cone(0.7f, 1.2f, 12).identity();
    b.at({0, 4.4f, 0}).cylinder(0.25f, 1.4f, 10).identity();
    Mesh m = b.build(name);
    m.shadowless = true;
    return m;
}

} // namespace ll::models
