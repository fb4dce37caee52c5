#pragma once
// The ad settings file, content/ads.json: the game's ad identifiers and how the local sandbox
// networks behave. Readers take the keys they own and report their own bad entries.
#include <nlohmann/json.hpp>
#include <string>

namespace ll::ads {

struct AdSettingsDocument {
    std::string path;
    nlohmann::json doc = nlohmann::json::object();   // always an object
    bool readable = false;                             // false: missing or broken (already reported)
};

// <content>/ads.json.
std::string adSettingsPath();
// Reads the file. A file that cannot be read or is not a JSON object is reported once (per path
// and modification time) as an error naming the file, and reads as an empty object.
AdSettingsDocument readAdSettings();

} // namespace ll::ads
