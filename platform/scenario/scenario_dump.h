#pragma once
// Pictures of the running game for the scenario `dump` command: objects with their active
// flags, transforms, texts and component fields (through reflection), and the process-wide
// values, as JSON that keeps the order a reader expects (name first, children last).
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/scene_object.h"

namespace ll::scenario {

using DumpJson = nlohmann::ordered_json;

// One object and everything below it.
DumpJson dumpObject(SceneObject o);
// The current scene, the objects that survive loads, and every process-wide value.
DumpJson dumpWorld();
// Indented text with short lists of numbers kept on one line.
std::string formatDump(const DumpJson& j);

} // namespace ll::scenario
