#include "platform/ads/ad_settings.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/scene_manager.h"
#include "platform/host/log.h"

namespace ll::ads {

std::string adSettingsPath() { return SceneManager::contentDir() + "/ads.json"; }

AdSettingsDocument readAdSettings() {
    AdSettingsDocument out;
    out.path = adSettingsPath();

    // Report a broken file once per version of it, however many readers look at it.
    static std::mutex mutex;
    static std::set<std::string> reported;
    auto report = [&](const std::string& message) {
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(out.path, ec);
        const std::string key = out.path + "|" + (ec ? std::string("-") : std::to_string(stamp.time_since_epoch().count())) + "|" + message;
        std::lock_guard lock(mutex);
        if (reported.insert(key).second) Log::error(out.path + ": " + message + "; ads stay empty where identifiers are missing");
    };

    std::ifstream in(out.path);
    if (!in) {
        report("cannot read the ad settings");
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        nlohmann::json doc = nlohmann::json::parse(ss.str());
        if (!doc.is_object()) {
            report("the ad settings must be a JSON object");
            return out;
        }
        out.doc = std::move(doc);
        out.readable = true;
    } catch (const nlohmann::json::parse_error& e) {
        // Line and column for the designer: count the lines up to the failing byte.
        const std::string text = ss.str();
        const size_t upTo = std::min<size_t>(e.byte ? e.byte - 1 : 0, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < upTo; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        report("syntax error at line " + std::to_string(line) + ", column " + std::to_string(column));
    }
    return out;
}

} // namespace ll::ads
