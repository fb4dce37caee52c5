#include "platform/core/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace ll {
namespace {

std::string lineColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

const char* const kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "components", "children", "comment"};

bool checkObject(const Json& o, const std::string& parentPath, const std::string& file, size_t& count, std::string& error) {
    const std::string where = file + ": " + (parentPath.empty() ? "/" : parentPath + "/");
    if (!o.is_object()) {
        error = where + "?: an object must be a JSON object";
        return false;
    }
    if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
        error = where + "?: object without a name";
        return false;
    }
    const std::string name = o["name"].get<std::string>();
    const std::string path = parentPath + "/" + name;
    if (name.find('/') != std::string::npos) {
        error = file + ": " + path + ": object names cannot contain '/'";
        return false;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || it.key() == k;
        if (!known) {
            error = file + ": " + path + ": unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    if (o.contains("tag") && !o["tag"].is_string()) { error = file + ": " + path + ": tag must be a text"; return false; }
    if (o.contains("active") && !o["active"].is_boolean()) { error = file + ": " + path + ": active must be true or false"; return false; }
    for (const char* k : {"position", "rotation", "scale"}) {
        if (!o.contains(k)) continue;
        const Json& v = o[k];
        bool ok = v.is_array() && v.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) ok = v[i].is_number();
        if (!ok) {
            error = file + ": " + path + ": " + k + " must be an array of 3 numbers";
            return false;
        }
    }
    if (o.contains("components")) {
        const Json& cs = o["components"];
        if (!cs.is_array()) { error = file + ": " + path + ": components must be an array"; return false; }
        for (size_t i = 0; i < cs.size(); ++i) {
            const Json& c = cs[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error = file + ": " + path + ": component " + std::to_string(i) + " has no type";
                return false;
            }
            const std::string type = c["type"].get<std::string>();
            const TypeInfo* t = TypeRegistry::instance().find(type);
            if (!t || !t->create) {
                error = file + ": " + path + ": unknown component type " + type;
                return false;
            }
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type" || it.key() == "comment") continue;
                if (it.key() == "enabled") {
                    if (!it.value().is_boolean()) { error = file + ": " + path + ": " + type + ".enabled: expected true or false"; return false; }
                    continue;
                }
                const FieldInfo* f = t->field(it.key());
                if (!f || !f->inScene || !f->load) {
                    error = file + ": " + path + ": " + type + "." + it.key() + ": unknown field";
                    return false;
                }
            }
        }
    }
    ++count;
    if (o.contains("children")) {
        const Json& ch = o["children"];
        if (!ch.is_array()) { error = file + ": " + path + ": children must be an array"; return false; }
        for (const Json& c : ch)
            if (!checkObject(c, path, file, count, error)) return false;
    }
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
    std::string path;
};

SceneObject buildObject(const Json& o, SceneObject parent, int sceneId, const std::string& parentPath, BuildContext& ctx,
                        std::vector<Pending>& pending, size_t& built, size_t total, const std::function<void(float)>& progress,
                        const std::atomic<bool>* cancelled) {
    // Checked per object, not per root: a scene may be one root over thousands of objects.
    if (cancelled && cancelled->load(std::memory_order_relaxed)) return SceneObject();
    World& w = World::instance();
    const std::string name = o["name"].get<std::string>();
    const std::string path = parentPath + "/" + name;
    SceneObject obj = w.createObject(name, parent, sceneId);
    ObjectData* d = w.data(obj);
    if (o.contains("tag")) d->tag = o["tag"].get<std::string>();
    if (o.contains("active")) d->activeSelf = o["active"].get<bool>();
    d->activeInHierarchy = false;
    auto vec = [&](const char* k, Vec3 def) {
        if (!o.contains(k)) return def;
        const Json& v = o[k];
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    };
    d->localPosition = vec("position", Vec3(0.0f));
    d->localRotation = quatFromEulerDegrees(vec("rotation", Vec3(0.0f)));
    d->localScale = vec("scale", Vec3(1.0f));
    ctx.paths.emplace(path, obj);   // the first of equal sibling names wins, as in lookups
    if (o.contains("components")) {
        for (const Json& c : o["components"]) {
            const TypeInfo* t = TypeRegistry::instance().find(c["type"].get<std::string>());
            Component* comp = w.addComponent(obj, t->create(), t);
            if (c.contains("enabled")) comp->setEnabled(c["enabled"].get<bool>());
            pending.push_back({comp, t, &c, path});
        }
    }
    ++built;
    if (progress && (built % 64 == 0 || built == total)) progress(static_cast<float>(built) / static_cast<float>(total));
    if (o.contains("children"))
        for (const Json& c : o["children"]) buildObject(c, obj, sceneId, path, ctx, pending, built, total, progress, cancelled);
    return obj;
}

} // namespace

std::shared_ptr<const ParsedScene> parseSceneText(const std::string& text, const std::string& file, std::string& error) {
    auto scene = std::make_shared<ParsedScene>();
    scene->file = file;
    try {
        scene->doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string msg = e.what();
        const size_t p = msg.find("parse error");
        if (p != std::string::npos) msg = msg.substr(p);
        error = file + ":" + lineColumn(text, e.byte) + ": syntax error: " + msg;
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
    for (const Json& o : scene->doc["objects"])
        if (!checkObject(o, "", file, scene->objectCount, error)) return nullptr;
    return scene;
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
    std::vector<Pending> pending;
    pending.reserve(scene.objectCount);
    size_t built = 0;
    const size_t total = std::max<size_t>(1, scene.objectCount);
    for (const Json& o : scene.doc["objects"]) buildObject(o, SceneObject(), sceneId, "", ctx, pending, built, total, progress, cancelled);
    if (cancelled && cancelled->load()) {
        error = scene.file + ": load cancelled";
        return false;
    }
    // Fields second, so that references may point anywhere in the scene.
    for (const Pending& p : pending) {
        for (auto it = p.desc->begin(); it != p.desc->end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled" || it.key() == "comment") continue;
            const FieldInfo* f = p.type->field(it.key());
            std::string why;
            if (!f->load(p.component, it.value(), ctx, why)) {
                error = scene.file + ": " + p.path + ": " + p.type->name + "." + it.key() + ": " + why;
                return false;
            }
        }
    }
    return true;
}

} // namespace ll
