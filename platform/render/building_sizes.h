#pragma once
// The buildings of the city: each model's name and its outer box in metres (width along x, height,
// depth along z), standing on the ground, centred on its origin. The models are built to these
// sizes (models_city.cpp), and the box colliders the gameplay scene gives the buildings are these
// boxes: tools/gen_city.py reads this table, one `{"name", style, width, height, depth}` a line.
// Change a size here, then run tools/gen_all.
#include <string_view>

namespace ll::models {

struct BuildingSize {
    std::string_view mesh;   // the model's name in the mesh library
    int style;               // the style models::building() builds; -1 for the hospital's own model
    float width, height, depth;
};

inline constexpr BuildingSize kBuildingSizes[] = {
    {"building", 0, 12, 15, 12},         // apartments
    {"building_tall", 1, 14, 42, 14},    // office tower: its glass bands, 0.2 m proud of the walls
    {"building_house", 2, 8, 7, 8},      // house: the box reaches halfway up the roof (ridge at 7.6)
    {"building_shop", 3, 12, 5, 10},     // shop
    {"building_brick", 4, 10, 19, 10},   // brick block
    {"hospital", -1, 30, 14, 20},        // the hospital, flat roof at 14
};

// The size of the building model `mesh`; the table's first entry for a name it lacks.
constexpr const BuildingSize& buildingSize(std::string_view mesh) {
    for (const BuildingSize& b : kBuildingSizes)
        if (b.mesh == mesh) return b;
    return kBuildingSizes[0];
}

} // namespace ll::models
