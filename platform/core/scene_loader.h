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
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace ll {

class BuildContext;
struct PendingFields;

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

// The same two steps done a slice at a time, for a host without threads that must keep drawing
// frames meanwhile: step() works until `deadline` (it may pass it by one small piece of work)
// and returns true once the job is finished. The results and the error texts are those of
// parseSceneFile and buildScene.
using SliceClock = std::chrono::steady_clock;

class SceneParseJob {
public:
    explicit SceneParseJob(std::string path);
    ~SceneParseJob();
    bool step(SliceClock::time_point deadline);
    // The share of the file parsed and checked so far, 0 to 1.
    float fraction() const { return fraction_; }
    // Once finished: the scene, or null and error().
    const std::shared_ptr<const ParsedScene>& result() const { return result_; }
    const std::string& error() const { return error_; }

private:
    struct Piece;
    bool read();
    bool parsePiece(size_t index);
    void finish(std::shared_ptr<const ParsedScene> scene);
    void fallBack();

    enum class Phase { Read, Pieces, Check, Done };
    Phase phase_ = Phase::Read;
    std::string path_;
    std::string text_;
    std::vector<Piece> pieces_;
    size_t nextPiece_ = 0;
    size_t nextCheck_ = 0;
    size_t bytesDone_ = 0;
    std::shared_ptr<ParsedScene> scene_;
    std::string checkPath_;
    float fraction_ = 0.0f;
    std::shared_ptr<const ParsedScene> result_;
    std::string error_;
};

class SceneBuildJob {
public:
    // `scene` must outlive the job. `progress` and `cancelled` as for buildScene.
    SceneBuildJob(const ParsedScene& scene, int sceneId, std::function<void(float)> progress = {},
                  const std::atomic<bool>* cancelled = nullptr);
    ~SceneBuildJob();
    bool step(SliceClock::time_point deadline);
    // Once finished: false (and error()) when the build failed.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        const nlohmann::json* list;
        size_t next;
        SceneObject parent;   // none for the roots
        size_t pathMark;
    };
    bool buildNext();
    bool setFields(size_t index);

    const ParsedScene& scene_;
    int sceneId_;
    std::function<void(float)> progress_;
    const std::atomic<bool>* cancelled_;
    std::unique_ptr<BuildContext> ctx_;
    std::vector<PendingFields> pending_;
    std::vector<Frame> stack_;
    std::string path_;
    size_t built_ = 0;
    size_t total_ = 1;
    size_t nextFields_ = 0;
    bool objectsDone_ = false;
    bool finished_ = false;
    bool ok_ = true;
    std::string error_;
};

} // namespace ll
