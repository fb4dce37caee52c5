// The built-in meshes: every one builds sound geometry that faces outwards, stays within a phone's
// budget, and the layouts published for vehicles and traffic lights match the geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/building_sizes.h"
#include "platform/render/mesh_library.h"

namespace ll {
namespace {

// Indices in range, unit normals (or none, on flat faces), bounds that hold every vertex, no
// vertex twice, and smooth faces wound the way their normals point (the renderer culls back
// faces, so a triangle wound against its normals vanishes).
void expectSound(const Mesh& m) {
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    Mesh welded = m;
    welded.weld();
    EXPECT_EQ(welded.vertices.size(), m.vertices.size());
    for (const Vertex& v : m.vertices) {
        const float len = glm::length(v.normal);
        if (len != 0.0f) ASSERT_NEAR(len, 1.0f, 1e-3f);
        ASSERT_TRUE(glm::all(glm::greaterThanEqual(v.position, m.bounds.min - 1e-4f)));
        ASSERT_TRUE(glm::all(glm::lessThanEqual(v.position, m.bounds.max + 1e-4f)));
    }
    size_t against = 0, counted = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
        const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(n) < 1e-7f || a.normal == Vec3(0.0f)) continue;
        ++counted;
        if (glm::dot(n, a.normal + b.normal + c.normal) <= 0.0f) ++against;
    }
    EXPECT_EQ(against, 0u) << "of " << counted << " triangles";
}

TEST(MeshLibrary, EveryMeshAndItsCoarseVersionIsSoundGeometry) {
    size_t withCoarse = 0;
    for (const std::string& name : MeshLibrary::names()) {
        SCOPED_TRACE(name);
        const int id = MeshLibrary::id(name);
        const Mesh* m = MeshLibrary::get(id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, name);
        expectSound(*m);
        // A composed model stays small enough for a phone to draw dozens of them.
        EXPECT_LT(m->triangleCount(), 5000u);
        const Mesh* far = MeshLibrary::far(id);
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(MeshLibrary::byDrawId(MeshLibrary::farId(id)), far);
        EXPECT_EQ(MeshLibrary::byDrawId(id), m);
        if (far == m) {
            EXPECT_EQ(MeshLibrary::farId(id), id);
            continue;
        }
        ++withCoarse;
        expectSound(*far);
        EXPECT_GE(MeshLibrary::farId(id), static_cast<int>(MeshLibrary::names().size()));
        // Coarse means cheaper, and about the same size: the swap must not be seen as a jump.
        EXPECT_LT(far->triangleCount(), m->triangleCount());
        const float slack = glm::length(m->bounds.size()) * 0.06f;
        EXPECT_LT(glm::distance(far->bounds.min, m->bounds.min), slack);
        EXPECT_LT(glm::distance(far->bounds.max, m->bounds.max), slack);
    }
    EXPECT_GE(withCoarse, 20u);   // every vehicle, person and tree
    EXPECT_EQ(MeshLibrary::far(-1), nullptr);
    EXPECT_EQ(MeshLibrary::farId(-1), -1);
}

TEST(MeshLibrary, ClosedPrimitivesEncloseTheirVolume) {
    // Signed volume of a closed mesh is positive when every face points out.
    const std::pair<const char*, double> cases[] = {
        {"box", 1.0}, {"sphere", 4.0 / 3.0 * M_PI * 0.125}, {"cylinder", M_PI * 0.25},
        {"cone", M_PI * 0.25 / 3.0}, {"capsule", M_PI * 0.25 * 1.0 + 4.0 / 3.0 * M_PI * 0.125}, {"ramp", 0.5},
    };
    for (const auto& [name, volume] : cases) {
        SCOPED_TRACE(name);
        const Mesh* m = MeshLibrary::get(name);
        ASSERT_NE(m, nullptr);
        double v = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vec3 a = m->vertices[m->indices[t]].position, b = m->vertices[m->indices[t + 1]].position,
                       c = m->vertices[m->indices[t + 2]].position;
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        EXPECT_NEAR(v, volume, volume * 0.06);
    }
}

TEST(MeshLibrary, PrimitivesHaveTheirDocumentedExtent) {
    const std::pair<const char*, Vec3> cases[] = {
        {"box", {1, 1, 1}}, {"plane", {1, 0, 1}}, {"quad", {1, 1, 0}}, {"ramp", {1, 1, 1}}, {"capsule", {1, 2, 1}},
    };
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        const Mesh* m = MeshLibrary::get(name);
        ASSERT_NE(m, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds.size()[k], size[k], 1e-3f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds.center()[k], 0.0f, 1e-3f);
    }
}

TEST(MeshLibrary, NamesLookUpAndUnknownNamesDoNot) {
    EXPECT_TRUE(MeshLibrary::has("truck_p3"));
    EXPECT_FALSE(MeshLibrary::has("truck_p2"));
    EXPECT_EQ(MeshLibrary::get("no_such_mesh"), nullptr);
    EXPECT_EQ(MeshLibrary::id(""), -1);
    EXPECT_EQ(MeshLibrary::get(-1), nullptr);
    EXPECT_EQ(MeshLibrary::get(static_cast<int>(MeshLibrary::names().size())), nullptr);
    const int id = MeshLibrary::id("helicopter");
    ASSERT_GE(id, 0);
    EXPECT_EQ(MeshLibrary::names()[id], "helicopter");
    EXPECT_EQ(MeshLibrary::get(id), MeshLibrary::get("helicopter"));
    EXPECT_TRUE(std::is_sorted(MeshLibrary::names().begin(), MeshLibrary::names().end()));
}

TEST(MeshLibrary, VehicleLayoutsMatchTheirModels) {
    for (const char* name : {"truck", "truck_p1", "truck_p3", "truck_p4", "ambulance", "car", "car_red", "van", "bus"}) {
        SCOPED_TRACE(name);
        const VehicleModelInfo* info = MeshLibrary::vehicleInfo(name);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(MeshLibrary::vehicleInfo(std::string(name) + "_body"), info);
        const Mesh* full = MeshLibrary::get(name);
        const Mesh* body = MeshLibrary::get(std::string(name) + "_body");
        ASSERT_TRUE(full && body);
        ASSERT_TRUE(MeshLibrary::has(info->wheelMesh));
        EXPECT_NEAR(MeshLibrary::get(info->wheelMesh)->bounds.size().y, info->wheelRadius * 2, 0.01f);
        // The wheels are what the body twin lacks: it is smaller, and no lower than the axles.
        EXPECT_LT(body->triangleCount(), full->triangleCount());
        ASSERT_EQ(info->wheels.size(), 4u);
        for (const Vec3& w : info->wheels) {
            EXPECT_NEAR(w.y, info->wheelRadius, 1e-4f);   // wheels stand on the ground at y 0
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(w, full->bounds.min)) && glm::all(glm::lessThanEqual(w, full->bounds.max)));
        }
        EXPECT_NEAR(full->bounds.min.y, 0.0f, 0.01f);
        EXPECT_LT(info->wheels[0].x, 0.0f);   // front left is on the -X side, front is +Z
        EXPECT_GT(info->wheels[0].z, info->wheels[2].z);
        // The collider box lies inside the drawn model.
        const Vec3 lo = info->bodyCenter - info->bodySize * 0.5f, hi = info->bodyCenter + info->bodySize * 0.5f;
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, full->bounds.min - 0.05f)));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(hi, full->bounds.max + 0.05f)));
    }
    EXPECT_EQ(MeshLibrary::vehicleInfo("helicopter"), nullptr);
    EXPECT_EQ(MeshLibrary::vehicleInfo("tree"), nullptr);
}

TEST(MeshLibrary, TrafficLampsSitInFrontOfTheirLightsAndFlatThingsCastNoShadow) {
    const Mesh* light = MeshLibrary::get("traffic_light");
    ASSERT_NE(light, nullptr);
    for (const Vec3& p : {TrafficLightModel::redLamp(), TrafficLightModel::yellowLamp(), TrafficLightModel::greenLamp()}) {
        EXPECT_GT(p.y, light->bounds.min.y);
        EXPECT_LT(p.y, light->bounds.max.y);
        // In front of the dark lamp faces, under the visors.
        EXPECT_GT(p.z, 0.155f);
        EXPECT_LT(p.z, light->bounds.max.z);
    }
    EXPECT_GT(TrafficLightModel::redLamp().y, TrafficLightModel::yellowLamp().y);
    EXPECT_GT(TrafficLightModel::yellowLamp().y, TrafficLightModel::greenLamp().y);
    for (const char* flat : {"road", "road_crossing", "road_zebra", "ground", "water", "sidewalk", "traffic_lamp"})
        EXPECT_TRUE(MeshLibrary::get(flat)->shadowless) << flat;
    EXPECT_FALSE(MeshLibrary::get("building")->shadowless);
    EXPECT_TRUE(MeshLibrary::get("water")->water);
}

TEST(MeshLibrary, HelicopterRotorsTurnClearOfTheBody) {
    const Mesh* heli = MeshLibrary::get("helicopter");
    const Mesh* mainRotor = MeshLibrary::get("rotor_main");
    const Mesh* tailRotor = MeshLibrary::get("rotor_tail");
    ASSERT_TRUE(heli && mainRotor && tailRotor);
    // The main rotor turns in the horizontal plane, the tail rotor in the vertical one.
    EXPECT_LT(mainRotor->bounds.size().y, 0.5f);
    EXPECT_GT(mainRotor->bounds.size().x, 8.0f);
    EXPECT_LT(tailRotor->bounds.size().x, 0.3f);
    EXPECT_GT(tailRotor->bounds.size().y, 1.0f);
    // Nothing of the body reaches into the discs the blades sweep.
    const Vec3 hub = HelicopterModel::mainRotor(), tail = HelicopterModel::tailRotor();
    const float bladeLow = hub.y + mainRotor->bounds.min.y;
    const float mainReach = mainRotor->bounds.size().x * 0.5f, tailReach = tailRotor->bounds.size().y * 0.5f;
    for (const Vertex& v : heli->vertices) {
        const Vec3 p = v.position;
        const float fromMast = glm::length(Vec2(p.x - hub.x, p.z - hub.z));
        if (fromMast > 0.3f && fromMast < mainReach) ASSERT_LT(p.y, bladeLow) << p.x << " " << p.z;
        const float fromAxle = glm::length(Vec2(p.y - tail.y, p.z - tail.z));
        if (std::fabs(p.x - tail.x - tailRotor->bounds.center().x) < tailRotor->bounds.size().x * 0.5f && fromAxle > 0.15f)
            ASSERT_GT(fromAxle, tailReach) << p.y << " " << p.z;
    }
}


// Triangles facing straight down at the lowest level of a mesh.
size_t floorTriangles(const Mesh& m) {
    size_t n = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 &a = m.vertices[m.indices[t]].position, &b = m.vertices[m.indices[t + 1]].position,
                   &c = m.vertices[m.indices[t + 2]].position;
        const Vec3 normal = glm::cross(b - a, c - a);
        const float lowest = m.bounds.min.y + 1e-3f;
        if (normal.y < -0.999f * glm::length(normal) && a.y <= lowest && b.y <= lowest && c.y <= lowest) ++n;
    }
    return n;
}

TEST(MeshLibrary, DroppingTheFloorKeepsEverythingElseOfTheShape) {
    MeshBuilder b;
    b.box(Vec3(2, 1, 2));
    b.at({0, 1, 0}).box(Vec3(1, 1, 1));   // a smaller box on top: its underside is not the floor
    Mesh m = b.build("test");
    const Bounds before = m.bounds;
    ASSERT_EQ(floorTriangles(m), 2u);
    const size_t triangles = m.triangleCount();
    m.dropFloor();
    EXPECT_EQ(m.triangleCount(), triangles - 2);
    EXPECT_EQ(floorTriangles(m), 0u);
    EXPECT_EQ(m.bounds.min, before.min);
    EXPECT_EQ(m.bounds.max, before.max);
    // No vertex is left that no triangle uses.
    std::vector<bool> used(m.vertices.size(), false);
    for (uint32_t i : m.indices) used[i] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    expectSound(m);
}

TEST(MeshLibrary, BuildingsAndPavementsLeaveOutTheirFloorsAndLooseThingsKeepTheirs) {
    for (const char* name : {"building", "building_tall", "building_house", "building_shop", "building_brick", "hospital", "sidewalk"}) {
        SCOPED_TRACE(name);
        const int id = MeshLibrary::id(name);
        EXPECT_EQ(floorTriangles(*MeshLibrary::get(id)), 0u);
        EXPECT_EQ(floorTriangles(*MeshLibrary::far(id)), 0u);
        EXPECT_NEAR(MeshLibrary::get(id)->bounds.min.y, 0.0f, 0.05f);   // still down to the ground
    }
    // What can be tipped over, lifted or seen from below keeps its underside.
    for (const char* name : {"box", "traffic_cone", "bridge", "tree"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(floorTriangles(*MeshLibrary::get(name)), 0u);
    }
}

// Every triangle sent costs the same to the rasteriser, so none may be a sliver of no area (the
// pointed end of a cone used to make one of each side quad's two).
TEST(MeshLibrary, NoMeshSendsTrianglesOfNoArea) {
    for (const std::string& name : MeshLibrary::names()) {
        const int id = MeshLibrary::id(name);
        for (const Mesh* m : {MeshLibrary::get(id), MeshLibrary::far(id)}) {
            SCOPED_TRACE(name + (m == MeshLibrary::get(id) ? "" : " (coarse)"));
            size_t slivers = 0;
            for (size_t t = 0; t < m->indices.size(); t += 3) {
                const Vec3 &a = m->vertices[m->indices[t]].position, &b = m->vertices[m->indices[t + 1]].position,
                           &c = m->vertices[m->indices[t + 2]].position;
                if (glm::length(glm::cross(b - a, c - a)) < 1e-9f) ++slivers;
            }
            EXPECT_EQ(slivers, 0u);
        }
    }
}

// Outward normal (from the winding) and area of each triangle of a mesh.
struct Facet {
    Vec3 normal;
    Vec3 centroid;
    float area;
};
std::vector<Facet> facets(const Mesh& m) {
    std::vector<Facet> out;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 &a = m.vertices[m.indices[t]].position, &b = m.vertices[m.indices[t + 1]].position,
                   &c = m.vertices[m.indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        out.push_back({glm::normalize(n), (a + b + c) / 3.0f, glm::length(n) * 0.5f});
    }
    return out;
}

TEST(MeshBuilder, BoxesBuildOnlyTheFacesAskedForFacingOut) {
    using F = MeshBuilder::BoxFaces;
    const Vec3 size(2, 4, 6), center(1, 2, 3);
    const struct {
        unsigned faces;
        std::vector<Vec3> normals;
    } cases[] = {
        {F::kPosZ, {{0, 0, 1}}},
        {F::kNegX | F::kPosY, {{-1, 0, 0}, {0, 1, 0}}},
        {F::kSides, {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}}},
        {F::kAllFaces & ~F::kNegY, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}},
        {F::kAllFaces, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faces);
        MeshBuilder b;
        b.boxAt(center, size, c.faces);
        const Mesh m = b.build("box");
        ASSERT_EQ(m.triangleCount(), 2 * c.normals.size());
        for (const Vec3& want : c.normals) {
            // Two triangles on that face, wound outwards, lying on it and covering it.
            float area = 0.0f;
            for (const Facet& f : facets(m))
                if (glm::dot(f.normal, want) > 0.999f) {
                    EXPECT_NEAR(glm::dot(f.centroid - center, want), glm::dot(size * 0.5f, glm::abs(want)), 1e-4f);
                    area += f.area;
                }
            const Vec3 span = size * (Vec3(1.0f) - glm::abs(want));
            EXPECT_NEAR(area, (span.x + (span.x == 0)) * (span.y + (span.y == 0)) * (span.z + (span.z == 0)), 1e-3f) << want.x << want.y << want.z;
        }
    }
}

TEST(MeshBuilder, CylindersGetTheCapsAskedForAsFlatFansAndConesAPointedSide) {
    constexpr float kPi = 3.14159265f;
    const int seg = 8;
    const float r = 0.5f, h = 2.0f;
    const float polygon = 0.5f * seg * r * r * std::sin(2 * kPi / seg);   // area of the capping octagon
    const struct {
        MeshBuilder::Caps caps;
        bool top, bottom;
    } cases[] = {{MeshBuilder::kNoCaps, false, false}, {MeshBuilder::kTopCap, true, false},
                 {MeshBuilder::kBottomCap, false, true}, {MeshBuilder::kBothCaps, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caps);
        MeshBuilder b;
        b.cylinder(r, h, seg, c.caps);
        const Mesh m = b.build("cylinder");
        float up = 0, down = 0;
        for (const Facet& f : facets(m)) {
            if (f.normal.y > 0.999f) {
                EXPECT_NEAR(f.centroid.y, h * 0.5f, 1e-5f);
                up += f.area;
            } else if (f.normal.y < -0.999f) {
                EXPECT_NEAR(f.centroid.y, -h * 0.5f, 1e-5f);
                down += f.area;
            }
        }
        EXPECT_NEAR(up, c.top ? polygon : 0.0f, 1e-4f);
        EXPECT_NEAR(down, c.bottom ? polygon : 0.0f, 1e-4f);
        EXPECT_EQ(m.triangleCount(), 2u * seg + (c.top + c.bottom) * (seg - 2u));
    }
    // Along X the top cap is the -X end.
    MeshBuilder x;
    x.cylinderX(Vec3(0.0f), r, h, seg, MeshBuilder::kTopCap);
    for (const Facet& f : facets(x.build("roller")))
        if (std::fabs(f.normal.x) > 0.999f) EXPECT_LT(f.normal.x, 0.0f);
    // A cone: one triangle a segment up to the tip, and its base.
    MeshBuilder cone;
    cone.cone(r, h, seg);
    const Mesh m = cone.build("cone");
    EXPECT_EQ(m.triangleCount(), seg + (seg - 2u));
    for (const Facet& f : facets(m)) EXPECT_GT(f.area, 1e-4f);
}

// Cells of a grid over the bounds `box` covered by the mesh seen along `axis` (0 from the side,
// 1 from above, 2 from the front), for comparing outlines.
std::vector<char> outline(const Mesh& m, int axis, const Bounds& box, int n) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    std::vector<char> grid(n * n, 0);
    const float sa = std::max(box.max[a] - box.min[a], 1e-4f) / n, sb = std::max(box.max[b] - box.min[b], 1e-4f) / n;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec2 p[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3& v = m.vertices[m.indices[t + k]].position;
            p[k] = {(v[a] - box.min[a]) / sa, (v[b] - box.min[b]) / sb};
        }
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (std::fabs(area) < 1e-9f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vec2 c(x + 0.5f, y + 0.5f);
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k) {
                    const Vec2 &u = p[(k + 1) % 3], &v = p[(k + 2) % 3];
                    inside = ((v.x - u.x) * (c.y - u.y) - (c.x - u.x) * (v.y - u.y)) / area >= 0.0f;
                }
                if (inside) grid[y * n + x] = 1;
            }
    }
    return grid;
}

// The coarse version is what far views and every shadow map draw: seen from the side, the
// front and above it covers about what the full model covers, so that neither the swap nor a
// shadow shows a missing part.
TEST(MeshLibrary, CoarseVersionsKeepTheOutlineFromEverySide) {
    for (const std::string& name : MeshLibrary::names()) {
        const int id = MeshLibrary::id(name);
        const Mesh* full = MeshLibrary::get(id);
        const Mesh* coarse = MeshLibrary::far(id);
        if (coarse == full) continue;
        for (int axis = 0; axis < 3; ++axis) {
            // Pavement tiles and bridge decks are laid end to end: nothing sees their ends.
            if ((name == "sidewalk" || name == "bridge") && axis == 2) continue;
            SCOPED_TRACE(name + " seen along axis " + std::to_string(axis));
            const Bounds box{glm::min(full->bounds.min, coarse->bounds.min), glm::max(full->bounds.max, coarse->bounds.max)};
            const std::vector<char> a = outline(*full, axis, box, 96), b = outline(*coarse, axis, box, 96);
            size_t both = 0, either = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                both += a[k] && b[k];
                either += a[k] || b[k];
            }
            if (either == 0) continue;   // a flat tile seen edge-on: neither version shows
            EXPECT_GT(static_cast<double>(both) / either, 0.8);
        }
    }
}

// Outlines catch a part left out: a fixture of a block with a chimney, and the block alone.
TEST(MeshLibrary, OutlineComparisonSeesAMissingPart) {
    MeshBuilder b;
    b.boxAt({0, 1, 0}, {4, 2, 4});
    const Mesh block = b.build("block");
    b.boxAt({0, 1, 0}, {4, 2, 4});
    b.boxAt({1, 3, 1}, {1, 2, 1});
    const Mesh withChimney = b.build("house");
    const Bounds box = withChimney.bounds;
    for (int axis : {0, 2}) {
        const std::vector<char> a = outline(withChimney, axis, box, 64), c = outline(block, axis, box, 64);
        const long full = std::count(a.begin(), a.end(), 1), bare = std::count(c.begin(), c.end(), 1);
        EXPECT_NEAR(static_cast<double>(bare) / full, 8.0 / 10.0, 0.03);   // the chimney's 2 of 10 square metres
    }
    const std::vector<char> top = outline(withChimney, 1, box, 64);
    EXPECT_EQ(std::count(top.begin(), top.end(), 1), 64 * 64);   // from above the block covers all
}

// The gameplay scene's building colliders are the outer boxes of building_sizes.h: every model of
// the table must fill its box, so that what stops a vehicle is what the player sees. Its solid
// body lies inside the box and reaches its sides within the 0.2 m of a facade's ledges, and the
// model (roof, plant, mast) stands at least as high as the box.
TEST(MeshLibrary, BuildingModelsFillTheirOuterBoxes) {
    for (const models::BuildingSize& b : models::kBuildingSizes) {
        SCOPED_TRACE(std::string(b.mesh));
        for (const bool coarse : {false, true}) {
            const Mesh* m = coarse ? MeshLibrary::far(MeshLibrary::id(std::string(b.mesh))) : MeshLibrary::get(std::string(b.mesh));
            ASSERT_NE(m, nullptr);
            ASSERT_TRUE(m->solidBody);
            const Bounds& body = *m->solidBody;
            const Vec3 half(b.width * 0.5f, 0.0f, b.depth * 0.5f);
            for (const int axis : {0, 2}) {
                EXPECT_GE(body.min[axis], -half[axis] - 1e-4f) << "axis " << axis;
                EXPECT_LE(body.max[axis], half[axis] + 1e-4f) << "axis " << axis;
                EXPECT_LE(body.min[axis], -half[axis] + 0.2f + 1e-4f) << "axis " << axis;
                EXPECT_GE(body.max[axis], half[axis] - 0.2f - 1e-4f) << "axis " << axis;
            }
            EXPECT_NEAR(body.min.y, 0.0f, 1e-4f);
            EXPECT_LE(body.max.y, b.height + 1e-4f);
            EXPECT_GE(m->bounds.max.y, b.height);
        }
    }
}

} // namespace
} // namespace ll
