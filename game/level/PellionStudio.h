#pragma once
// PellionStudio: the level catalogue, the time limit and objective text of every level.
//
// A data asset in the content folder (content/levels.json), read once and shared:
//
// {
//   "levels": [
//     { "time": 150, "objective": "A delivery van has crashed ...",
//       "name": "...", "vehicle": "truck", "reward": 1000, "scene": { ... } },
//     ...                                   one entry per level, level number 0 first
//   ]
// }
//
// A catalogue file must hold exactly one entry per level (ten), each with a whole, positive
// number of seconds and a non-empty objective; anything else is refused with an error naming the
// file and the entry. The file is also the level table the content generators read
// (docs/content.md): an entry may carry the level's caption, vehicle, reward and place in the
// gameplay scene, which the game checks for their kind but does not play with (the vehicle and
// the reward the game's rules fix live in CarHolderSwitch and GameManager; a test holds the
// table to them). Components hold the catalogue through `PellionRef` (a scene file names the
// file, `"mPellion": "levels.json"`); code that meets a catalogue built in memory with fewer
// entries treats a level without an entry as the flow controller and the timer describe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

struct PellionStudio {
    static constexpr int kLevelCount = 10;

    // Time limit of each level in whole seconds, by level number.
    std::vector<int32_t> levelTimes;
    // Objective text of each level, by level number.
    std::vector<std::string> levelObjectives;
    // The file name the catalogue was loaded under, as a scene file gives it ("levels.json").
    std::string source;

    // The entry of level `level`, or null when the catalogue has none.
    const int32_t* timeOf(int level) const;
    const std::string* objectiveOf(int level) const;

    // Parses and validates catalogue text; `file` names it in errors. Null on error.
    static std::shared_ptr<const PellionStudio> parse(const std::string& text, const std::string& file,
                                                      std::string& error);
    // Loads a catalogue file (relative names are looked up in the content folder). Loaded files
    // are cached by path and modification time, so every scene that names the file shares one
    // copy; safe to call from a scene-loading thread. Null on error.
    static std::shared_ptr<const PellionStudio> load(const std::string& name, std::string& error);
    // Forgets every cached catalogue (tests that rewrite a file within one clock tick).
    static void clearCache();
};

// How components hold the catalogue.
using PellionRef = std::shared_ptr<const PellionStudio>;

// Scene files name the catalogue file; dumps show that name; a scenario may point a live
// component at another file with `set Type.mPellion FILE`.
template <>
struct FieldTraits<PellionRef> {
    static constexpr const char* kind = "catalogue";
    static bool fromJson(PellionRef& out, const Json& j, const LoadContext&, std::string& err);
    static void toJson(const PellionRef& v, Json& out);
    static bool fromValue(PellionRef& out, const Value& v, std::string& err);
    static Value toValue(const PellionRef& v);
};

} // namespace ll
