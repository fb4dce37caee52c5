#pragma once
// Autopilot: plays a level through the same controls a player uses. A road vehicle is driven
// with the gamepad's stick and triggers (which the driving controls read like the on-screen
// pedals), the helicopter with its on-screen lift buttons and the flight stick's axes; nothing is
// moved by hand.
//
// It heads for what the level asks for next: the current checkpoint, then the accident (the
// mid-level trigger), then the destination; whichever of them is switched on. On the road it
// follows the street network's lanes to the goal, keeps its distance to the traffic and the
// people on its way, stops at red lights and slows for the junctions; in the air it climbs to a
// cruising height and flies straight at the goal's volume.
//
// Its parts, one file each: the goals and the controls it holds (Autopilot.cpp), the route along
// the lanes (autopilot_route.cpp), driving it (autopilot_road.cpp), giving way to the traffic,
// the people and the signals on it (autopilot_traffic.cpp), and flying (autopilot_flight.cpp).
// Playing a whole level with it is level_autoplay.h's.
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"

namespace ll {

class RoadNetwork;
class TrafficSpawner;

class Autopilot : public Component {
    LL_COMPONENT(Autopilot)
public:
    float cruiseSpeed = 17.0f;       // m/s on a straight street
    float cornerAcceleration = 3.2f; // sideways m/s^2 it allows in a curve
    float braking = 3.5f;            // m/s^2 it plans to brake with
    float flightHeight = 58.0f;      // metres above the ground while flying
    bool obeySignals = true;

    // What it is doing (for the report and scenarios).
    std::string goalName;
    float targetSpeed = 0.0f;
    int replans = 0;
    std::string reason;   // what sets the speed now: "road" (curves), "signal", or what is in the way

    static void reflect(TypeBuilder<Autopilot>& t);

    void update() override;
    void onDisable() override;

    // The point the vehicle must reach next and the object there; none when the level shows no goal.
    SceneObject currentGoal(Vec3& point);

private:
    struct PathPoint {
        Vec3 p;
        float along = 0.0f;
    };
    struct StopLine {
        float along = 0.0f;
        Component* stop = nullptr;
        ComponentHandle handle;
    };
    void drive(SceneObject vehicle, float dt);
    // Lowers `want` (m/s) for what is on the path ahead of `pos` (`here` metres along it) and
    // names it in `why`; edges past a car that will not give way.
    void giveWay(const Vec3& pos, float here, float halfLength, float speed, float dt, float& want, std::string& why);
    void fly(SceneObject vehicle, float dt);
    bool plan(SceneObject vehicle, const Vec3& goal);
    void release();
    // The scene's goals, buttons and helpers, looked up once a second rather than every frame.
    void refreshLookups();
    SceneObject button(const char* downMethod);

    std::vector<PathPoint> path_;
    std::vector<StopLine> stops_;
    SceneObject plannedGoal_;
    Vec3 plannedPoint_{0.0f};
    size_t cursor_ = 0;
    float stuckFor_ = 0.0f;
    float reverseFor_ = 0.0f;
    float pwm_ = 0.0f;
    float blockedFor_ = 0.0f;   // standing behind a traffic car
    float creepFor_ = 0.0f;     // edging past it
    float lastStickY_ = 0.0f;
    float lookupAge_ = 1e9f;
    static constexpr float kJump = 3.0f;   // metres in one frame: put there, not driven
    Vec3 lastPos_{0.0f};
    std::vector<ComponentHandle> checkpointControllers_, midTriggers_, destinations_;
    std::vector<std::pair<std::string, SceneObject>> buttons_;
    SceneObject vehicle_;
    Ref<TrafficSpawner> traffic_;
    Ref<RoadNetwork> network_;
    bool upHeld_ = false;
    bool downHeld_ = false;
};

} // namespace ll
