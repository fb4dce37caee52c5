#pragma once
// Object tags the game's code looks up in the gameplay scene, spelled once. The designer tags the
// player's vehicle, the water volumes and the pedestrians with exactly these (case counts, and the
// pedestrian tags keep their old spelling, which the character content already carries).
#include <string_view>

namespace ll::SceneTags {

// The player's vehicle (the object that carries its rigid body and collider).
inline constexpr std::string_view Player = "Player";
// Rivers and lakes: driving into one fails the level.
inline constexpr std::string_view Water = "Water";
// Pedestrians: running into one fails the level.
inline constexpr std::string_view Pedestrain = "Pedestrain";
inline constexpr std::string_view FemalePedestrain = "FemalePedestrain";

} // namespace ll::SceneTags
