// Physics step cost: a truck-sized box driven in circles, a helicopter-like body pushed by a force
// in its own frame every step, and 40 crates and balls on a ground plane; 1,000 steps of 0.02 s
// through the engine (frame loop, components, sync, contact reports) and the same world stepped
// on bare Bullet with the same shapes and settings. Prints both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"

namespace ll {
namespace {

// At kDt a step this is 1000 × 0.02 = 20 s of simulated time in each run.
constexpr int kSteps = 1000;

// Written at the end of BM_PhysicsSideBySide and printed by main. A later call of that benchmark
// overwrites them, and they stay 0 when it does not run.
double sideBySideRatio = 0, sideBySideBareMs = 0, sideBySideEngineMs = 0;
constexpr float kDt = 0.02f;
// Sets the bare world's gravity and scales the helicopter's lift in both runs. buildEngineWorld
// sets no gravity, so this has to agree with the engine's own for the two worlds to match.
constexpr float kGravity = 9.81f;

// One world, described once for both runs.
struct BodyLayout {
    bool sphere;
    Vec3 size;   // box size, or (diameter, -, -) for a ball
    Vec3 position;
    float mass;
};

struct WorldLayout {
    Vec3 groundSize{200.0f, 1.0f, 200.0f};
    BodyLayout truck{false, Vec3(2.5f, 2.2f, 6.5f), Vec3(0.0f, 1.2f, -12.0f), 2000.0f};
    BodyLayout heli{false, Vec3(2.0f, 2.0f, 7.0f), Vec3(20.0f, 1.1f, 20.0f), 1200.0f};
    std::vector<BodyLayout> crates;
    WorldLayout() {
        // A grid of 8 columns (x from -12 to 9) and 5 rows (z from -6 to 6), 3 m apart. Every
        // third body is a ball. For i = 13: column 5, row 1, so x = 3, z = -3, and 13 % 3 = 1
        // makes it a box.
        for (int i = 0; i < 40; ++i) {
            const float x = -12.0f + 3.0f * static_cast<float>(i % 8);
            const float z = -6.0f + 3.0f * static_cast<float>(i / 8);
            if (i % 3 == 0) crates.push_back({true, Vec3(1.0f), Vec3(x, 1.5f, z), 20.0f});
            else crates.push_back({false, Vec3(1.0f, 0.8f, 1.2f), Vec3(x, 1.2f, z), 30.0f});
        }
    }
};

// What drives the two bodies every step, in the body's own frame.
constexpr float kTruckThrust = 4.0f;   // m/s² forward
constexpr float kTruckYaw = 0.6f;      // × mass, about local up
// Just over the weight: 1.02 × 9.81 × 1200 is about 12,007 N against 11,772 N, so while upright
// the body climbs at about 0.2 m/s² and leaves the ground.
constexpr float kHeliLift = 1.02f;     // × g
constexpr float kHeliThrust = 1.5f;    // m/s² forward
constexpr float kHeliYaw = 0.3f;

// --- through the engine ------------------------------------------------------------------------------

class BenchTruckDriver : public Component {
    LL_COMPONENT(BenchTruckDriver)
public:
    static void reflect(TypeBuilder<BenchTruckDriver>&) {}
    RigidBody* body = nullptr;
    // Must apply the same force and torque as BareWorld::step, or the runs no longer compare. For
    // the 2000 kg truck: 8000 N forward and a torque of 1200 about local up.
    void fixedUpdate() override {
        body->addRelativeForce(Vec3(0.0f, 0.0f, kTruckThrust * body->mass));
        body->addRelativeTorque(Vec3(0.0f, kTruckYaw * body->mass, 0.0f));
    }
};

class BenchHeliDriver : public Component {
    LL_COMPONENT(BenchHeliDriver)
public:
    static void reflect(TypeBuilder<BenchHeliDriver>&) {}
    RigidBody* body = nullptr;
    void fixedUpdate() override {
        body->addRelativeForce(Vec3(0.0f, kHeliLift * kGravity * body->mass, kHeliThrust * body->mass));
        body->addRelativeTorque(Vec3(0.0f, kHeliYaw * body->mass, 0.0f));
    }
};

// Engine counterpart of BareWorld::add: the same layout entry must give the same shape, mass and
// place in both. A ball's size.x is its diameter, so 1.0 becomes radius 0.5.
RigidBody* engineBody(const std::string& name, const BodyLayout& b) {
    SceneObject o = World::instance().createObject(name);
    o.setPosition(b.position);
    if (b.sphere) o.addComponent<SphereCollider>()->radius = b.size.x * 0.5f;
    else o.addComponent<BoxCollider>()->size = b.size;
    RigidBody* rb = o.addComponent<RigidBody>();
    rb->mass = b.mass;
    rb->angularDrag = 0.0f;   // no damping on either side: the two runs simulate the same world
    return rb;
}

// Clears the world, the clocks and the physics before creating anything, so each iteration starts
// from the same state and nothing carries over from the last one.
void buildEngineWorld(const WorldLayout& layout) {
    World::instance().reset();
    Time::reset();
    FrameLoop::reset();
    Physics::init();
    Physics::reset();
    SceneObject ground = World::instance().createObject("Ground");
    // The ground is 1 m thick, so a centre at -0.5 puts its top at y = 0. It gets a collider but
    // no RigidBody, as the bare run uses a plain collision object.
    ground.setPosition(Vec3(0.0f, -0.5f, 0.0f));
    ground.addComponent<BoxCollider>()->size = layout.groundSize;
    RigidBody* truck = engineBody("Truck", layout.truck);
    truck->object().addComponent<BenchTruckDriver>()->body = truck;
    RigidBody* heli = engineBody("Heli", layout.heli);
    heli->object().addComponent<BenchHeliDriver>()->body = heli;
    for (size_t i = 0; i < layout.crates.size(); ++i) engineBody("Crate" + std::to_string(i), layout.crates[i]);
    Physics::bulletWorld();   // built before the clock runs
}

void BM_PhysicsThroughEngine(benchmark::State& state) {
    Log::setEcho(false);
    const WorldLayout layout;
    for (auto _ : state) {
        state.PauseTiming();
        buildEngineWorld(layout);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) FrameLoop::frame(kDt);
        state.PauseTiming();
        // Reading the result and emptying the world both happen with the clock paused, so only the
        // kSteps frames are timed.
        benchmark::DoNotOptimize(World::instance().findPath("/Truck").position());
        World::instance().reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = kSteps;
}

// --- bare Bullet -----------------------------------------------------------------------------------------

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Owns the bodies; the Bullet world keeps only raw pointers. This vector is destroyed before
    // `world`, which is why the destructor takes the objects out first.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* truck = nullptr;
    btRigidBody* heli = nullptr;

    btRigidBody* add(const BodyLayout& b) {
        if (b.sphere) shapes.push_back(std::make_unique<btSphereShape>(b.size.x * 0.5f));
        else shapes.push_back(std::make_unique<btBoxShape>(toBt(b.size * 0.5f)));
        btVector3 inertia;
        // Without the inertia computed from shape and mass, Bullet would treat the body as unable
        // to turn.
        shapes.back()->calculateLocalInertia(b.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shapes.back().get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        // There is no motion state to supply a start pose, so it is set here, before addRigidBody
        // works out the body's bounds from it.
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(b.position)));
        body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }

    explicit BareWorld(const WorldLayout& layout) {
        world.setGravity(btVector3(0, -kGravity, 0));
        // Bullet then refreshes the bounds of active objects only, not of sleeping ones.
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(std::make_unique<btBoxShape>(toBt(layout.groundSize * 0.5f)));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes.back().get());
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get());
        // Put to sleep, the ground is skipped by the per-step bounds refresh, so its bounds are
        // computed once, just below.
        ground->forceActivationState(ISLAND_SLEEPING);
        world.updateSingleAabb(ground.get());
        objects.push_back(std::move(ground));
        truck = add(layout.truck);
        heli = add(layout.heli);
        for (const BodyLayout& b : layout.crates) add(b);
    }
    ~BareWorld() {
        // Goes backwards because each removal shrinks the array. The upcast gives null for the
        // ground, which is no rigid body and takes the other branch.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* o = world.getCollisionObjectArray()[i];
            if (btRigidBody* rb = btRigidBody::upcast(o)) world.removeRigidBody(rb);
            else world.removeCollisionObject(o);
        }
    }

    // Bullet takes forces in world axes, so the body's rotation is applied first: turned 90° about
    // up, a push along local z acts along world x. activate() keeps a driven body from sleeping
    // through its forces.
    static void push(btRigidBody& r, const btVector3& localForce, const btVector3& localTorque) {
        const btMatrix3x3& basis = r.getWorldTransform().getBasis();
        r.applyCentralForce(basis * localForce);
        r.applyTorque(basis * localTorque);
        r.activate();
    }

    void step() {
        // Bullet stores the inverse mass, so the mass is recovered from it; this needs a body of
        // non-zero mass.
        const btScalar tm = 1 / truck->getInvMass(), hm = 1 / heli->getInvMass();
        push(*truck, btVector3(0, 0, kTruckThrust * tm), btVector3(0, kTruckYaw * tm, 0));
        push(*heli, btVector3(0, kHeliLift * kGravity * hm, kHeliThrust * hm), btVector3(0, kHeliYaw * hm, 0));
        // With 0 substeps Bullet advances by exactly kDt in one step, without accumulating or
        // interpolating time. It clears the forces afterwards, so they are pushed again every
        // step.
        world.stepSimulation(kDt, 0);
    }
};

void BM_PhysicsBareBullet(benchmark::State& state) {
    const WorldLayout layout;
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<BareWorld>(layout);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) bare->step();
        state.PauseTiming();
        benchmark::DoNotOptimize(bare->truck->getWorldTransform().getOrigin().x());
        // Destroyed while the clock is paused, so teardown is not counted.
        bare.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = kSteps;
}

// Both runs in every iteration, one after the other, so that a busy machine slows both alike; the
// time reported is the engine's, the counters give both and their ratio.
void BM_PhysicsSideBySide(benchmark::State& state) {
    Log::setEcho(false);
    const WorldLayout layout;
    double bareSeconds = 0, engineSeconds = 0;
    Vec3 bareTruck(0.0f), engineTruck(0.0f);
    for (auto _ : state) {
        {
            auto bare = std::make_unique<BareWorld>(layout);
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kSteps; ++i) bare->step();
            bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // Copied out because the bare world is gone at the end of this block, before the
            // engine's is built.
            bareTruck = toVec(bare->truck->getWorldTransform().getOrigin());
        }
        buildEngineWorld(layout);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) FrameLoop::frame(kDt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        engineSeconds += seconds;
        engineTruck = World::instance().findPath("/Truck").position();
        World::instance().reset();
        // Only the engine's stepping counts as the iteration's time; the bare run and both set-ups
        // stay out of it.
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    // Total over total, so the iteration count cancels out.
    state.counters["ratio"] = engineSeconds / bareSeconds;
    // The same world: both trucks end up in the same neighbourhood of their circle.
    state.counters["truck_apart_m"] = glm::length(bareTruck - engineTruck);
    sideBySideRatio = engineSeconds / bareSeconds;
    sideBySideBareMs = bareSeconds / n * 1e3;
    sideBySideEngineMs = engineSeconds / n * 1e3;
}

BENCHMARK(BM_PhysicsBareBullet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsThroughEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsSideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);

} // namespace
} // namespace ll

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The ratio is still 0 when a filter left the side-by-side benchmark out; then there is
    // nothing to print.
    if (ll::sideBySideRatio > 0)
        std::printf("physics, 1000 steps side by side: engine %.2f ms, bare Bullet %.2f ms, ratio engine/bare %.3f (goal: at most 1.25)\n",
                    ll::sideBySideEngineMs, ll::sideBySideBareMs, ll::sideBySideRatio);
    benchmark::Shutdown();
    return 0;
}
