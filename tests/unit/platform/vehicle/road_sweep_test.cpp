// The city's roads never trap a vehicle: the rescue truck of the gameplay scene is driven at
// 48 km/h along every lane of the road network, and again from every lane across its kerb onto
// the pavement, and through every turn of every junction at 25 km/h, with the gas held. A run in
// which the truck stands still for half a second (or crawls) before it is through is reported
// with the place and what the truck was touching. The traffic is off: this is about what stands.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/game_types.h"
#include "game/level/PlayerCollisionDetector.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "platform/host/host.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_types.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

constexpr float kStep = 0.02f;
constexpr float kSpeed = 48.0f / 3.6f;
// The kerb stands at 4 m from a street's centre line and the pavement is 3 m wide.
constexpr float kPavementOuterEdge = 7.0f;

// The bridges over the river have parapets instead of pavements.
bool onBridge(const Vec3& p) { return p.x > 228.0f && p.x < 282.0f; }

// What the truck touches, for the report.
class TouchLog : public Component {
    LL_COMPONENT(TouchLog)
public:
    std::set<std::string> touching;
    static void reflect(TypeBuilder<TouchLog>&) {}
    void onCollisionEnter(const Contact& c) override {
        if (c.object()) touching.insert(c.object().path());
    }
    void onCollisionExit(const Contact& c) override {
        if (c.object()) touching.erase(c.object().path());
    }
};

struct Trap {
    std::string run;
    Vec3 at;
    std::string touching;
};

class RoadSweepTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
        TypeRegistry::instance().add<TouchLog>();
        Host::reset();
        PlayerPositionManager::currentLevel = 0;
        ASSERT_EQ(loadContentScene("Gameplay", 5), "");
        frames(1, kStep);
        // The level's own flow stays out of the way: no countdown, no hazards, no traffic.
        Time::setTimeScale(1.0f);
        TimeManager::isTimerPaused = true;
        truck = World::instance().findPath("/PlayerHolder/TruckRig");
        ASSERT_TRUE(truck);
        if (auto* hazards = truck.getComponent<PlayerCollisionDetector>()) hazards->setEnabled(false);
        frames(20, kStep);   // the level places its vehicle
        Time::setTimeScale(1.0f);
        if (auto* traffic = truck.getComponentInChildren<TrafficSpawner>()) traffic->setEnabled(false);
        if (SceneObject items = World::instance().findPath("/LevelItems")) items.setActive(false);
        vehicle = truck.getComponent<VehicleController>();
        body = truck.getComponent<RigidBody>();
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(body, nullptr);
        vehicle->playerControlled = false;
        log = truck.addComponent<TouchLog>();
        network = nullptr;
        for (SceneObject root : World::instance().roots())
            if (auto* n = root.getComponentInChildren<RoadNetwork>()) network = n;
        ASSERT_NE(network, nullptr);
    }
    void TearDown() override {
        PlayerPositionManager::currentLevel = 0;
        TimeManager::isTimerPaused = true;
        Time::setTimeScale(1.0f);
        PhysicsTest::TearDown();
    }

    // Puts the truck at `at` heading along `dir` at 48 km/h.
    void launch(Vec3 at, Vec3 dir, float speed = kSpeed) {
        const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
        body->teleport(at + Vec3(0.0f, 0.7f, 0.0f), quatFromEulerDegrees(Vec3(0.0f, yaw, 0.0f)));
        body->setVelocity(dir * speed);
        body->setAngularVelocity(Vec3(0.0f));
        log->touching.clear();
        steps(1);
        body->setVelocity(dir * speed);
    }
    std::string touchingNow() const {
        std::string s;
        for (const std::string& p : log->touching) s += (s.empty() ? "" : ", ") + p;
        return s.empty() ? "nothing solid" : s;
    }
    // Holds the gas, steering towards the line from `from` along `dir` offset `side` metres to the
    // right, until the truck has gone `distance` along it. A trap when it stands (below 1.5 m/s)
    // for half a second on the way.
    // With `cruise`, the gas is held only up to that speed (a turn is taken at it). `joining`: the
    // line is joined from wherever the truck is (the way out of a turn), so the distance counts
    // from the line's start whatever the side the truck comes from.
    bool drive(const std::string& run, Vec3 from, Vec3 dir, float side, float distance, std::vector<Trap>& traps,
               float cruise = 1e9f, bool joining = false) {
        const Vec3 right(dir.z, 0.0f, -dir.x);
        int still = 0;
        const float slowest = std::min(cruise, kSpeed);
        for (int i = 0; i < static_cast<int>((distance + (joining ? 25.0f : 0.0f)) / slowest * 2.5f / kStep) + 50; ++i) {
            const Vec3 p = truck.position();
            const Vec3 rel = p - from;
            const float along = glm::dot(rel, dir);
            if (along >= distance) return true;
            const Vec3 aim = from + dir * (along + 10.0f) + right * side;
            Vec3 to = aim - p;
            to.y = 0.0f;
            const Vec3 fwd = truck.forward();
            const float cross = fwd.z * to.x - fwd.x * to.z;   // positive: aim is to the right
            const float angle = std::atan2(cross, fwd.x * to.x + fwd.z * to.z);
            const float gas = std::fabs(vehicle->speed) < cruise ? 1.0f : 0.0f;
            const float brake = std::fabs(vehicle->speed) > cruise + 1.0f ? 0.5f : 0.0f;
            vehicle->setInput(DrivingInput{gas, brake, std::clamp(angle / 0.35f, -1.0f, 1.0f), false});
            steps(1);
            if (std::fabs(vehicle->speed) < 1.5f) {
                if (++still >= 25) {
                    traps.push_back({run, truck.position(), touchingNow()});
                    return false;
                }
            } else {
                still = 0;
            }
        }
        traps.push_back({run, truck.position(), "too slow: " + touchingNow()});
        return false;
    }

    SceneObject truck;
    VehicleController* vehicle = nullptr;
    RigidBody* body = nullptr;
    TouchLog* log = nullptr;
    RoadNetwork* network = nullptr;
};

TEST_F(RoadSweepTest, EveryLaneAndEveryKerbCanBeDrivenAt48KmH) {
    std::vector<Trap> traps;
    int runs = 0;
    const auto& lanes = network->lanes();
    for (size_t i = 0; i < lanes.size(); ++i) {
        const RoadNetwork::Lane& lane = lanes[i];
        if (lane.length < 12.0f) continue;
        const std::string name = "lane " + std::to_string(lane.from) + "->" + std::to_string(lane.to);
        // Along the lane, from where it leaves one junction to its stop line at the next.
        launch(lane.start, lane.dir);
        drive(name, lane.start, lane.dir, 0.0f, lane.length, traps);
        ++runs;
        // Across the kerb: from the lane to beyond the pavement's outer edge, on flat streets
        // (a street over the hills has banks, a bridge its parapets).
        if (std::fabs(lane.start.y) > 0.05f || std::fabs(lane.end.y) > 0.05f) continue;
        for (float at : {0.35f, 0.7f}) {
            if (lane.length * at < 10.0f) continue;
            const Vec3 start = lane.start + lane.dir * (lane.length * at - 8.0f);
            if (onBridge(start) || onBridge(start + lane.dir * 14.0f)) continue;
            // The lane's line is laneOffset right of the centre line: the pavement's far edge lies
            // kPavementOuterEdge - laneOffset further right.
            launch(start, glm::normalize(lane.dir + Vec3(lane.dir.z, 0.0f, -lane.dir.x) * 0.35f));
            drive(name + " across the kerb", start, lane.dir, kPavementOuterEdge - network->laneOffset + 1.0f, 12.0f, traps);
            ++runs;
        }
    }
    std::printf("[road sweep] %d runs over %zu lanes, %zu traps\n", runs, lanes.size(), traps.size());
    for (const Trap& t : traps)
        std::printf("[road sweep] %s: stopped at (%.1f, %.1f, %.1f) touching %s\n", t.run.c_str(), t.at.x, t.at.y, t.at.z,
                    t.touching.c_str());
    EXPECT_GT(runs, 50);
    EXPECT_TRUE(traps.empty());
}

TEST_F(RoadSweepTest, EveryTurnAtEveryJunctionCanBeTakenAt25KmH) {
    // Into the junction along one lane and out along each other lane leaving it, at a turning
    // speed: the corners' kerbs, signal poles and lamps stand clear of the truck's swing.
    std::vector<Trap> traps;
    int runs = 0;
    const auto& lanes = network->lanes();
    const auto& graph = network->graph();
    for (size_t n = 0; n < graph.size(); ++n) {
        if (!graph[n].junction) continue;
        for (int in : graph[n].inLanes) {
            const RoadNetwork::Lane& a = lanes[static_cast<size_t>(in)];
            if (a.length < 20.0f || std::fabs(a.end.y) > 0.05f) continue;
            for (int out : graph[n].outLanes) {
                const RoadNetwork::Lane& b = lanes[static_cast<size_t>(out)];
                if (b.reverse == in || b.length < 20.0f || std::fabs(b.start.y) > 0.05f) continue;
                const std::string name = "turn " + std::to_string(a.from) + "->" + std::to_string(n) + "->" +
                                         std::to_string(b.to);
                const Vec3 start = a.end - a.dir * 12.0f;
                launch(start, a.dir, 25.0f / 3.6f);
                if (drive(name + " (in)", start, a.dir, 0.0f, 12.0f, traps, 25.0f / 3.6f))
                    drive(name + " (out)", b.start, b.dir, 0.0f, 15.0f, traps, 25.0f / 3.6f, true);
                ++runs;
            }
        }
    }
    std::printf("[road sweep] %d turns, %zu traps\n", runs, traps.size());
    for (const Trap& t : traps)
        std::printf("[road sweep] %s: stopped at (%.1f, %.1f, %.1f) touching %s\n", t.run.c_str(), t.at.x, t.at.y, t.at.z,
                    t.touching.c_str());
    EXPECT_GT(runs, 40);
    EXPECT_TRUE(traps.empty());
}

} // namespace
} // namespace ll::test
