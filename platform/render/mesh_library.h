#pragma once
// The built-in meshes, by name: primitives and the composed models of the city and its vehicles.
//
// Conventions for every model: metres, Y up, the front faces +Z (and +X is its right), the origin
// on the ground at the centre of the footprint (vehicles: on the ground, half-way between the
// axles, centred across). Parts marked as paint take the MeshRenderer colour (white keeps the
// model's own colours; any other colour multiplies them).
//
// Primitives (white paint all over, so the MeshRenderer colour is their colour):
//   "box" 1x1x1 centred · "cylinder" radius 0.5, height 1, along Y, centred · "sphere" radius
//   0.5 · "cone" radius 0.5, height 1, base at y -0.5 · "capsule" radius 0.5, height 2, centred ·
//   "plane" 1x1 facing +Y · "quad" 1x1 facing +Z · "ramp" (also "wedge") 1x1x1 centred, its top
//   sloping from full height at -Z down to nothing at +Z · "disc" radius 0.5 facing +Y.
// Vehicles (vehicleInfo gives wheels and a collider box): "truck" (= "truck_p1") ladder truck,
//   "truck_p3" heavy rescue truck, "truck_p4" pumper, all 8.2 long; "ambulance" 6 long; "car"
//   (white paint: the colour paints the body), "car_red", "car_blue", "car_yellow", "car_green",
//   "car_white", "car_black", 4.3 long; "van" 5 long; "bus" 11 long. Each has a "_body" twin
//   without wheels (e.g. "truck_p1_body"), for vehicles whose wheels are objects of their own:
//   "wheel_truck", "wheel_van", "wheel_car" (axle along X, centred). Light bars and beacons flash
//   while the MeshRenderer's `flashing` is on. "helicopter" (body, tail boom, skids; no rotors),
//   "rotor_main" (blades in the XZ plane, spins about Y), "rotor_tail" (blades in the YZ plane,
//   spins about X), placed at HelicopterModel's offsets.
// People (1.75 tall, feet at the origin): "person" (shirt painted by the colour),
//   "person_female" (shirt painted), "paramedic", "firefighter"; and a "stretcher".
// City: "building" apartments 12 x 15 x 12 · "building_tall" office tower 14 x 42 x 14 ·
//   "building_house" 8 x 8, ridge at 7.6 · "building_shop" 12 x 5 x 10 · "building_brick" 10 x 19
//   x 10 (walls painted by the colour; doors and shop fronts on +Z) · "hospital" 30 x 14 x 20,
//   entrance and sign on +Z, flat roof at 14 · "helipad" radius 6, 0.1 high · "tree", "tree_pine",
//   "bush", "rock" (foliage painted) · "water" 10 x 10 plane, gently moving · "ground" grass
//   plane 100 x 100 · "road" tile 8 wide (X) by 10 long (Z), two lanes with markings, surface at
//   y 0.02 · "road_crossing" junction square 8 x 8 · "road_zebra" 8 wide by 4 long with a zebra
//   crossing · "sidewalk" 3 wide by 10 long, kerb 0.15 high · "bridge" road tile 10 wide by 10
//   long with railings, deck top at y 0 and 0.6 thick · "traffic_light" (pole and head with three
//   dark lamps facing +Z; light one by a "traffic_lamp" object at TrafficLightModel's offsets) ·
//   "traffic_lamp" (a lit lamp face, its colour the MeshRenderer's) · "street_lamp" · "traffic_cone"
//   · "barrier" · "bench" · "fence" (10 long along X) · "fire" (flames and smoke) · "marker" (a
//   glowing destination ring with an arrow, painted by the colour).
//
// Vehicles, people, trees, buildings, pavements and street furniture also have a coarse version
// that the renderer draws far away and into shadow maps by itself.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/mesh.h"

namespace ll {

// Where the wheels and the body of a vehicle model are, for physics and wheel objects.
struct VehicleModelInfo {
    std::string wheelMesh;          // the matching wheel mesh
    std::vector<Vec3> wheels;       // wheel centres: front left, front right, rear left, rear right
    float wheelRadius = 0.4f;
    float wheelWidth = 0.3f;
    Vec3 bodyCenter{0.0f};          // a box that fits the body (without the wheels)
    Vec3 bodySize{1.0f};
};

// Lamp faces of "traffic_light": a "traffic_lamp" placed at these local positions (child of the
// traffic light, no rotation) covers the matching dark lamp.
struct TrafficLightModel {
    static constexpr float kLampX = 0.0f;
    static constexpr float kLampZ = 0.19f;
    static constexpr float kRedY = 3.62f;
    static constexpr float kYellowY = 3.30f;
    static constexpr float kGreenY = 2.98f;
    static Vec3 redLamp() { return {kLampX, kRedY, kLampZ}; }
    static Vec3 yellowLamp() { return {kLampX, kYellowY, kLampZ}; }
    static Vec3 greenLamp() { return {kLampX, kGreenY, kLampZ}; }
};

// Rotor hubs of "helicopter", as local positions of the rotor objects (children of the body).
struct HelicopterModel {
    static Vec3 mainRotor() { return {0.0f, 3.0f, 0.3f}; }
    static Vec3 tailRotor() { return {0.32f, 2.05f, -6.35f}; }
};

class MeshLibrary {
public:
    // Every known mesh name, sorted. Safe from any thread.
    static const std::vector<std::string>& names();
    static bool has(std::string_view name);
    // Index of the name in names(), or -1.
    static int id(std::string_view name);
    // The mesh, built on first use; null for an unknown name.
    static const Mesh* get(std::string_view name);
    static const Mesh* get(int id);
    // The coarse version of a model, drawn far away and into shadow maps (the mesh itself for
    // models that have none), and a draw id for it: ids up to twice the name count, so that both
    // versions can be kept side by side.
    static const Mesh* far(int id);
    static int farId(int id);
    static const Mesh* byDrawId(int drawId);
    // Wheel and body layout of a vehicle model (also its "_body" twin); null when not a vehicle.
    static const VehicleModelInfo* vehicleInfo(std::string_view name);
    // "box, car, ..." for error messages.
    static std::string nameList();
};

} // namespace ll
