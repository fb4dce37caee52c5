#pragma once
// TrafficSpawner: keeps the streets around its object busy. It drives `carCount` cars along the
// lanes of the road network and walks `pedestrianCount` people along its pavements, all within
// `spawnRadius` of the spawner's own object (the level set-up makes it a child of the player's
// vehicle, so the traffic travels with the player). Whatever drifts beyond `despawnRadius` is
// taken away and put back on a street or pavement near the centre again, out of the way of the
// player (at least `minSpawnDistance` off once the level is under way).
//
// Cars: kinematic rigid bodies with a box around the body, so the player's vehicle bumps into
// them and is pushed by them. Each keeps a cruising speed; it slows for the curve through a
// junction, keeps its distance to whatever is ahead in its way (cars, people, the player or any
// other body), stops at a red signal (TrafficStop) and waits at a junction until no crossing car
// and no player is in it. At a junction it picks one of the roads on at random; at a dead end it
// turns round.
//
// People: kinematic capsules tagged "Pedestrain" (men) and "FemalePedestrain" (women), so a
// vehicle that runs into one hears it as a collision. They walk the pavements, cross the streets
// at the crossings once no vehicle is near, and stand still while something is right in front of
// them.
//
// Closed streets (`closedRoads`, pairs of the network's nodes like its `roads`): no car is put on
// them or turns into them; a car whose only ways on are closed turns round. The people still walk
// their pavements, and a player or the autopilot still drives them (the levels' marked gates stand
// on closed streets, where nothing but the player passes).
//
// Switching the spawner off (component disabled or object inactive) stops the traffic where it
// is and hides everything it spawned; switching it on again shows it and lets it go on. The
// spawned objects are roots of the scene of their own ("Traffic"), never children of the
// spawner, so they stay where they are when the spawner moves with its vehicle.
//
// Cars and people move in the physics steps; every random choice comes from `seed`, so a run
// plays the same every time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/traffic/road_network.h"

namespace ll {

class RoadNetwork;
class RigidBody;

class TrafficSpawner : public Component {
    LL_COMPONENT(TrafficSpawner)
public:
    static constexpr const char* kPedestrianTag = "Pedestrain";
    static constexpr const char* kFemalePedestrianTag = "FemalePedestrain";
    static constexpr const char* kPlayerTag = "Player";

    // The streets; the first RoadNetwork of the scene when empty.
    Ref<RoadNetwork> network;
    int carCount = 24;
    int pedestrianCount = 36;
    float spawnRadius = 140.0f;
    float despawnRadius = 180.0f;
    float minSpawnDistance = 45.0f;
    float cruiseSpeed = 10.0f;       // metres per second; each car varies it by up to a fifth
    float turnSpeed = 5.5f;          // through junctions and bends
    float walkSpeed = 1.4f;
    float carGap = 3.0f;             // bumper to bumper when stopped
    std::vector<std::string> carModels = {"car_red", "car_blue", "car_yellow", "car_green", "car_white", "car_black", "van"};
    int seed = 1;
    // Streets the cars keep out of: pairs of node indices of the network (flattened, a0, b0, ...).
    std::vector<int> closedRoads;

    static void reflect(TypeBuilder<TrafficSpawner>& t);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

    // Makes the spawner a child of `holder` at its origin: the traffic gathers round it from now on.
    void attachTo(SceneObject holder);
    // The point the traffic gathers round: the spawner's world position.
    Vec3 center() const;

    // What is out there now (for tests, the minimap and the benchmark).
    struct CarView {
        SceneObject object;
        int lane = -1;
        bool turning = false;
        float speed = 0.0f;
    };
    std::vector<CarView> cars() const;
    std::vector<SceneObject> pedestrians() const;
    SceneObject pool() const { return pool_; }
    // Cars and people taken away and put back since the start.
    int recycledCount() const { return recycled_; }

private:
    struct Car {
        SceneObject object;
        RigidBody* body = nullptr;
        ComponentHandle bodyHandle;
        int lane = -1;
        int next = -1;          // the lane chosen after the junction (while turning, the one being entered)
        bool turning = false;
        float s = 0.0f;         // metres along the lane or the turn
        float speed = 0.0f;
        float cruise = 10.0f;
        float halfLength = 2.3f;
        float halfWidth = 1.0f;
        Vec3 position{0.0f};
        Vec3 heading{0.0f, 0.0f, 1.0f};
        bool placed = false;
        float rayHit = 1e9f;    // distance to the body last seen ahead by the ray
        int blockedBy = -1;     // the car it waited behind in the last step
        RoadNetwork::Turn turn; // the curve from `lane` into `next`
    };
    struct PathPoint {
        Vec3 p;
        float along;            // metres ahead of the car's centre
    };
    struct Walker {
        SceneObject object;
        RigidBody* body = nullptr;
        ComponentHandle bodyHandle;
        int walk = -1;          // walkway
        bool forward = true;    // from its a to its b
        float s = 0.0f;
        float speed = 1.4f;
        float side = 0.0f;      // keeps to one side of the pavement
        float waited = 0.0f;
        Vec3 position{0.0f};
        Vec3 heading{0.0f, 0.0f, 1.0f};
        bool placed = false;
    };

    bool ensureNetwork();
    void build();
    void refreshPlayer();
    bool farFromPlayer(const Vec3& p, float distance) const;

    // Cars (traffic_cars.cpp).
    void buildCars();
    // Each car one physics step: recycled when out of reach or the centre jumped, else driven.
    void updateCars(const Vec3& centre, bool jumped, float dt);
    void spawnCar(Car& c, bool initial);
    void stepCar(Car& c, int index, float dt);
    void placeCar(Car& c, bool teleport);
    int chooseNext(int lane);
    // Whether `lane` runs along one of `closedRoads` (an entry naming no road is reported once).
    bool laneClosed(int lane);
    void setNext(Car& c, int next);
    // The way ahead of the car's centre, a point every metre and a half.
    void futurePath(const Car& c, float length, std::vector<PathPoint>& out);
    // Metres the front bumper can still travel before meeting something on its way; `blocker`
    // is the car it meets, if it is one.
    float obstacleAhead(const Car& c, int index, int& blocker);
    bool junctionClear(const Car& c, int index, int node) const;

    // People (traffic_pedestrians.cpp).
    void buildWalkers();
    void updateWalkers(const Vec3& centre, bool jumped, float dt);
    void spawnWalker(Walker& w, bool initial);
    void stepWalker(Walker& w, float dt);
    void placeWalker(Walker& w, bool teleport);
    bool crossingClear(const Vec3& a, const Vec3& b) const;
    Vec3 walkerPoint(const Walker& w) const;

    RoadNetwork* net_ = nullptr;
    SceneObject pool_;
    std::vector<Car> cars_;
    std::vector<Walker> walkers_;
    Random rng_;
    bool built_ = false;
    bool warned_ = false;
    int recycled_ = 0;
    int tick_ = 0;
    SceneObject player_;
    RigidBody* playerBody_ = nullptr;
    float playerRefresh_ = 0.0f;
    Vec3 lastCenter_{0.0f};
    std::vector<PathPoint> path_;
    std::vector<char> closedLanes_;   // by lane, from closedRoads
    bool closedReady_ = false;
};

} // namespace ll
