// Vehicle physics step cost: the rescue truck on its four ray wheels driving circles, the
// helicopter climbing forward under its flight model, and 40 crates and balls on the ground;
// 1,000 steps of 0.02 s.
//
// Through the engine: the frame loop's fixed steps, that is every component's physics step (the
// vehicle controller's engine and steering, the flight model, its rotors' frame steps), the pose
// sync both ways, the contact reports, and the Bullet step with the wheels in it.
// Bare Bullet: the same world, built the same way, stepped with Bullet's own stepSimulation and
// nothing around it: the wheels (a Bullet action, part of the world) keep the truck's last
// commands, every body gets its drag as Bullet's own damping, and the helicopter gets what its
// flight model gives it, worked out beside the step and pushed straight into its body: the lift
// and the thrust, the smoothed yaw torque, and the smoothed pitch and bank put on the body.
// The two runs take turns in every iteration, so that a busy machine slows both alike; the ratio
// engine / bare is the engine's overhead on the vehicle step (goal: at most 1.25).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/controls/HeliControlsMobile.h"
#include "game/controls/HeliRotorController.h"
#include "game/controls/HelicopterController.h"
#include "game/game_types.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/input/axes.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_types.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {
namespace {

constexpr int kSteps = 1000;
constexpr int kWarmUpSteps = 25;
constexpr float kDt = 0.02f;
// The stick pitches the helicopter 10 degrees nose down and banks it 6 degrees: the lift leans
// forward and the thrust points a little down, so hovering takes an engine force of about 10.9.
// At 12 it climbs.
constexpr float kHeliEngineForce = 12.0f;
constexpr float kHeliStickForward = 0.5f;
constexpr float kHeliStickSide = 0.2f;

struct Figures {
    double engineMs = 0, bareMs = 0, ratio = 0;
    double heliApartM = 0, heliHeightM = 0;   // the two runs' helicopter ends, and its height
} figures;

SceneObject box(const std::string& name, const Vec3& position, const Vec3& size, float mass) {
    SceneObject o = World::instance().createObject(name);
    o.setPosition(position);
    o.addComponent<BoxCollider>()->size = size;
    if (mass > 0) o.addComponent<RigidBody>()->mass = mass;
    return o;
}

struct Scene {
    VehicleController* truck = nullptr;
    HelicopterController* heli = nullptr;
    std::vector<RigidBody*> bodies;
};

// The truck as the game's rig has it: chassis box, centre of mass low, four ray wheels.
VehicleController* buildTruck() {
    SceneObject chassis = World::instance().createObject("Truck");
    chassis.setPosition(Vec3(0.0f, 0.1f, -30.0f));
    auto* shape = chassis.addComponent<BoxCollider>();
    shape->size = Vec3(2.5f, 2.3f, 8.2f);
    shape->center = Vec3(0.0f, 1.75f, 0.0f);
    chassis.addComponent<RigidBody>()->centerOfMass = Vec3(0.0f, 0.9f, 0.0f);
    const Vec3 spots[4] = {{-1.06f, 0.5f, 2.45f}, {1.06f, 0.5f, 2.45f}, {-1.06f, 0.5f, -2.45f}, {1.06f, 0.5f, -2.45f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject w = World::instance().createObject("Wheel" + std::to_string(i), chassis);
        w.setLocalPosition(spots[i]);
        auto* wheel = w.addComponent<VehicleWheel>();
        wheel->steer = i < 2;
        wheel->drive = i >= 2;
        wheel->handbrake = i >= 2;
    }
    auto* v = chassis.addComponent<VehicleController>();
    v->playerControlled = false;
    DrivingInput in;
    in.throttle = 0.6f;
    in.steer = 0.5f;
    v->setInput(in);
    return v;
}

HelicopterController* buildHelicopter() {
    // Standing on the ground.
    SceneObject o = box("Helicopter", Vec3(30.0f, 0.95f, 30.0f), Vec3(2.4f, 1.9f, 5.0f), 1500.0f);
    RigidBody* body = o.getComponent<RigidBody>();
    body->drag = 0.5f;
    body->angularDrag = 1.5f;
    auto* h = o.addComponent<HelicopterController>();
    h->HelicopterModel = body;
    SceneObject main = World::instance().createObject("MainRotor", o);
    h->MainRotorController = main.addComponent<HeliRotorController>();
    SceneObject tail = World::instance().createObject("TailRotor", o);
    h->SubRotorController = tail.addComponent<HeliRotorController>();
    h->IsOnGround = false;
    h->EngineForce(kHeliEngineForce);
    return h;
}

Scene buildScene() {
    World::instance().reset();
    Time::reset();
    FrameLoop::reset();
    Physics::init();
    Physics::reset();
    Axes::reset();
    // The stick of the helicopter, above the engine force of 6 that reads it.
    Axes::hold(Axes::kVertical, kHeliStickForward);
    Axes::hold(Axes::kHorizontal, kHeliStickSide);
    HeliControlsMobile::instance = nullptr;
    box("Ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(300.0f, 1.0f, 300.0f), 0.0f);
    Scene s;
    s.truck = buildTruck();
    s.heli = buildHelicopter();
    for (int i = 0; i < 40; ++i) {
        const Vec3 p(-40.0f + 3.0f * static_cast<float>(i % 8), 1.2f, 20.0f + 3.0f * static_cast<float>(i / 8));
        SceneObject o = World::instance().createObject("Crate" + std::to_string(i));
        o.setPosition(p);
        if (i % 3 == 0) o.addComponent<SphereCollider>()->radius = 0.5f;
        else o.addComponent<BoxCollider>()->size = Vec3(1.0f, 0.8f, 1.2f);
        RigidBody* body = o.addComponent<RigidBody>();
        body->mass = 25.0f;
        s.bodies.push_back(body);
    }
    s.bodies.push_back(s.truck->object().getComponent<RigidBody>());
    s.bodies.push_back(s.heli->HelicopterModel.get());
    // The creation steps and half a second of driving: the wheels are in the world and the
    // steering has settled, so both runs go on from the same commands.
    for (int i = 0; i < kWarmUpSteps; ++i) FrameLoop::frame(kDt);
    return s;
}

// Each run reports where the helicopter ends up: both sides fly it the same way, so the two ends
// must agree.
double engineRun(Vec3& heliAt) {
    buildScene();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) FrameLoop::frame(kDt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    heliAt = World::instance().findPath("/Helicopter").position();
    return seconds;
}

// Bullet's damping that keeps as much speed a step as the engine's drag: Bullet multiplies the
// speed by (1 - damping) to the power of the step, the engine divides it by (1 + step x drag).
btScalar bulletDamping(float drag) { return 1 - std::pow(1 / (1 + static_cast<double>(kDt) * drag), 1 / static_cast<double>(kDt)); }

float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

double bareRun(Vec3& heliAt) {
    const Scene s = buildScene();
    btDiscreteDynamicsWorld* world = Physics::bulletWorld();
    for (RigidBody* b : s.bodies) Physics::bulletBody(b)->setDamping(bulletDamping(b->drag), bulletDamping(b->angularDrag));
    const HelicopterController& h = *s.heli;
    btRigidBody* heli = Physics::bulletBody(h.HelicopterModel.get());
    btRigidBody* truck = Physics::bulletBody(s.truck->object().getComponent<RigidBody>());
    // The flight model's sums for a stick held still, from where the warm-up left its smoothing.
    const btScalar mass = 1 / heli->getInvMass();
    const Vec2 stick(kHeliStickSide, kHeliStickForward);
    const btVector3 lift(0, kHeliEngineForce * mass, std::max(0.0f, stick.y * h.ForwardForce) * mass);
    const float turn = h.TurnForce * lerp(stick.x, stick.x * (h.turnTiltForcePercent - std::fabs(stick.y)), std::max(0.0f, stick.y));
    float hTurn = h.hTurn;
    Vec2 hTilt = h.hTilt;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) {
        btTransform t = heli->getWorldTransform();
        hTurn = lerp(hTurn, turn, kDt * h.TurnForce);
        heli->applyCentralForce(t.getBasis() * lift);
        heli->applyTorque(t.getBasis() * btVector3(0, hTurn * mass, 0));
        hTilt.x = lerp(hTilt.x, stick.x * h.TurnTiltForce, kDt);
        hTilt.y = lerp(hTilt.y, stick.y * h.ForwardTiltForce, kDt);
        const float yaw = eulerDegreesFromQuat(toQuat(t.getRotation())).y;
        t.setRotation(toBt(quatFromEulerDegrees(Vec3(hTilt.y, yaw, -hTilt.x))));
        heli->setCenterOfMassTransform(t);   // turned where it is, keeping its speed
        heli->setInterpolationWorldTransform(t);
        heli->activate();
        truck->activate();
        world->stepSimulation(kDt, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    heliAt = toVec(heli->getWorldTransform().getOrigin());   // its centre of mass is its origin
    return seconds;
}

void BM_VehiclesThroughEngine(benchmark::State& state) {
    Log::setEcho(false);
    Vec3 at;
    for (auto _ : state) state.SetIterationTime(engineRun(at));
    state.counters["steps"] = kSteps;
}

void BM_VehiclesBareBullet(benchmark::State& state) {
    Log::setEcho(false);
    Vec3 at;
    for (auto _ : state) state.SetIterationTime(bareRun(at));
    state.counters["steps"] = kSteps;
}

void BM_VehiclesSideBySide(benchmark::State& state) {
    Log::setEcho(false);
    double bare = 0, engine = 0;
    Vec3 bareAt(0.0f), engineAt(0.0f);
    for (auto _ : state) {
        bare += bareRun(bareAt);
        const double e = engineRun(engineAt);
        engine += e;
        state.SetIterationTime(e);
    }
    const double n = static_cast<double>(state.iterations());
    figures = {engine / n * 1e3, bare / n * 1e3, engine / bare, glm::length(engineAt - bareAt), engineAt.y};
    state.counters["engine_ms"] = figures.engineMs;
    state.counters["bare_ms"] = figures.bareMs;
    state.counters["ratio"] = figures.ratio;
    state.counters["heli_apart_mm"] = figures.heliApartM * 1e3;
    state.counters["heli_height_m"] = figures.heliHeightM;
}

BENCHMARK(BM_VehiclesBareBullet)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_VehiclesThroughEngine)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_VehiclesSideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);

} // namespace
} // namespace ll

int main(int argc, char** argv) {
    ll::registerPlatformTypes();
    ll::registerGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (ll::figures.ratio > 0)
        std::printf("vehicles, 1000 steps side by side: engine %.2f ms, bare Bullet %.2f ms, ratio engine/bare %.3f "
                    "(goal: at most 1.25); the helicopter climbs to %.1f m, the two runs' ends %.1f mm apart\n",
                    ll::figures.engineMs, ll::figures.bareMs, ll::figures.ratio, ll::figures.heliHeightM, ll::figures.heliApartM * 1e3);
    benchmark::Shutdown();
    return 0;
}
