#pragma once
// Builders of the composed models of the mesh library (one function per model family).
#include <string>

#include "platform/render/mesh_library.h"

namespace ll::models {

// Common colours of the city and its vehicles (sRGB).
namespace palette {
constexpr uint32_t kFireRed = 0xC4221C;
constexpr uint32_t kWhite = 0xF2F2EE;
constexpr uint32_t kDark = 0x26282C;
constexpr uint32_t kTyre = 0x1C1C1E;
constexpr uint32_t kRim = 0xB4BAC0;
constexpr uint32_t kChrome = 0xC9CED3;
constexpr uint32_t kGlass = 0x2C4660;
constexpr uint32_t kHeadlight = 0xFFF3D2;
constexpr uint32_t kTailLight = 0xC81414;
constexpr uint32_t kAmber = 0xFFA200;
constexpr uint32_t kSirenBlue = 0x2A6BFF;
constexpr uint32_t kSirenRed = 0xFF2A20;
constexpr uint32_t kAsphalt = 0x3E4044;
constexpr uint32_t kMarking = 0xEDEDE6;
constexpr uint32_t kSkin = 0xE2B48E;
} // namespace palette

// Shared building blocks.
Material glass();
// Tyre, rim and hub of a wheel centred at `c`, its axle along X. `outward` is the side its face
// shows (+1 the +X side, -1 the -X side, 0 both, for wheels on their own); a far wheel is coarse.
void wheel(MeshBuilder& b, const Vec3& c, float radius, float width, int outward = 0, bool far = false);
// A grid of window panes on one face: `center` on the face, `normal` out of it, `width` of the
// face, rows starting at `y0` every `floorHeight`, `floors` rows, `cols` per row. `merged` puts
// one long pane per row instead (buildings seen from far away).
void windowGrid(MeshBuilder& b, const Vec3& center, const Vec3& normal, float width, float y0, float floorHeight,
                int floors, int cols, const Vec2& paneSize, const Material& pane, bool merged = false);

// `far`: the coarse version drawn at a distance and into shadow maps (small parts left out).
Mesh truck(const std::string& name, int variant, bool withWheels, bool far = false);
Mesh ambulance(const std::string& name, bool withWheels, bool far = false);
Mesh car(const std::string& name, uint32_t paint, bool withWheels, bool far = false);
Mesh van(const std::string& name, bool withWheels, bool far = false);
Mesh bus(const std::string& name, bool withWheels, bool far = false);
Mesh wheelMesh(const std::string& name, float radius, float width);
Mesh helicopter(const std::string& name, bool far = false);
Mesh rotorMain(const std::string& name);
Mesh rotorTail(const std::string& name);
Mesh person(const std::string& name, int style, bool far = false);   // 0 man, 1 woman, 2 paramedic, 3 firefighter
Mesh stretcher(const std::string& name);

Mesh building(const std::string& name, int style, bool far = false);   // 0 apartments, 1 tower, 2 house, 3 shop, 4 brick
Mesh hospital(const std::string& name, bool far = false);
Mesh helipad(const std::string& name, bool far = false);
Mesh tree(const std::string& name, int style, bool far = false);        // 0 round, 1 pine, 2 bush
Mesh rock(const std::string& name);
Mesh water(const std::string& name);
Mesh ground(const std::string& name);
Mesh road(const std::string& name, int style, bool far = false);   // 0 road, 1 crossing, 2 zebra, 3 bridge
Mesh sidewalk(const std::string& name, bool far = false);
Mesh trafficLight(const std::string& name, bool far = false);
Mesh trafficLamp(const std::string& name);
Mesh streetLamp(const std::string& name, bool far = false);
Mesh trafficCone(const std::string& name);
Mesh barrier(const std::string& name);
Mesh bench(const std::string& name);
Mesh fence(const std::string& name, bool far = false);
Mesh fire(const std::string& name);
Mesh marker(const std::string& name);

// Wheel and body layout of the vehicle models.
VehicleModelInfo truckInfo();
VehicleModelInfo ambulanceInfo();
VehicleModelInfo carInfo();
VehicleModelInfo vanInfo();
VehicleModelInfo busInfo();

} // namespace ll::models
