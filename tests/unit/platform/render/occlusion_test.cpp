// Buildings hide what stands behind them: the occlusion picture blocks only where a solid body
// covers a cell wholly, a thing goes only when all of it is behind, nothing reaching behind the
// eye takes part, and the solid bodies claimed for the building models really are closed by
// their walls and roofs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/platform_types.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occlusion.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// The view of a camera at `eye` looking at `target`, 16:9, as the renderer's perspective views are.
glm::mat4 viewFrom(const Vec3& eye, const Vec3& target) {
    const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
    return proj * glm::lookAt(eye, target, Vec3(0, 1, 0));
}

InstanceData at(const Vec3& p, float yawDegrees = 0.0f, const Vec3& scale = Vec3(1.0f)) {
    InstanceData d{};
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p) * glm::rotate(glm::mat4(1.0f), glm::radians(yawDegrees), Vec3(0, 1, 0)) *
                  glm::scale(glm::mat4(1.0f), scale);
    setInstanceTransform(d, m);
    return d;
}

const Bounds kWall{{-10, 0, -1}, {10, 12, 1}};   // 20 m wide, 12 m high, 2 m thick
const Bounds kCrate{{-1, 0, -1}, {1, 2, 1}};

TEST(Occlusion, HidesOnlyWhatIsWhollyBehind) {
    OcclusionBuffer o;
    o.begin(viewFrom({0, 2, -30}, {0, 2, 0}), {0, 2, -30});
    o.addOccluder(kWall, at({0, 0, 0}));
    EXPECT_EQ(o.occluders(), 1);
    EXPECT_TRUE(o.hides(kCrate, at({0, 0, 20})));          // right behind it
    EXPECT_TRUE(o.hides(kCrate, at({5, 3, 60})));          // further, still inside its outline
    EXPECT_FALSE(o.hides(kCrate, at({0, 0, -10})));        // in front of it
    EXPECT_TRUE(o.hides(kCrate, at({14, 0, 20})));         // off its end, but further: inside its outline
    EXPECT_FALSE(o.hides(kCrate, at({30, 0, 20})));        // beside it
    EXPECT_FALSE(o.hides(kCrate, at({13, 0, 6})));         // partly past its end
    EXPECT_FALSE(o.hides(kCrate, at({0, 30, 20})));        // above it
    EXPECT_FALSE(o.hides(kWall, at({0, 0, 0})));           // never by itself
    EXPECT_FALSE(o.hides(Bounds{{-30, 0, -1}, {30, 12, 1}}, at({0, 0, 20})));   // wider than it
    // Cells in front of the wall are blocked at the wall's distance, those beside it are open.
    EXPECT_LT(o.depthAt(OcclusionBuffer::kWidth / 2, OcclusionBuffer::kHeight / 2), 31.0f);
    EXPECT_GT(o.depthAt(0, 0), 1e30f);
}

TEST(Occlusion, NothingReachingBehindTheEyeTakesPart) {
    OcclusionBuffer o;
    const Vec3 eye{0, 2, 0};
    o.begin(viewFrom(eye, {0, 2, 10}), eye);
    o.addOccluder(kWall, at({0, 0, 0.5f}));   // the eye stands in the wall
    EXPECT_EQ(o.occluders(), 0);
    o.addOccluder(kWall, at({0, 0, 20}));
    EXPECT_EQ(o.occluders(), 1);
    EXPECT_FALSE(o.hides(Bounds{{-1, 0, -30}, {1, 2, 30}}, at({0, 0, 0})));   // reaches behind the eye
    EXPECT_TRUE(o.hides(kCrate, at({0, 0, 40})));
    // An empty picture hides nothing.
    OcclusionBuffer empty;
    EXPECT_FALSE(empty.hides(kCrate, at({0, 0, 40})));
    empty.begin(viewFrom(eye, {0, 2, 10}), eye);
    EXPECT_FALSE(empty.hides(kCrate, at({0, 0, 40})));
}

// A block seen corner on: the cells along the edge between its two visible walls are wholly
// inside neither wall, yet the block covers them; what stands behind the edge is hidden.
TEST(Occlusion, ABlockSeenCornerOnHidesWhatIsBehindItsEdge) {
    OcclusionBuffer o;
    const Vec3 eye{0, 5, -40};
    o.begin(viewFrom(eye, {0, 5, 0}), eye);
    o.addOccluder(Bounds{{-8, 0, -8}, {8, 20, 8}}, at({0, 0, 0}, 45.0f));
    EXPECT_TRUE(o.hides(Bounds{{-0.5f, 0, -0.5f}, {0.5f, 3, 0.5f}}, at({0, 2, 30})));
    EXPECT_FALSE(o.hides(Bounds{{-0.5f, 0, -0.5f}, {0.5f, 3, 0.5f}}, at({0, 2, -20})));
}

// Ray against triangle (Moller-Trumbore): the distance along the ray, or a negative value.
float rayHit(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-9f) return -1.0f;
    const Vec3 t = o - a;
    const float u = glm::dot(t, p) / det;
    if (u < -1e-4f || u > 1.0001f) return -1.0f;
    const Vec3 q = glm::cross(t, e1);
    const float v = glm::dot(d, q) / det;
    if (v < -1e-4f || u + v > 1.0001f) return -1.0f;
    return glm::dot(e2, q) / det;
}

// Every model that claims a solid body is closed over it: looking at any point of the body's
// sides or top from outside, the model's own faces stop the view at or before that point. A
// model changed so that its walls no longer enclose the body fails here before anything
// behind it could vanish.
TEST(Occlusion, TheClaimedBodiesAreClosedByTheModels) {
    int models = 0;
    for (const std::string& name : MeshLibrary::names()) {
        const std::optional<Bounds>& claimed = MeshLibrary::get(name)->solidBody;
        if (!claimed) continue;
        const Bounds* body = &*claimed;
        ++models;
        SCOPED_TRACE(name);
        for (const bool coarse : {false, true}) {
            const Mesh* m = coarse ? MeshLibrary::far(MeshLibrary::id(name)) : MeshLibrary::get(name);
            ASSERT_NE(m, nullptr);
            // The four sides and the top, sampled on a grid a little inside their edges.
            const Vec3 lo = body->min, hi = body->max;
            for (const Vec3 n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(0, 1, 0)}) {
                for (int i = 1; i < 6; ++i)
                    for (int j = 1; j < 6; ++j) {
                        const float s = i / 6.0f, t = j / 6.0f;
                        Vec3 p;
                        if (n.x != 0) p = {n.x > 0 ? hi.x : lo.x, lo.y + (hi.y - lo.y) * s, lo.z + (hi.z - lo.z) * t};
                        else if (n.z != 0) p = {lo.x + (hi.x - lo.x) * s, lo.y + (hi.y - lo.y) * t, n.z > 0 ? hi.z : lo.z};
                        else p = {lo.x + (hi.x - lo.x) * s, hi.y, lo.z + (hi.z - lo.z) * t};
                        // From 50 m out, slightly slanted so that no ray runs along an edge.
                        const Vec3 dir = -glm::normalize(n + Vec3(0.013f, 0.007f, 0.011f) * (1.0f - std::fabs(n.y)));
                        const Vec3 from = p - dir * 50.0f;
                        bool stopped = false;
                        for (size_t k = 0; k + 2 < m->indices.size() && !stopped; k += 3) {
                            const float hit = rayHit(from, dir, m->vertices[m->indices[k]].position,
                                                     m->vertices[m->indices[k + 1]].position, m->vertices[m->indices[k + 2]].position);
                            stopped = hit > 0.0f && hit <= 50.0f + 0.02f;
                        }
                        EXPECT_TRUE(stopped) << (coarse ? "coarse" : "detailed") << " version, side (" << n.x << "," << n.y << ","
                                             << n.z << ") at " << p.x << "," << p.y << "," << p.z;
                    }
            }
        }
    }
    EXPECT_GE(models, 6);
    EXPECT_FALSE(MeshLibrary::get("box")->solidBody);
    EXPECT_FALSE(MeshLibrary::get("tree")->solidBody);
}

class OcclusionCullTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
    }
    static void place(const std::string& mesh, const Vec3& p) {
        SceneObject o = World::instance().createObject(mesh);
        o.setPosition(p);
        o.addComponent<MeshRenderer>()->mesh = mesh;
    }
};

// The cull of a view leaves out what the buildings of the queue hide and counts it.
TEST_F(OcclusionCullTest, TheCullLeavesOutWhatBuildingsHide) {
    place("building_tall", {0, 0, 0});
    place("sidewalk", {0, 0, 30});    // behind the tower
    place("sidewalk", {0, 0, -20});   // in front of it
    place("sidewalk", {30, 0, 30});   // off to the side
    RenderQueue q;
    q.gather();
    const Vec3 eye{0, 1.5f, -40};
    const glm::mat4 vp = viewFrom(eye, {0, 1.5f, 0});
    OcclusionBuffer o;
    q.buildOcclusion(o, vp, eye, 250.0f);
    EXPECT_EQ(o.occluders(), 1);
    CullParams p;
    p.eye = eye;
    p.occlusion = &o;
    const CullStats with = q.cull(Frustum::fromMatrix(vp), p);
    p.occlusion = nullptr;
    const CullStats without = q.cull(Frustum::fromMatrix(vp), p);
    EXPECT_EQ(with.occluded, 1u);
    EXPECT_EQ(with.visible + 1, without.visible);
    // Too far off to be drawn into the picture, the tower hides nothing.
    q.buildOcclusion(o, vp, eye, 20.0f);
    EXPECT_EQ(o.occluders(), 0);
}

} // namespace
} // namespace ll::test
