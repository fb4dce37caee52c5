#include "platform/core/scene_loader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/json_text.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace ll {
namespace {

const char* const kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "components", "children", "comment"};

// A component object's keys are its field names, except the reserved ones: "type" (the
// component's type name), "enabled", "comment" and "fields". A field whose name is reserved (the
// Image's `type`, say) is set inside "fields", an object whose keys are all field names:
//   { "type": "Image", "color": [1, 0.8, 0, 1], "fields": { "type": "Filled" } }
// A field may be set in one of the two places only.
constexpr const char* kFieldsKey = "fields";
bool isReservedComponentKey(const std::string& key) {
    return key == "type" || key == "enabled" || key == "comment" || key == kFieldsKey;
}

// Calls `fn(name, value, where)` for every field value a component object sets, top-level ones
// first; `where` is the key's spelling in errors after the type ("color", "fields.type").
template <typename Fn>
bool forEachFieldValue(const Json& c, Fn&& fn) {
    for (auto it = c.begin(); it != c.end(); ++it)
        if (!isReservedComponentKey(it.key()) && !fn(it.key(), it.value(), it.key())) return false;
    if (const auto fs = c.find(kFieldsKey); fs != c.end() && fs->is_object())
        for (auto it = fs->begin(); it != fs->end(); ++it)
            if (!fn(it.key(), it.value(), std::string(kFieldsKey) + "." + it.key())) return false;
    return true;
}

// `path` is the object's parent path on entry (appended to and restored): error texts are
// only composed when there is an error, not for every object checked.
bool checkObject(const Json& o, std::string& path, const std::string& file, size_t& count, std::string& error) {
    const size_t mark = path.size();
    auto fail = [&](const std::string& what) {
        error = file + ": " + path + ": " + what;
        return false;
    };
    if (!o.is_object()) {
        path += "/?";
        return fail("an object must be a JSON object");
    }
    const auto nameIt = o.find("name");
    if (nameIt == o.end() || !nameIt->is_string() || nameIt->get_ref<const std::string&>().empty()) {
        path += "/?";
        return fail("object without a name");
    }
    const std::string& name = nameIt->get_ref<const std::string&>();
    path += '/';
    path += name;
    if (name.find('/') != std::string::npos) return fail("object names cannot contain '/'");
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || it.key() == k;
        if (!known) return fail("unknown key \"" + it.key() + "\"");
    }
    if (auto t = o.find("tag"); t != o.end() && !t->is_string()) return fail("tag must be a text");
    if (auto a = o.find("active"); a != o.end() && !a->is_boolean()) return fail("active must be true or false");
    for (const char* k : {"position", "rotation", "scale"}) {
        const auto v = o.find(k);
        if (v == o.end()) continue;
        bool ok = v->is_array() && v->size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) ok = (*v)[i].is_number();
        if (!ok) return fail(std::string(k) + " must be an array of 3 numbers");
        for (size_t i = 0; i < 3; ++i)
            if (!std::isfinite((*v)[i].get<float>())) return fail(std::string(k) + ": number out of range");
    }
    if (const auto cs = o.find("components"); cs != o.end()) {
        if (!cs->is_array()) return fail("components must be an array");
        for (size_t i = 0; i < cs->size(); ++i) {
            const Json& c = (*cs)[i];
            const auto typeIt = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || typeIt == c.end() || !typeIt->is_string())
                return fail("component " + std::to_string(i) + " has no type");
            const std::string& type = typeIt->get_ref<const std::string&>();
            const TypeInfo* t = TypeRegistry::instance().find(type);
            if (!t || !t->create) return fail("unknown component type " + type);
            if (const auto e = c.find("enabled"); e != c.end() && !e->is_boolean())
                return fail(type + ".enabled: expected true or false");
            const auto fs = c.find(kFieldsKey);
            if (fs != c.end() && !fs->is_object())
                return fail(type + "." + kFieldsKey + ": expected an object of field names and values");
            std::string bad;
            const bool ok = forEachFieldValue(c, [&](const std::string& name, const Json&, const std::string& where) {
                const FieldInfo* f = t->field(name);
                if (!f || !f->inScene || !f->load) {
                    bad = type + "." + where + ": unknown field";
                    return false;
                }
                if (fs != c.end() && where == name && fs->contains(name)) {
                    bad = type + "." + name + ": set both here and in " + kFieldsKey;
                    return false;
                }
                return true;
            });
            if (!ok) return fail(bad);
        }
    }
    ++count;
    if (const auto ch = o.find("children"); ch != o.end()) {
        if (!ch->is_array()) return fail("children must be an array");
        for (const Json& c : *ch)
            if (!checkObject(c, path, file, count, error)) return false;
    }
    path.resize(mark);
    return true;
}

// Keyed by path, valid while the file's text is unchanged. Modification time and size are not
// enough: file times tick in milliseconds, so a file rewritten at once with the same length (a
// tool or a test changing one digit) would keep its stale parse.
struct CacheEntry {
    std::string text;
    std::shared_ptr<const ParsedScene> scene;
};
std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

Vec3 vec3Of(const Json& o, const char* key, Vec3 def) {
    const auto v = o.find(key);
    if (v == o.end()) return def;
    return Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
}

// The top of a scene document, before its objects are checked.
bool checkSceneTop(const Json& doc, const std::string& file, std::string& error) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = file + ": a scene file must be a JSON object with an \"objects\" array";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "objects" && it.key() != "comment" && it.key() != "scene") {
            error = file + ": unknown key \"" + it.key() + "\" at the top of the scene";
            return false;
        }
    }
    return true;
}

// --- splitting a scene's text for a parse in slices -----------------------------------------------
// A small scanner that finds where JSON values begin and end without building them. It trusts
// nothing: whatever it gets wrong in a broken file makes a piece fail to parse, and the job then
// parses the whole text at once for the exact error.

constexpr size_t kNpos = std::string_view::npos;

size_t skipSpace(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
    return i;
}

// One past the closing quote of the string opening at i.
size_t stringEnd(std::string_view t, size_t i) {
    for (size_t j = i + 1; j < t.size(); ++j) {
        if (t[j] == '\\') ++j;
        else if (t[j] == '"') return j + 1;
    }
    return kNpos;
}

// One past the end of the value starting at i: a string, an array or object (brackets counted
// outside strings), or a bare word (a number, true, false, null).
size_t valueEnd(std::string_view t, size_t i) {
    if (i >= t.size()) return kNpos;
    const char c = t[i];
    if (c == '"') return stringEnd(t, i);
    if (c == '[' || c == '{') {
        int depth = 0;
        for (size_t j = i; j < t.size(); ++j) {
            const char d = t[j];
            if (d == '"') {
                j = stringEnd(t, j);
                if (j == kNpos) return kNpos;
                --j;
            } else if (d == '[' || d == '{') {
                ++depth;
            } else if ((d == ']' || d == '}') && --depth == 0) {
                return j + 1;
            }
        }
        return kNpos;
    }
    size_t j = i;
    while (j < t.size() && std::string_view(" \n\r\t,]}:[{\"").find(t[j]) == kNpos) ++j;
    return j > i ? j : kNpos;
}

// Where the value of member `key` of the object opening at i starts (the first such member).
size_t memberValue(std::string_view t, size_t i, std::string_view key) {
    if (i >= t.size() || t[i] != '{') return kNpos;
    i = skipSpace(t, i + 1);
    while (i < t.size() && t[i] == '"') {
        const size_t k = stringEnd(t, i);
        if (k == kNpos) return kNpos;
        const std::string_view name = t.substr(i + 1, k - i - 2);
        i = skipSpace(t, k);
        if (i >= t.size() || t[i] != ':') return kNpos;
        i = skipSpace(t, i + 1);
        if (name == key) return i;
        const size_t v = valueEnd(t, i);
        if (v == kNpos) return kNpos;
        i = skipSpace(t, v);
        if (i >= t.size() || t[i] != ',') return kNpos;
        i = skipSpace(t, i + 1);
    }
    return kNpos;
}

// Whether member `key` comes again among the members after the value ending at i (a whole parse
// would take the last one).
bool memberAgain(std::string_view t, size_t i, std::string_view key) {
    i = skipSpace(t, i);
    while (i < t.size() && t[i] == ',') {
        i = skipSpace(t, i + 1);
        if (i >= t.size() || t[i] != '"') return true;   // broken: not for splitting
        const size_t k = stringEnd(t, i);
        if (k == kNpos || t.substr(i + 1, k - i - 2) == key) return true;
        i = skipSpace(t, k);
        if (i >= t.size() || t[i] != ':') return true;
        const size_t v = valueEnd(t, skipSpace(t, i + 1));
        if (v == kNpos) return true;
        i = skipSpace(t, v);
    }
    return false;
}

// The elements of the array opening at `open` and its closing bracket; false when it is not
// a well-formed list of values separated by commas.
bool arrayElements(std::string_view t, size_t open, std::vector<std::pair<size_t, size_t>>& elements, size_t& close) {
    size_t i = skipSpace(t, open + 1);
    if (i < t.size() && t[i] == ']') {
        close = i;
        return true;
    }
    while (i < t.size()) {
        const size_t e = valueEnd(t, i);
        if (e == kNpos) return false;
        elements.emplace_back(i, e);
        i = skipSpace(t, e);
        if (i >= t.size()) return false;
        if (t[i] == ']') {
            close = i;
            return true;
        }
        if (t[i] != ',') return false;
        i = skipSpace(t, i + 1);
    }
    return false;
}

} // namespace

// An object's text larger than this is parsed without its children, each child a piece of its
// own (about a millisecond of parsing in the browser).
constexpr size_t kPieceBytes = 8 * 1024;

class BuildContext : public LoadContext {
public:
    std::unordered_map<std::string, SceneObject> paths;
    SceneObject resolve(const std::string& path) const override {
        auto it = paths.find(path);
        return it == paths.end() ? SceneObject() : it->second;
    }
};

struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const Json* desc;
    SceneObject object;   // its path is only composed for an error
};

std::shared_ptr<const ParsedScene> parseSceneText(const std::string& text, const std::string& file, std::string& error) {
    auto scene = std::make_shared<ParsedScene>();
    scene->file = file;
    JsonTextError bad;
    if (!parseJsonText(text, scene->doc, bad)) {
        error = file + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": " + bad.message;
        return nullptr;
    }
    if (!checkSceneTop(scene->doc, file, error)) return nullptr;
    std::string path;
    for (const Json& o : scene->doc["objects"])
        if (!checkObject(o, path, file, scene->objectCount, error)) return nullptr;
    return scene;
}

void clearParsedSceneCache() {
    std::map<std::string, CacheEntry> gone;
    {
        std::lock_guard lock(g_cacheMutex);
        gone.swap(g_cache);
    }
}

namespace {

bool readSceneText(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = path + ": cannot read the scene file (" + (ec ? ec.message() : std::string("no such file")) + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the scene file";
        return false;
    }
    // One read of the whole size: through a stream buffer the browser build's file system takes
    // a hundred milliseconds over the gameplay scene.
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read the scene file (" + ec.message() + ")";
        return false;
    }
    text.resize(static_cast<size_t>(size));
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())) && !text.empty()) {
        error = path + ": cannot read the scene file";
        return false;
    }
    return true;
}

std::shared_ptr<const ParsedScene> cachedParse(const std::string& path, const std::string& text) {
    std::lock_guard lock(g_cacheMutex);
    auto it = g_cache.find(path);
    return it != g_cache.end() && it->second.text == text ? it->second.scene : nullptr;
}

void cacheParse(const std::string& path, std::string text, std::shared_ptr<const ParsedScene> scene) {
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = CacheEntry{std::move(text), std::move(scene)};
}

} // namespace

std::shared_ptr<const ParsedScene> parseSceneFile(const std::string& path, std::string& error) {
    std::string text;
    if (!readSceneText(path, text, error)) return nullptr;
    if (auto scene = cachedParse(path, text)) return scene;
    auto scene = parseSceneText(text, path, error);
    if (!scene) return nullptr;
    cacheParse(path, std::move(text), scene);
    return scene;
}

bool buildScene(const ParsedScene& scene, int sceneId, std::string& error, const std::function<void(float)>& progress,
                const std::atomic<bool>* cancelled) {
    SceneBuildJob job(scene, sceneId, progress, cancelled);
    while (!job.step(SliceClock::time_point::max())) {
    }
    if (!job.ok()) error = job.error();
    return job.ok();
}

// --- the parse in slices ---------------------------------------------------------------------------
// The text is cut into pieces: the document without its objects, each object small enough whole,
// and each larger one without its children, which are pieces again. Every piece is parsed on its
// own and put in its place; the pieces and the commas between them are the whole text, so the
// document is the one a parse of the whole would give. If any piece fails, the whole text is
// parsed at once (on the error path only) so that the error is reported exactly as always.

struct SceneParseJob::Piece {
    size_t begin = 0, end = 0;               // the value's text
    size_t holeOpen = kNpos, holeClose = kNpos;   // the brackets of its array held out
    const char* key = nullptr;               // that array's member: "objects" or "children"
    size_t elements = 0;
    int depth = 0;                           // brackets open around the value in the file
    Json* into = nullptr;                    // the array it goes into; null for the document
    Json* value = nullptr;                   // where it is, once parsed
};

SceneParseJob::SceneParseJob(std::string path) : path_(std::move(path)) {}
SceneParseJob::~SceneParseJob() = default;

bool SceneParseJob::read() {
    if (!readSceneText(path_, text_, error_)) {
        phase_ = Phase::Done;
        return false;
    }
    if (auto cached = cachedParse(path_, text_)) {
        result_ = std::move(cached);
        fraction_ = 1.0f;
        phase_ = Phase::Done;
        return false;
    }
    scene_ = std::make_shared<ParsedScene>();
    scene_->file = path_;
    Piece doc;
    doc.end = text_.size();
    pieces_.push_back(doc);
    phase_ = Phase::Pieces;
    return true;
}

bool SceneParseJob::parsePiece(size_t index) {
    const std::string_view t(text_);
    Piece p = pieces_[index];
    const size_t open = skipSpace(t, p.begin);
    // The document always gives out its objects; an object only when it is large.
    const char* key = index == 0 ? "objects" : "children";
    if (index == 0 || p.end - p.begin > kPieceBytes) {
        const size_t at = memberValue(t, open, key);
        std::vector<std::pair<size_t, size_t>> elements;
        size_t close = kNpos;
        if (at != kNpos && t[at] == '[' && arrayElements(t, at, elements, close) && !elements.empty() &&
            !memberAgain(t, close + 1, key)) {
            p.holeOpen = at;
            p.holeClose = close;
            p.key = key;
            p.elements = elements.size();
            for (const auto& [b, e] : elements) {
                Piece child;
                child.begin = b;
                child.end = e;
                child.depth = p.depth + 2;
                pieces_.push_back(child);
            }
        }
    }
    Json j;
    JsonTextError bad;
    bool ok;
    if (p.holeOpen != kNpos) {
        std::string shell;
        shell.reserve(p.holeOpen + 2 - p.begin + p.end - p.holeClose);
        shell.append(t.substr(p.begin, p.holeOpen + 1 - p.begin));
        shell.append(t.substr(p.holeClose, p.end - p.holeClose));
        ok = parseJsonText(shell, j, bad, kMaxJsonDepth - p.depth);
        // The array held out must be the one that counts: a second member of the same name
        // would win in a whole parse.
        if (ok) {
            const auto it = j.is_object() ? j.find(p.key) : j.end();
            ok = it != j.end() && it->is_array() && it->empty();
            if (ok) it->get_ref<Json::array_t&>().reserve(p.elements);
        }
    } else {
        ok = parseJsonText(t.substr(p.begin, p.end - p.begin), j, bad, kMaxJsonDepth - p.depth);
    }
    if (!ok) return false;
    if (p.into) {
        p.into->push_back(std::move(j));
        p.value = &p.into->back();   // its array was reserved whole: nothing moves it
    } else {
        scene_->doc = std::move(j);
        p.value = &scene_->doc;
    }
    if (p.holeOpen != kNpos) {
        Json* arr = &(*p.value)[p.key];
        for (size_t i = pieces_.size() - p.elements; i < pieces_.size(); ++i) pieces_[i].into = arr;
    }
    pieces_[index] = p;
    bytesDone_ += p.holeOpen != kNpos ? (p.holeOpen - p.begin) + (p.end - p.holeClose) : p.end - p.begin;
    return true;
}

void SceneParseJob::fallBack() {
    pieces_.clear();
    scene_.reset();
    finish(parseSceneText(text_, path_, error_));
}

void SceneParseJob::finish(std::shared_ptr<const ParsedScene> scene) {
    if (scene) cacheParse(path_, std::move(text_), scene);
    text_.clear();
    result_ = std::move(scene);
    fraction_ = 1.0f;
    phase_ = Phase::Done;
}

bool SceneParseJob::step(SliceClock::time_point deadline) {
    if (phase_ == Phase::Read && !read()) return true;
    // Parsing is most of the work; the checks are the last tenth.
    const auto share = [this] { return 0.9f * static_cast<float>(bytesDone_) / static_cast<float>(std::max<size_t>(1, text_.size())); };
    while (phase_ == Phase::Pieces) {
        if (nextPiece_ == pieces_.size()) {
            pieces_.clear();
            if (!checkSceneTop(scene_->doc, path_, error_)) {
                finish(nullptr);
                return true;
            }
            phase_ = Phase::Check;
            break;
        }
        if (!parsePiece(nextPiece_++)) {
            fallBack();
            return true;
        }
        fraction_ = share();
        if (SliceClock::now() >= deadline) return false;
    }
    const Json& objects = scene_->doc["objects"];
    while (phase_ == Phase::Check) {
        if (nextCheck_ == objects.size()) {
            finish(scene_);
            return true;
        }
        if (!checkObject(objects[nextCheck_++], checkPath_, path_, scene_->objectCount, error_)) {
            finish(nullptr);
            return true;
        }
        fraction_ = 0.9f + 0.1f * static_cast<float>(nextCheck_) / static_cast<float>(objects.size());
        if (SliceClock::now() >= deadline) return false;
    }
    return phase_ == Phase::Done;
}

// --- the build, whole or in slices -----------------------------------------------------------------

SceneBuildJob::SceneBuildJob(const ParsedScene& scene, int sceneId, std::function<void(float)> progress,
                             const std::atomic<bool>* cancelled)
    : scene_(scene), sceneId_(sceneId), progress_(std::move(progress)), cancelled_(cancelled), ctx_(std::make_unique<BuildContext>()) {
    ctx_->paths.reserve(scene.objectCount);
    pending_.reserve(scene.objectCount);
    total_ = std::max<size_t>(1, scene.objectCount);
    stack_.push_back(Frame{&scene.doc["objects"], 0, SceneObject(), 0});
}

SceneBuildJob::~SceneBuildJob() = default;

// Builds the next object in file order (parents before their children); false when none is left.
bool SceneBuildJob::buildNext() {
    while (!stack_.empty() && stack_.back().next == stack_.back().list->size()) stack_.pop_back();
    if (stack_.empty()) return false;
    Frame& f = stack_.back();
    const Json& o = (*f.list)[f.next++];
    const SceneObject parent = f.parent;
    World& w = World::instance();
    const std::string& name = o.find("name")->get_ref<const std::string&>();
    path_.resize(f.pathMark);
    path_ += '/';
    path_ += name;
    SceneObject obj = w.createObject(name, parent, sceneId_);
    ObjectData* d = w.data(obj);
    if (auto t = o.find("tag"); t != o.end()) d->tag = t->get_ref<const std::string&>();
    if (auto a = o.find("active"); a != o.end()) d->activeSelf = a->get<bool>();
    d->activeInHierarchy = false;
    d->localPosition = vec3Of(o, "position", Vec3(0.0f));
    d->localRotation = quatFromEulerDegrees(vec3Of(o, "rotation", Vec3(0.0f)));
    d->localScale = vec3Of(o, "scale", Vec3(1.0f));
    ctx_->paths.emplace(path_, obj);   // the first of equal sibling names wins, as in lookups
    if (auto cs = o.find("components"); cs != o.end()) {
        for (const Json& c : *cs) {
            const TypeInfo* t = TypeRegistry::instance().find(c.find("type")->get_ref<const std::string&>());
            Component* comp = w.addComponent(obj, t->create(), t);
            if (auto e = c.find("enabled"); e != c.end()) comp->setEnabled(e->get<bool>());
            pending_.push_back({comp, t, &c, obj});
        }
    }
    ++built_;
    if (progress_ && (built_ % 64 == 0 || built_ == total_)) progress_(static_cast<float>(built_) / static_cast<float>(total_));
    if (auto ch = o.find("children"); ch != o.end() && !ch->empty()) stack_.push_back(Frame{&*ch, 0, obj, path_.size()});
    return true;
}

// Fields second, so that references may point anywhere in the scene.
bool SceneBuildJob::setFields(size_t index) {
    const PendingFields& p = pending_[index];
    return forEachFieldValue(*p.desc, [&](const std::string& name, const Json& value, const std::string& where) {
        const FieldInfo* f = p.type->field(name);
        std::string why;
        if (f->load(p.component, value, *ctx_, why)) return true;
        error_ = scene_.file + ": " + p.object.path() + ": " + p.type->name + "." + where + ": " + why;
        return false;
    });
}

bool SceneBuildJob::step(SliceClock::time_point deadline) {
    if (finished_) return true;
    const bool unlimited = deadline == SliceClock::time_point::max();
    // The clock is read every few objects: one object takes microseconds.
    for (int n = 1; !objectsDone_; ++n) {
        // Checked per object, not per root: a scene may be one root over thousands of objects.
        if (cancelled_ && cancelled_->load(std::memory_order_relaxed)) {
            error_ = scene_.file + ": load cancelled";
            ok_ = false;
            finished_ = true;
            return true;
        }
        if (!buildNext()) {
            objectsDone_ = true;
            break;
        }
        if (!unlimited && n % 8 == 0 && SliceClock::now() >= deadline) return false;
    }
    for (int n = 1; nextFields_ < pending_.size(); ++n) {
        if (!setFields(nextFields_++)) {
            ok_ = false;
            finished_ = true;
            return true;
        }
        if (!unlimited && n % 16 == 0 && nextFields_ < pending_.size() && SliceClock::now() >= deadline) return false;
    }
    finished_ = true;
    return true;
}

} // namespace ll
