// What the renderer would draw: mesh renderers that are live, culled by the view and batched by
// mesh; and the camera conventions the whole game relies on.
#include <gtest/gtest.h>

#include "platform/core/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_types.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_queue.h"
#include "platform/scenario/scenario_api.h"
#include "platform/time/frame_loop.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Builds small scenes of mesh renderers and cameras and checks what a render queue would draw from
// them. A typical test places objects through the fixture's helpers, lets the queue gather the
// live renderers into items, culls those against a frustum and then reads the batches by mesh name
// or draw id. Gather has to come before cull; a later cull replaces the earlier batches, so one
// gathered list can be culled again with other settings. The remaining tests cover scene files,
// the camera's axes and drawing order, and the packing of material switches. All objects live in
// the shared World::instance(), so whatever a test places takes part in its later gathers until it
// is removed or switched off.
class RenderQueueTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
    }
    // The position is a world position even under a parent. Tests that need a local one set it
    // afterwards through the returned renderer's object, which overrides this one. The pointer
    // belongs to the object and must not be used once that is destroyed.
    static MeshRenderer* place(const std::string& name, const std::string& mesh, Vec3 pos, SceneObject parent = {}) {
        SceneObject o = World::instance().createObject(name, parent);
        o.setPosition(pos);
        auto* r = o.addComponent<MeshRenderer>();
        r->mesh = mesh;
        return r;
    }
    // The name comes from the depth cut to a whole number, so depths 0, 5 and 9 give Cam0, Cam5
    // and Cam9, while two cameras of depth 1 are both Cam1. Tests that look a camera up by its
    // path need different depths.
    static Camera* camera(Vec3 pos, Vec3 euler, float depth = 0) {
        SceneObject o = World::instance().createObject("Cam" + std::to_string(int(depth)));
        o.setPosition(pos);
        o.setEulerAngles(euler);
        auto* c = o.addComponent<Camera>();
        c->depth = depth;
        return c;
    }
    // View first, then projection: the product takes world points to clip space, so the frustum's
    // planes come out in world space, where the items' centres are. The aspect is fixed at 16:9.
    static Frustum frustumOf(const Camera& c) { return Frustum::fromMatrix(c.projectionMatrix(16.0f / 9.0f) * c.viewMatrix()); }
    // Instances of a mesh in the last cull, in either version.
    static size_t countOf(const RenderQueue& q, const std::string& mesh) {
        // A mesh can have one batch for its detailed and one for its coarse version. Both carry
        // the same mesh name, so adding up by name covers them; a mesh with no batch gives 0.
        size_t n = 0;
        for (const DrawBatch& b : q.batches())
            if (b.mesh->name == mesh) n += b.count;
        return n;
    }
};

TEST_F(RenderQueueTest, ActiveListFollowsTheLifecycle) {
    MeshRenderer* a = place("A", "box", {0, 0, 0});
    SceneObject parent = World::instance().createObject("Parent");
    MeshRenderer* b = place("B", "tree", {0, 0, 0}, parent);
    auto has = [](MeshRenderer* r) {
        const auto& v = MeshRenderer::active();
        return std::find(v.begin(), v.end(), r) != v.end();
    };
    EXPECT_TRUE(has(a) && has(b));
    // Switching the parent off must drop b although nothing on b itself changed; a, below, goes
    // through its own enabled flag instead. Both ways have to work in reverse as well, which the
    // size of 2 further down confirms.
    parent.setActive(false);
    EXPECT_FALSE(has(b));
    a->setEnabled(false);
    EXPECT_FALSE(has(a));
    EXPECT_TRUE(MeshRenderer::active().empty());
    parent.setActive(true);
    a->setEnabled(true);
    EXPECT_EQ(MeshRenderer::active().size(), 2u);
    // Destruction takes effect with the end of the frame, so the list is checked after one has
    // run. From then on the pointer a is dead and is no longer passed to anything.
    a->object().destroy();
    frames(1);
    EXPECT_EQ(MeshRenderer::active().size(), 1u);
    EXPECT_TRUE(has(b));
    // The list holds plain pointers, so a reset of the world has to empty it; an entry left over
    // would point at a renderer that is gone.
    World::instance().reset();
    EXPECT_TRUE(MeshRenderer::active().empty());
}

TEST_F(RenderQueueTest, CullsByViewAndDistanceAndBatchesByMesh) {
    Camera* cam = camera({0, 2, 0}, {0, 0, 0});   // looks along +Z
    place("Ahead", "box", {0, 2, 20});
    place("AheadToo", "box", {3, 2, 40});
    place("Behind", "box", {0, 2, -20});
    place("FarAway", "box", {0, 2, 900});
    place("Tree", "tree", {-4, 0, 30});
    place("BigGround", "ground", {0, 0, -40});   // centre behind, but it reaches under the view
    MeshRenderer* empty = place("Empty", "box", {0, 2, 10});
    // A renderer without a mesh has nothing to draw and is skipped by gather already: seven are
    // placed, six become items.
    empty->mesh = MeshName();
    RenderQueue q;
    q.gather();
    EXPECT_EQ(q.items().size(), 6u);
    const CullStats s = q.cull(frustumOf(*cam), cam->object().position(), 400.0f, false);
    EXPECT_EQ(countOf(q, "box"), 2u);
    EXPECT_EQ(countOf(q, "tree"), 1u);
    EXPECT_EQ(countOf(q, "ground"), 1u);
    // Of the six items, the box at z -20 lies behind the camera and the one at 900 is past the
    // limit of 400. Two boxes, the tree and the ground remain: four instances in three batches.
    EXPECT_EQ(s.visible, 4u);
    EXPECT_EQ(s.batches, 3u);
    EXPECT_EQ(q.instances().size(), 4u);
    // Strictly rising ids prove two things at once: the batches are sorted by mesh, and no mesh is
    // split over two batches of the same id.
    for (size_t i = 1; i < q.batches().size(); ++i) EXPECT_LT(q.batches()[i - 1].meshId, q.batches()[i].meshId);
    // A shorter draw distance drops the second box.
    q.cull(frustumOf(*cam), cam->object().position(), 30.0f, false);
    EXPECT_EQ(countOf(q, "box"), 1u);
}

TEST_F(RenderQueueTest, ShadowCastersLeaveOutFlatMeshesAndRenderersThatOptOut) {
    // Pitched by 20 degrees, the view axis drops about 11 m over the 30 m to the origin and so
    // passes close to the cars and the road. What is absent below is therefore left out as a
    // caster, not for being out of view.
    Camera* cam = camera({0, 10, -30}, {20, 0, 0});
    place("Road", "road", {0, 0, 0});
    place("Car", "car", {0, 0, 0});
    place("Ghost", "car_blue", {2, 0, 0})->castShadows = false;
    RenderQueue q;
    q.gather();
    q.cull(frustumOf(*cam), cam->object().position(), 400.0f, true);
    EXPECT_EQ(countOf(q, "car"), 1u);
    EXPECT_EQ(countOf(q, "car_blue"), 0u);
    EXPECT_EQ(countOf(q, "road"), 0u);
}

// Casters drawn into the shadow map every frame: only those whose shadow can fall into the view.
TEST_F(RenderQueueTest, ShadowCastersOutOfViewCountOnlyWhenTheirShadowReachesIt) {
    Camera* cam = camera({0, 2, 0}, {10, 0, 0});
    place("Behind", "car", {0, 0, -6});
    place("FarLeft", "car_red", {-70, 0, 60});
    place("Ahead", "car_blue", {0, 0, 20});
    RenderQueue q;
    q.gather();
    const Frustum view = frustumOf(*cam);
    // A box reaching 500 m to each side holds all three cars, so the frustum test passes them all
    // and the receivers' view alone decides the counts.
    const Frustum everywhere = Frustum::fromMatrix(glm::ortho(-500.0f, 500.0f, -500.0f, 500.0f, -500.0f, 500.0f));
    CullParams p;
    p.eye = cam->object().position();
    p.shadowCasters = true;
    // The parameters keep a pointer to the local view, which has to outlive the culls that use it.
    p.receivers = &view;
    p.shadowFloor = 0.0f;
    struct Case {
        Vec3 sun;   // the way the light travels
        size_t behind, farLeft;
    };
    // A point at height h moves along the light until it meets the floor at 0. In the first case
    // it goes 5h forward, so from 1 m up at z -6 it lands at z -1; the far left car counts too,
    // because its shadow runs on to where the view is wider. In the third it goes 10h sideways,
    // from x -70 to x -60 for 1 m.
    const Case cases[] = {
        {glm::normalize(Vec3(0, -0.2f, 1)), 1, 1},   // low sun behind the camera: long shadows ahead, into view
        {glm::normalize(Vec3(0, -1, -1)), 0, 0},     // sun ahead: the shadows fall away, behind
        {glm::normalize(Vec3(1, -0.1f, 0)), 0, 1},   // low sun from the left: the far car's shadow crosses the view
        {Vec3(0, -1, 0), 0, 0},                      // sun overhead: shadows stay under the cars
    };
    for (const Case& c : cases) {
        p.shadowDirection = c.sun;
        q.cull(everywhere, p);
        const std::string sun = std::to_string(c.sun.x) + " " + std::to_string(c.sun.y) + " " + std::to_string(c.sun.z);
        EXPECT_EQ(countOf(q, "car"), c.behind) << sun;
        EXPECT_EQ(countOf(q, "car_red"), c.farLeft) << sun;
        EXPECT_EQ(countOf(q, "car_blue"), 1u) << sun;   // in view, whatever the sun
    }
    // Without a view to fill, every caster in the light's box counts.
    p.receivers = nullptr;
    q.cull(everywhere, p);
    EXPECT_EQ(countOf(q, "car") + countOf(q, "car_red") + countOf(q, "car_blue"), 3u);
}

TEST_F(RenderQueueTest, FarThingsAreCoarseAndSmallFarThingsAreNotDrawn) {
    Camera* cam = camera({0, 2, 0}, {0, 0, 0});
    place("NearCar", "car", {0, 0, 10});
    place("FarCar", "car", {0, 0, 60});
    place("FarWalker", "person", {2, 0, 120});
    place("FarHouse", "building_house", {-10, 0, 120});
    RenderQueue q;
    q.gather();
    CullParams p;
    p.eye = cam->object().position();
    p.maxDistance = 400;
    // The two factors make the limits depend on size: at the same 120 m the walker is dropped and
    // the house is kept. With these values the car changes to its coarse version somewhere between
    // 10 and 60 m.
    p.sizeFactor = 80;
    p.lodFactor = 10;
    q.cull(frustumOf(*cam), p);
    const int car = MeshLibrary::id("car");
    size_t nearCars = 0, farCars = 0;
    // Both versions of the car share a name, so they are told apart by draw id here. The id also
    // has to lead back to the very mesh the batch holds, since that is how a mesh is found from an
    // id.
    for (const DrawBatch& b : q.batches()) {
        if (b.meshId == car) nearCars += b.count;
        if (b.meshId == MeshLibrary::farId(car)) farCars += b.count;
        EXPECT_EQ(b.mesh, MeshLibrary::byDrawId(b.meshId));
    }
    EXPECT_EQ(nearCars, 1u);
    EXPECT_EQ(farCars, 1u);
    EXPECT_EQ(countOf(q, "person"), 0u);
    EXPECT_EQ(countOf(q, "building_house"), 1u);
    // Without the size limit the walker is drawn, coarse.
    p.sizeFactor = 0;
    q.cull(frustumOf(*cam), p);
    size_t walkers = 0;
    for (const DrawBatch& b : q.batches())
        if (b.meshId == MeshLibrary::farId(MeshLibrary::id("person"))) walkers += b.count;
    EXPECT_EQ(walkers, 1u);
    // Shadow casters are always drawn coarse.
    q.cull(frustumOf(*cam), p.eye, 400, true);
    // Goes from the draw id to the mesh, from its name to the base id and on to the coarse id. The
    // result equals the batch's own id only if that was the coarse one to begin with.
    for (const DrawBatch& b : q.batches()) EXPECT_EQ(b.meshId, MeshLibrary::farId(MeshLibrary::id(MeshLibrary::byDrawId(b.meshId)->name)));
}

TEST_F(RenderQueueTest, InstancesCarryTheWorldTransformAndMaterial) {
    SceneObject parent = World::instance().createObject("P");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    MeshRenderer* r = place("Child", "water", {0, 0, 0}, parent);
    // Replaces the world position given by the helper. Under a parent at (10, 0, 0) with scale 2,
    // the local (0, 1, 0) ends up at (10, 2, 0), so translation, rotation and scale all take part
    // in the check.
    r->object().setLocalPosition({0, 1, 0});
    r->color = {0.5f, 0.25f, 1.0f, 1.0f};
    r->flashing = true;
    r->receiveShadows = false;
    r->emission = 3.0f;
    RenderQueue q;
    q.gather();
    ASSERT_EQ(q.items().size(), 1u);
    const RenderItem& it = q.items()[0];
    const glm::mat4 m = r->object().worldMatrix();
    for (Vec3 p : {Vec3(1, 0, 0), Vec3(0, 0, 3), Vec3(-2, 5, 1)}) {
        // The instance holds the upper three rows of the matrix. With w = 1, the fourth number of
        // a row adds the translation, so three dot products must give the same point as the full
        // matrix.
        const Vec4 h(p, 1.0f);
        const Vec3 viaRows(glm::dot(it.instance.row0, h), glm::dot(it.instance.row1, h), glm::dot(it.instance.row2, h));
        const Vec3 want = Vec3(m * h);
        EXPECT_NEAR(glm::distance(viaRows, want), 0.0f, 1e-4f);
    }
    // Just the colour is compared: the alpha of the paint carries the packed switches and not the
    // renderer's own alpha.
    EXPECT_EQ(Vec3(it.instance.paint), Vec3(r->color));
    const MaterialSwitches sw = MaterialSwitches::unpack(it.instance.paint.a);   // emission clamped, water mesh
    EXPECT_FLOAT_EQ(sw.emission, 1.0f);
    EXPECT_TRUE(sw.flashing);
    EXPECT_FALSE(sw.receivesShadows);
    EXPECT_TRUE(sw.water);
    // The parent's scale of 2 has to reach the radius as well, or culling would treat the object
    // as half its size and drop it at the edge of the view.
    EXPECT_NEAR(it.radius, MeshLibrary::get("water")->bounds.radius() * 2.0f, 1e-3f);
}

// Children of different parents, nested and not, side by side in the list: each keeps its own
// world transform.
// Gather keeps what it made of a renderer while nothing about it changes; every change still
// shows in the next gather: a move of any object up the chain, a new parent, the renderer's
// own settings, a body moved by the physics, a new renderer in a freed slot.
TEST_F(RenderQueueTest, GatherFollowsEveryChangeOfWhatItKeeps) {
    SceneObject top = World::instance().createObject("Top");
    SceneObject mid = World::instance().createObject("Mid", top);
    MeshRenderer* r = place("Leaf", "box", {0, 0, 0}, mid);
    r->object().setLocalPosition({1, 0, 0});
    SceneObject other = World::instance().createObject("Other");
    other.setPosition({0, 50, 0});
    RenderQueue q;
    // Gathers afresh on each call, so every check sees the state right after the change before it.
    // An item is found by its id, the handle's index in the upper 32 bits and its generation in
    // the lower. If none matches, the failure is recorded and an empty item lets the test go on.
    auto item = [&]() -> RenderItem {
        q.gather();
        for (const RenderItem& it : q.items())
            if (it.id == ((static_cast<uint64_t>(r->handle().index) << 32) | r->handle().generation)) return it;
        ADD_FAILURE() << "the renderer is not gathered";
        return {};
    };
    auto centreNear = [](const RenderItem& it, Vec3 want) { return glm::distance(it.center, want) < 1e-3f; };
    const Vec3 boxCentre = MeshLibrary::get("box")->bounds.center();
    EXPECT_TRUE(centreNear(item(), Vec3(1, 0, 0) + boxCentre));
    EXPECT_TRUE(centreNear(item(), Vec3(1, 0, 0) + boxCentre));   // kept
    // Moves the grandparent, which changes no field of the leaf or of its direct parent. A check
    // of those two alone would hand back the old centre at z 0.
    top.setPosition({0, 0, 10});
    EXPECT_TRUE(centreNear(item(), Vec3(1, 0, 10) + boxCentre));
    mid.setLocalRotation(quatFromEulerDegrees({0, 90, 0}));
    // The leaf's position is a point and takes w = 1; the offset to the box's centre is a
    // direction and takes w = 0, so that the translation is not added twice.
    const Vec3 turned = Vec3(mid.worldMatrix() * Vec4(1, 0, 0, 1));
    EXPECT_TRUE(centreNear(item(), turned + Vec3(mid.worldMatrix() * Vec4(boxCentre, 0))));
    mid.setLocalScale({3, 3, 3});
    EXPECT_NEAR(item().radius, MeshLibrary::get("box")->bounds.radius() * 3.0f, 1e-3f);
    r->object().setParent(other);   // keeps its place in the world
    const Vec3 kept = r->object().position();
    // The parent rises from 50 to 60 after the change of parent, so the leaf must be exactly 10 m
    // above the place it had kept.
    other.setPosition({0, 60, 0});
    EXPECT_TRUE(centreNear(item(), kept + Vec3(0, 10, 0) + Vec3(r->object().worldMatrix() * Vec4(boxCentre, 0))));
    r->color = {0.1f, 0.2f, 0.3f, 1.0f};
    r->emission = 0.5f;
    EXPECT_EQ(Vec3(item().instance.paint), Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_NEAR(MaterialSwitches::unpack(item().instance.paint.a).emission, 0.5f, 1e-5f);
    r->castShadows = false;
    EXPECT_FALSE(item().castShadows);
    r->mesh = "sphere";
    EXPECT_EQ(item().mesh, MeshLibrary::get("sphere"));

    // A falling body: the physics writes its pose straight into the object.
    Physics::init();
    Physics::setGravity(Vec3(0.0f, -9.81f, 0.0f));
    Physics::reset();
    SceneObject crate = World::instance().createObject("Crate");
    crate.setPosition({0, 20, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>();
    auto* cr = crate.addComponent<MeshRenderer>();
    cr->mesh = "box";
    // Returns a height far below anything in the scene if the crate is not gathered, which makes
    // the comparison with the body's real height fail.
    auto crateY = [&] {
        q.gather();
        for (const RenderItem& it : q.items())
            if (it.id == ((static_cast<uint64_t>(cr->handle().index) << 32) | cr->handle().generation)) return it.center.y;
        return -1e9f;
    };
    const float y0 = crateY();
    // Thirty frames of 1/60 s are half a second, in which a free fall covers about 1.2 m: from 20
    // down to roughly 18.8, just under the 19 asked for.
    for (int i = 0; i < 30; ++i) FrameLoop::frame(1.0f / 60.0f);
    EXPECT_LT(crate.position().y, 19.0f);
    EXPECT_NEAR(crateY(), crate.position().y + boxCentre.y, 1e-3f);
    EXPECT_LT(crateY(), y0);

    // A renderer in a freed slot is gathered as itself.
    crate.destroy();
    // The slot is free only once the frame has ended. The same queue is then used again on
    // purpose, because its memory of the crate is what could be mistaken for the new renderer; the
    // index may be the same, but the generation differs.
    FrameLoop::frame(1.0f / 60.0f);
    SceneObject next = World::instance().createObject("Next");
    next.setPosition({-7, 0, 0});
    cr = next.addComponent<MeshRenderer>();
    cr->mesh = "sphere";
    q.gather();
    bool found = false;
    for (const RenderItem& it : q.items())
        if (it.id == ((static_cast<uint64_t>(cr->handle().index) << 32) | cr->handle().generation)) {
            found = true;
            EXPECT_EQ(it.mesh, MeshLibrary::get("sphere"));
            EXPECT_TRUE(centreNear(it, Vec3(-7, 0, 0) + MeshLibrary::get("sphere")->bounds.center()));
        }
    EXPECT_TRUE(found);
    World::instance().reset();
    Physics::reset();
}

TEST_F(RenderQueueTest, ChildrenOfDifferentParentsKeepTheirOwnTransforms) {
    SceneObject a = World::instance().createObject("A");
    a.setPosition({10, 0, 0});
    a.setEulerAngles({0, 90, 0});
    SceneObject b = World::instance().createObject("B", a);
    b.setLocalPosition({0, 3, 5});
    b.setLocalScale({2, 1, 2});
    // The parents alternate in the order of placing: a, b, a, none, b. A parent matrix wrongly
    // carried over from one renderer to the next would therefore show up.
    place("UnderA1", "box", {0, 0, 0}, a)->object().setLocalPosition({1, 0, 0});
    place("UnderB", "box", {0, 0, 0}, b)->object().setLocalPosition({0, 1, 0});
    place("UnderA2", "box", {0, 0, 0}, a)->object().setLocalPosition({0, 0, 2});
    place("Loose", "box", {-4, 0, 0});
    place("UnderB2", "box", {0, 0, 0}, b)->object().setLocalRotation(quatFromEulerDegrees({0, 45, 0}));
    RenderQueue q;
    q.gather();
    ASSERT_EQ(q.items().size(), 5u);
    for (MeshRenderer* r : MeshRenderer::active()) {
        const uint64_t id = (static_cast<uint64_t>(r->handle().index) << 32) | r->handle().generation;
        const RenderItem* it = nullptr;
        for (const RenderItem& i : q.items())
            if (i.id == id) it = &i;
        ASSERT_NE(it, nullptr);
        const glm::mat4 m = r->object().worldMatrix();
        // A point away from the centre reveals a wrong rotation or scale too; the origin would
        // show nothing but a wrong position.
        const Vec4 h(0.5f, -0.5f, 0.5f, 1.0f);
        const Vec3 viaRows(glm::dot(it->instance.row0, h), glm::dot(it->instance.row1, h), glm::dot(it->instance.row2, h));
        EXPECT_NEAR(glm::distance(viaRows, Vec3(m * h)), 0.0f, 1e-4f) << r->object().name();
    }
}

TEST_F(RenderQueueTest, SceneFilesRefuseUnknownMeshesAndCodeIsLogged) {
    const std::string text = R"({"objects": [{"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "trcuk"}]}]})";
    std::string error;
    auto parsed = parseSceneText(text, "meshes.json", error);
    // A misspelt mesh is still well-formed text, so parsing succeeds and the refusal comes when
    // the scene is built. The record made for it remains after the failed build and has to be
    // discarded.
    ASSERT_TRUE(parsed) << error;
    const int id = World::instance().newSceneRecord("T", "meshes.json", 1);
    EXPECT_FALSE(buildScene(*parsed, id, error));
    EXPECT_NE(error.find("unknown mesh \"trcuk\""), std::string::npos) << error;
    EXPECT_NE(error.find("mesh"), std::string::npos);
    World::instance().discardScene(id);

    MeshRenderer* r = place("Coded", "box", {0, 0, 0});
    r->setMesh("helicopter");
    EXPECT_EQ(r->mesh.name, "helicopter");
    EXPECT_EQ(r->resolvedMesh(), MeshLibrary::get("helicopter"));
    // From code an unknown name does not stop anything: it is logged with the object's path, and
    // the renderer then resolves to no mesh, so whoever uses the result must expect null.
    r->setMesh("helicoptr");
    EXPECT_TRUE(logged("unknown mesh \"helicoptr\""));
    EXPECT_TRUE(logged("/Coded"));
    EXPECT_EQ(r->resolvedMesh(), nullptr);
}

TEST_F(RenderQueueTest, CameraShowsItsRightOnTheRightAndUpAtTheTop) {
    for (const Vec3 euler : {Vec3(0, 0, 0), Vec3(0, 90, 0), Vec3(30, 200, 0)}) {
        SCOPED_TRACE(euler.y);
        Camera* cam = camera({5, 3, -2}, euler);
        const SceneObject o = cam->object();
        const Vec3 ahead = o.position() + o.forward() * 10.0f;
        const Vec3 c = cam->worldToViewportPoint(ahead, 16.0f / 9.0f);
        EXPECT_NEAR(c.x, 0.5f, 1e-4f);
        EXPECT_NEAR(c.y, 0.5f, 1e-4f);
        EXPECT_NEAR(c.z, 10.0f, 1e-3f);
        // A loose bound that tests the side and not the field of view: 2 m at a distance of 10 m
        // shifts the point by 0.1 divided by the tangent of half the angle of view, which exceeds
        // 0.05 up to a half angle of about 63 degrees.
        EXPECT_GT(cam->worldToViewportPoint(ahead + o.right() * 2.0f, 16.0f / 9.0f).x, 0.55f);
        EXPECT_GT(cam->worldToViewportPoint(ahead + o.up() * 2.0f, 16.0f / 9.0f).y, 0.55f);
        // The sign of z is what tells a point behind the camera, as its x and y can still fall
        // inside the viewport.
        EXPECT_LT(cam->worldToViewportPoint(o.position() - o.forward() * 5.0f, 16.0f / 9.0f).z, 0.0f);
        o.destroy();
        frames(1);
    }
}

TEST_F(RenderQueueTest, ExpectCameraFollowsTheCurrentCamera) {
    Camera* low = camera({0, 0, 0}, {0, 0, 0}, 0);
    Camera* high = camera({0, 0, 0}, {0, 0, 0}, 5);
    Camera* map = camera({0, 50, 0}, {90, 0, 0}, 9);
    map->viewport = {0.75f, 0.7f, 0.25f, 0.3f};
    const scenario::ExpectFn* fn = scenario::findExpectation("camera");
    ASSERT_NE(fn, nullptr);
    std::string expected, got;
    // The camera in question is the one of greatest depth among those that fill the viewport:
    // depth 5 wins over 0, and the map's 9 does not count. On a mismatch both texts are filled in
    // for the report.
    EXPECT_TRUE((*fn)({high->object().path()}, expected, got));
    EXPECT_FALSE((*fn)({low->object().path()}, expected, got));
    EXPECT_EQ(expected, "camera " + low->object().path());
    EXPECT_EQ(got, "camera " + high->object().path());
    EXPECT_FALSE((*fn)({map->object().path()}, expected, got));   // a partial viewport never renders the view
    high->object().setActive(false);
    EXPECT_TRUE((*fn)({low->object().path()}, expected, got));
    low->setEnabled(false);
    // The map camera is still live at this point, yet the answer is that no camera renders.
    EXPECT_FALSE((*fn)({low->object().path()}, expected, got));
    EXPECT_EQ(got, "no camera rendering");
    SceneObject plain = World::instance().createObject("Plain");
    // An object without a camera and a missing argument are mistakes in the scenario itself, so
    // they throw instead of returning false like an expectation that is not met.
    EXPECT_THROW((*fn)({"/Plain"}, expected, got), scenario::ScenarioError);
    EXPECT_THROW((*fn)({}, expected, got), scenario::ScenarioError);
    (void)plain;
}

// The cameras that draw: live ones only, by depth, ties in scene order whatever order they were
// enabled in; one switched off or deactivated drops out at once, a destroyed one with its object
// at the end of the frame.
TEST_F(RenderQueueTest, DrawingCamerasAreOrderedByDepthThenSceneOrder) {
    Camera* a = camera({0, 0, 0}, {0, 0, 0}, 1);
    Camera* b = camera({0, 0, 0}, {0, 0, 0}, 1);
    Camera* low = camera({0, 0, 0}, {0, 0, 0}, 0);
    SceneObject holder = World::instance().createObject("Holder");
    SceneObject inner = World::instance().createObject("Inner", holder);
    Camera* child = inner.addComponent<Camera>();
    child->depth = 1;
    Camera* second = a->object().addComponent<Camera>();   // after `a` on the same object
    second->depth = 1;
    // Enabled again last: still listed where the scene has it.
    a->setEnabled(false);
    a->setEnabled(true);
    holder.setActive(false);
    holder.setActive(true);
    // By now a was enabled after second, so an order by enabling would give low, b, second, a,
    // child. The scene order puts a and its second camera before b, and the nested child last.
    EXPECT_EQ(Camera::drawing(), (std::vector<Camera*>{low, a, second, b, child}));
    // Of several cameras at the greatest depth the first in scene order is the current one,
    // although child is drawn last.
    EXPECT_EQ(Camera::current(), a);
    // No frame runs between these two changes and the check, so both cameras must leave the list
    // immediately.
    second->setEnabled(false);
    holder.setActive(false);
    EXPECT_EQ(Camera::drawing(), (std::vector<Camera*>{low, a, b}));
    a->object().destroy();
    FrameLoop::frame(1.0f / 60.0f);
    EXPECT_EQ(Camera::drawing(), (std::vector<Camera*>{low, b}));
    EXPECT_EQ(Camera::current(), b);
    World::instance().reset();
    EXPECT_TRUE(Camera::drawing().empty());
}

// The material switches ride in one float of the instance: every combination and emission level
// comes back as it went in.
TEST(MaterialSwitches, EveryCombinationComesBackExactly) {
    for (int flags = 0; flags < 8; ++flags)
        for (float e : {0.0f, 0.001f, 0.25f, 0.5f, 0.999f, 1.0f, 7.0f, -2.0f}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " emission " << e);
            // The three bits of the counter give the eight combinations; 5, for instance, means
            // flashing and water without received shadows.
            const bool fl = flags & 1, rs = flags & 2, wa = flags & 4;
            const MaterialSwitches m = MaterialSwitches::unpack(MaterialSwitches::pack(e, fl, rs, wa));
            // Levels outside the range come back clamped, 7 as 1 and -2 as 0. Emission may be off
            // by a tiny amount, but the switches must match exactly, also at 0.999 and 1, where a
            // rounded level must not spill into them.
            EXPECT_NEAR(m.emission, std::clamp(e, 0.0f, 1.0f), 1e-5f);
            EXPECT_EQ(m.flashing, fl);
            EXPECT_EQ(m.receivesShadows, rs);
            EXPECT_EQ(m.water, wa);
        }
}

} // namespace
} // namespace ll::test
