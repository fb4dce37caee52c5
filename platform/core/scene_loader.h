#pragma once
// Scene files: JSON documents of objects, their components and field values.
//
// {
//   "objects": [
//     { "name": "Canvas", "tag": "Untagged", "active": true,
//       "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//       "components": [ { "type": "GameManager", "pauseMenu": "/Canvas/PausePanel" } ],
//       "children": [ ... ] }
//   ]
// }
//
// A component's keys name its fields, except "type", "enabled", "comment" and "fields"; a field
// whose name is one of those is set inside "fields": { "type": "Image", "fields": { "type": "Filled" } }.
// Rotations are Euler angles in degrees. References to objects are absolute paths inside the
// scene. Every error names the file and, past the syntax, the object path, component and field.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace ll {

struct ParsedScene {
    std::string file;
    nlohmann::json doc;
    size_t objectCount = 0;
};

// Reads and parses a scene file, checking its structure (not yet its references). Parsed files
// are cached by path while their text is unchanged; the cache is safe to use from a loader thread.
std::shared_ptr<const ParsedScene> parseSceneFile(const std::string& path, std::string& error);
// Forgets every cached parse (tools and benchmarks; the memory of large scenes).
void clearParsedSceneCache();
// Parses scene text directly (`file` names it in errors).
std::shared_ptr<const ParsedScene> parseSceneText(const std::string& text, const std::string& file, std::string& error);

// Builds the objects of a parsed scene into scene record `sceneId`, inactive and not created.
// On any error false is returned; the caller discards the partly built record on the main thread. `progress` is told the
// fraction of objects built so far; `cancelled` stops the build early (reported as an error).
bool buildScene(const ParsedScene& scene, int sceneId, std::string& error,
                const std::function<void(float)>& progress = {}, const std::atomic<bool>* cancelled = nullptr);

} // namespace ll
