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

class BuildContext : public LoadContext {
public:
    std::unordered_map<std::string, SceneObject> paths;
    SceneObject resolve(const std::string& path) const override {
        auto it = paths.find(path);
        return it == paths.end() ? SceneObject() : it->second;
    }
};

struct Pending {
    Component* component;
    const TypeInfo* type;
    const Json* desc;
    SceneObject object;   // its path is only composed for an error
};

Vec3 vec3Of(const Json& o, const char* key, Vec3 def) {
    const auto v = o.find(key);
    if (v == o.end()) return def;
    return Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
}

// `path` is the parent's path on entry (appended to and restored).
void buildObject(const Json& o, SceneObject parent, int sceneId, std::string& path, BuildContext& ctx, std::vector<Pending>& pending,
                 size_t& built, size_t total, const std::function<void(float)>& progress, const std::atomic<bool>* cancelled) {
    // Checked per object, not per root: a scene may be one root over thousands of objects.
    if (cancelled && cancelled->load(std::memory_order_relaxed)) return;
    World& w = World::instance();
    const std::string& name = o.find("name")->get_ref<const std::string&>();
    const size_t mark = path.size();
    path += '/';
    path += name;
    SceneObject obj = w.createObject(name, parent, sceneId);
    ObjectData* d = w.data(obj);
    if (auto t = o.find("tag"); t != o.end()) d->tag = t->get_ref<const std::string&>();
    if (auto a = o.find("active"); a != o.end()) d->activeSelf = a->get<bool>();
    d->activeInHierarchy = false;
    d->localPosition = vec3Of(o, "position", Vec3(0.0f));
    d->localRotation = quatFromEulerDegrees(vec3Of(o, "rotation", Vec3(0.0f)));
    d->localScale = vec3Of(o, "scale", Vec3(1.0f));
    ctx.paths.emplace(path, obj);   // the first of equal sibling names wins, as in lookups
    if (auto cs = o.find("components"); cs != o.end()) {
        for (const Json& c : *cs) {
            const TypeInfo* t = TypeRegistry::instance().find(c.find("type")->get_ref<const std::string&>());
            Component* comp = w.addComponent(obj, t->create(), t);
            if (auto e = c.find("enabled"); e != c.end()) comp->setEnabled(e->get<bool>());
            pending.push_back({comp, t, &c, obj});
        }
    }
    ++built;
    if (progress && (built % 64 == 0 || built == total)) progress(static_cast<float>(built) / static_cast<float>(total));
    if (auto ch = o.find("children"); ch != o.end())
        for (const Json& c : *ch) buildObject(c, obj, sceneId, path, ctx, pending, built, total, progress, cancelled);
    path.resize(mark);
}

} // namespace

std::shared_ptr<const ParsedScene> parseSceneText(const std::string& text, const std::string& file, std::string& error) {
    auto scene = std::make_shared<ParsedScene>();
    scene->file = file;
    JsonTextError bad;
    if (!parseJsonText(text, scene->doc, bad)) {
        error = file + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": " + bad.message;
        return nullptr;
    }
    if (!scene->doc.is_object() || !scene->doc.contains("objects") || !scene->doc["objects"].is_array()) {
        error = file + ": a scene file must be a JSON object with an \"objects\" array";
        return nullptr;
    }
    for (auto it = scene->doc.begin(); it != scene->doc.end(); ++it) {
        if (it.key() != "objects" && it.key() != "comment" && it.key() != "scene") {
            error = file + ": unknown key \"" + it.key() + "\" at the top of the scene";
            return nullptr;
        }
    }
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

std::shared_ptr<const ParsedScene> parseSceneFile(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = path + ": cannot read the scene file (" + (ec ? ec.message() : std::string("no such file")) + ")";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the scene file";
        return nullptr;
    }
    std::string text;
    {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = std::move(ss).str();
    }
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.text == text) return it->second.scene;
    }
    auto scene = parseSceneText(text, path, error);
    if (!scene) return nullptr;
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = CacheEntry{std::move(text), scene};
    return scene;
}

bool buildScene(const ParsedScene& scene, int sceneId, std::string& error, const std::function<void(float)>& progress,
                const std::atomic<bool>* cancelled) {
    BuildContext ctx;
    ctx.paths.reserve(scene.objectCount);
    std::vector<Pending> pending;
    pending.reserve(scene.objectCount);
    size_t built = 0;
    const size_t total = std::max<size_t>(1, scene.objectCount);
    std::string path;
    for (const Json& o : scene.doc["objects"]) buildObject(o, SceneObject(), sceneId, path, ctx, pending, built, total, progress, cancelled);
    if (cancelled && cancelled->load()) {
        error = scene.file + ": load cancelled";
        return false;
    }
    // Fields second, so that references may point anywhere in the scene.
    for (const Pending& p : pending) {
        const bool ok = forEachFieldValue(*p.desc, [&](const std::string& name, const Json& value, const std::string& where) {
            const FieldInfo* f = p.type->field(name);
            std::string why;
            if (f->load(p.component, value, ctx, why)) return true;
            error = scene.file + ": " + p.object.path() + ": " + p.type->name + "." + where + ": " + why;
            return false;
        });
        if (!ok) return false;
    }
    return true;
}

} // namespace ll
