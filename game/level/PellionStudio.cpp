/*
 * Turns catalogue text into a shared, read-only level table and keeps loaded files in a
 * process-wide cache. `load` resolves the name, looks in the cache, and on a miss reads the file,
 * has `parse` validate it, and stores a copy that carries the scene's own file name. Errors travel
 * up as a null result plus a message in `error`, and the first problem found ends the parse. The
 * field traits at the end connect this to scene files and live edits, where a failed load leaves
 * the component's present catalogue in place.
 */
#include "game/level/PellionStudio.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/core/scene_manager.h"

namespace ll {
namespace {

// A short rendering of a JSON value for error lines.
std::string shown(const Json& j) {
    // Up to 40 bytes pass unchanged; a 41-byte dump becomes its first 37 bytes plus three dots, 40
    // again.
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Only a leading slash marks an absolute path; "levels.json" becomes the content folder, a slash
// and "levels.json". An empty name would yield the folder itself, which is why `load` refuses it
// first.
std::string resolvePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return SceneManager::contentDir() + "/" + name;
}

// What an entry of the level table may hold: the two values the game plays with, a comment, and
// the level's design data that the content generators read (docs/content.md).
bool knownEntryKey(const std::string& key) {
    // Keys compare exactly, so a misspelt optional key is refused by `parse` instead of being
    // silently ignored. A new key in the table has to be added here before any file may use it.
    for (const char* k : {"time", "objective", "comment", "name", "vehicle", "reward", "scene"})
        if (key == k) return true;
    return false;
}

// The design data the game itself does not read is still checked for its kind, so that a broken
// table is refused where the designer looks first. Each key is optional.
bool checkDesignData(const Json& e, const std::string& where, std::string& error) {
    if (e.contains("name") && (!e["name"].is_string() || e["name"].get<std::string>().empty())) {
        error = where + "name: expected the level's caption, got " + shown(e["name"]);
        return false;
    }
    if (e.contains("vehicle")) {
        const Json& v = e["vehicle"];
        if (!v.is_string() || (v != "truck" && v != "ambulance" && v != "helicopter")) {
            error = where + "vehicle: expected \"truck\", \"ambulance\" or \"helicopter\", got " + shown(v);
            return false;
        }
    }
    if (e.contains("reward")) {
        const Json& r = e["reward"];
        // The number must be written as an integer: 1000 passes, 1000.0 is refused. Zero is
        // allowed. A double holds every 32-bit integer exactly, so the comparison at the upper
        // bound loses nothing.
        if (!(r.is_number_integer() || r.is_number_unsigned()) || r.get<double>() < 0 ||
            r.get<double>() > static_cast<double>(std::numeric_limits<int32_t>::max())) {
            error = where + "reward: expected a whole amount of cash, got " + shown(r);
            return false;
        }
    }
    if (e.contains("scene") && !e["scene"].is_object()) {
        error = where + "scene: expected an object (the level's place in the gameplay scene), got " + shown(e["scene"]);
        return false;
    }
    return true;
}

// Time and size are compared together, so a rewrite within one clock tick is still noticed if it
// changes the file's length.
struct CacheEntry {
    std::filesystem::file_time_type mtime;
    uintmax_t size = 0;
    PellionRef catalogue;
};

// Guards `g_cache`, which is keyed by resolved path. Hold it for every access, as scenes may load
// on other threads.
std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

} // namespace

// The pointer leads into the catalogue's own vector, so it must not outlive the catalogue. The
// bounds test uses the real vector size because a catalogue built in memory may be shorter than
// `kLevelCount`.
const int32_t* PellionStudio::timeOf(int level) const {
    if (level < 0 || level >= static_cast<int>(levelTimes.size())) return nullptr;
    return &levelTimes[static_cast<size_t>(level)];
}

const std::string* PellionStudio::objectiveOf(int level) const {
    if (level < 0 || level >= static_cast<int>(levelObjectives.size())) return nullptr;
    return &levelObjectives[static_cast<size_t>(level)];
}

std::shared_ptr<const PellionStudio> PellionStudio::parse(const std::string& text, const std::string& file,
                                                         std::string& error) {
    Json doc;
    JsonTextError bad;
    if (!parseJsonText(text, doc, bad)) {
        error = file + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": " + bad.message;
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
        error = file + ": a level catalogue must be a JSON object with a \"levels\" array";
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "levels" && it.key() != "comment") {
            error = file + ": unknown key \"" + it.key() + "\" at the top of the catalogue";
            return nullptr;
        }
    }
    const Json& levels = doc["levels"];
    // Excess entries are refused before any entry is read, while a shortage is reported only after
    // the loop. A short table with a faulty entry therefore reports the entry, not the count.
    if (levels.size() > static_cast<size_t>(kLevelCount)) {
        error = file + ": entry " + std::to_string(kLevelCount) + ": one entry too many; the game has " +
                std::to_string(kLevelCount) + " levels (0 to " + std::to_string(kLevelCount - 1) + ")";
        return nullptr;
    }
    auto cat = std::make_shared<PellionStudio>();
    cat->source = file;
    cat->levelTimes.reserve(kLevelCount);
    cat->levelObjectives.reserve(kLevelCount);
    for (size_t i = 0; i < levels.size(); ++i) {
        const Json& e = levels[i];
        const std::string where = file + ": entry " + std::to_string(i) + ": ";
        if (!e.is_object()) {
            error = where + "expected an object with \"time\" and \"objective\", got " + shown(e);
            return nullptr;
        }
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!knownEntryKey(it.key())) {
                error = where + "unknown key \"" + it.key() + "\"";
                return nullptr;
            }
        }
        if (!checkDesignData(e, where, error)) return nullptr;
        if (!e.contains("time")) {
            error = where + "no \"time\"";
            return nullptr;
        }
        const Json& t = e["time"];
        if (!t.is_number()) {
            error = where + "time: expected a number of seconds, got " + shown(t);
            return nullptr;
        }
        const double seconds = t.get<double>();
        // The order of the time checks decides the message: -1.5 is reported as negative, 1.5 as
        // not whole, 0.0 also as not whole because it is written as a fraction, and 0 as too
        // short.
        if (seconds < 0) {
            error = where + "time: " + shown(t) + " is negative";
            return nullptr;
        }
        if (!t.is_number_integer() && !t.is_number_unsigned()) {
            error = where + "time: expected a whole number of seconds, got " + shown(t);
            return nullptr;
        }
        if (seconds == 0) {
            error = where + "time: a level needs more than 0 seconds";
            return nullptr;
        }
        // Has to come before the narrowing cast below: 2147483647 seconds is accepted, 2147483648
        // is refused here instead of being cut to a wrong 32-bit value.
        if (seconds > static_cast<double>(std::numeric_limits<int32_t>::max())) {
            error = where + "time: " + shown(t) + " is out of range";
            return nullptr;
        }
        if (!e.contains("objective")) {
            error = where + "no \"objective\"";
            return nullptr;
        }
        const Json& o = e["objective"];
        if (!o.is_string()) {
            error = where + "objective: expected a text, got " + shown(o);
            return nullptr;
        }
        // A text made only of spaces, tabs and line breaks counts as empty.
        if (o.get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos) {
            error = where + "objective: the text is empty";
            return nullptr;
        }
        // Both vectors grow together, and only once the entry has passed all its checks, so index
        // i means the same level in each.
        cat->levelTimes.push_back(static_cast<int32_t>(t.get<int64_t>()));
        cat->levelObjectives.push_back(o.get<std::string>());
    }
    if (levels.size() < static_cast<size_t>(kLevelCount)) {
        error = file + ": " + std::to_string(levels.size()) + " entries, expected " + std::to_string(kLevelCount) +
                " (one per level 0 to " + std::to_string(kLevelCount - 1) + "): level " + std::to_string(levels.size()) +
                " has no entry";
        return nullptr;
    }
    return cat;
}

std::shared_ptr<const PellionStudio> PellionStudio::load(const std::string& name, std::string& error) {
    namespace fs = std::filesystem;
    if (name.empty()) {
        error = "no level catalogue file given";
        return nullptr;
    }
    const std::string path = resolvePath(name);
    std::error_code ec;
    // The error-code form reports a missing file through `ec` instead of throwing.
    const auto mtime = fs::last_write_time(path, ec);
    if (ec) {
        error = path + ": cannot read the level catalogue (" + ec.message() + ")";
        return nullptr;
    }
    const auto size = fs::file_size(path, ec);
    {
        // The lock covers the lookup but not the reading and parsing. Two threads that miss
        // together both parse the file, and the later one replaces the entry; the earlier
        // catalogue lives on through its holders' references.
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        // The name must match as well, since two names can resolve to one path and `toJson` writes
        // back `source`.
        if (it != g_cache.end() && it->second.mtime == mtime && it->second.size == size && it->second.catalogue->source == name)
            return it->second.catalogue;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the level catalogue";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    // Parsing under the resolved path makes error messages point to the actual file.
    auto parsed = parse(ss.str(), path, why);
    if (!parsed) {
        error = why;
        return nullptr;
    }
    // Keep the name the scene used, so that a dump writes back what was read.
    auto cat = std::make_shared<PellionStudio>(*parsed);
    cat->source = name;
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = CacheEntry{mtime, size, cat};
    return cat;
}

// Catalogues that components already hold stay valid; only later loads read the file again.
void PellionStudio::clearCache() {
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}

// JSON null clears the reference and counts as success. `out` is assigned only after a successful
// load.
bool FieldTraits<PellionRef>::fromJson(PellionRef& out, const Json& j, const LoadContext&, std::string& err) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) {
        err = "expected the file name of a level catalogue, got " + shown(j);
        return false;
    }
    PellionRef cat = PellionStudio::load(j.get<std::string>(), err);
    if (!cat) return false;
    out = std::move(cat);
    return true;
}

// An empty reference is written as JSON null, which `fromJson` reads back as empty.
void FieldTraits<PellionRef>::toJson(const PellionRef& v, Json& out) { out = v ? Json(v->source) : Json(); }

// The text is handed to `load` as a file name whatever it says, so an empty one is an error here
// and does not clear the reference.
bool FieldTraits<PellionRef>::fromValue(PellionRef& out, const Value& v, std::string& err) {
    PellionRef cat = PellionStudio::load(valueToString(v), err);
    if (!cat) return false;
    out = std::move(cat);
    return true;
}

Value FieldTraits<PellionRef>::toValue(const PellionRef& v) { return v ? Value(v->source) : Value(std::string("none")); }

} // namespace ll
