// Fuzz target: scene files. Parses the input as a scene file and, when it parses, builds it into
// a scene record of the world with every game and engine type registered, then throws it away.
// A failure must come with an error naming the file; a success with no error at all.
#include "fuzz/fuzz_support.h"

#include "platform/core/scene_loader.h"
#include "platform/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ll::fuzz::initEngine();
    const std::string file = "fuzz.json";
    std::string error;
    auto scene = ll::parseSceneText(ll::fuzz::text(data, size), file, error);
    if (!scene) {
        ll::fuzz::require(error.rfind(file + ":", 0) == 0, "a parse error names the file", error);
        return 0;
    }
    ll::fuzz::require(error.empty(), "a parsed scene reports no error", error);
    ll::World& world = ll::World::instance();
    const int id = world.newSceneRecord("Fuzz", file, 99);
    if (ll::buildScene(*scene, id, error)) {
        ll::fuzz::require(error.empty(), "a built scene reports no error", error);
    } else {
        ll::fuzz::require(error.rfind(file + ": ", 0) == 0, "a build error names the file", error);
    }
    world.discardScene(id);
    world.reset();
    return 0;
}
