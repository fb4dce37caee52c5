// Fuzz target: the level catalogue (content/levels.json). A catalogue that is accepted holds one
// entry per level, each with a positive time and a non-empty objective; one that is refused says
// why, naming the file.
#include "fuzz/fuzz_support.h"

#include "game/level/PellionStudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = "levels.json";
    std::string error;
    auto catalogue = ll::PellionStudio::parse(ll::fuzz::text(data, size), file, error);
    if (!catalogue) {
        ll::fuzz::require(error.rfind(file + ":", 0) == 0, "a refused catalogue names the file", error);
        return 0;
    }
    ll::fuzz::require(catalogue->levelTimes.size() == ll::PellionStudio::kLevelCount &&
                          catalogue->levelObjectives.size() == ll::PellionStudio::kLevelCount,
                      "an accepted catalogue has an entry per level");
    for (int level = 0; level < ll::PellionStudio::kLevelCount; ++level) {
        const int32_t* time = catalogue->timeOf(level);
        const std::string* objective = catalogue->objectiveOf(level);
        ll::fuzz::require(time && *time > 0, "every level has a positive time");
        ll::fuzz::require(objective && !objective->empty(), "every level has an objective");
    }
    ll::fuzz::require(!catalogue->timeOf(ll::PellionStudio::kLevelCount) && !catalogue->timeOf(-1),
                      "no entry outside the levels");
    return 0;
}
