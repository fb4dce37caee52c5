/*
 * Loads the ad settings into a JSON document from which readers pick their keys. Each failure goes
 * through one report step and returns the default result, an empty object with readable still
 * false. Nothing but the set of reported messages outlives a call: the file is opened and parsed
 * again each time.
 */
#include "platform/ads/ad_settings.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/json_text.h"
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
        // The error code keeps a missing file from throwing here; its stamp becomes "-", so its
        // absence is logged once per path.
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(out.path, ec);
        const std::string key = out.path + "|" + (ec ? std::string("-") : std::to_string(static_cast<long long>(stamp.time_since_epoch().count()))) + "|" + message;
        std::lock_guard lock(mutex);
        // insert() both tests and records the key, so under the lock two threads cannot log the
        // same fault twice.
        if (reported.insert(key).second) Log::error(out.path + ": " + message + "; ads stay empty where identifiers are missing");
    };

    std::ifstream in(out.path);
    if (!in) {
        report("cannot read the ad settings");
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    JsonTextError bad;
    if (!parseJsonText(ss.str(), doc, bad)) {
        const std::string at = "at line " + std::to_string(bad.line) + ", column " + std::to_string(bad.column);
        // A syntax error says only where; other faults say what too ("number out of range: 1e400").
        if (bad.message.rfind("syntax error", 0) == 0)
            report("syntax error " + at);
        else
            report(bad.message + " " + at);
        return out;
    }
    if (!doc.is_object()) {
        report("the ad settings must be a JSON object");
        return out;
    }
    out.doc = std::move(doc);
    out.readable = true;
    return out;
}

} // namespace ll::ads
