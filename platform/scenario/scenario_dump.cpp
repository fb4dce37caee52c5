/*
 * Builds ordered JSON snapshots of scene objects and static fields, and prints them as indented
 * text. dumpWorld() calls dumpObject() for each root, which recurses through the children and
 * reads component fields through their reflection save functions. Field values pass through
 * ordered(), so floats are rounded the same way everywhere before formatDump() lays the tree out.
 */
#include "platform/scenario/scenario_dump.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/reflection.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace ll::scenario {
namespace {

// Numbers as a float shows them (0.2, not 0.200000003), and no negative zero.
DumpJson num(double d) {
    // Negative zero compares equal to 0.0 and leaves here as plain zero. Other values keep seven
    // significant digits, so 1234567.8 becomes 1234568.
    if (d == 0.0) return 0.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    return std::strtod(buf, nullptr);
}

DumpJson vec(const Vec3& v) { return DumpJson::array({num(v.x), num(v.y), num(v.z)}); }

DumpJson ordered(const Json& j) {
    if (j.is_object()) {
        DumpJson o = DumpJson::object();
        for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = ordered(it.value());
        return o;
    }
    if (j.is_array()) {
        DumpJson a = DumpJson::array();
        for (const Json& e : j) a.push_back(ordered(e));
        return a;
    }
    if (j.is_number_float()) return num(j.get<double>());
    // Strings, integers, booleans and null cross between the two JSON types by way of their text.
    return DumpJson::parse(j.dump());
}

DumpJson dumpComponent(const Component* c) {
    DumpJson j = DumpJson::object();
    j["component"] = c->typeName();
    j["enabled"] = c->enabled();
    if (const TypeInfo* t = c->type()) {
        for (const FieldInfo& f : t->fields) {
            // Static fields belong to no single component; dumpWorld() lists them under "values".
            if (f.isStatic || !f.save) continue;
            j[f.name] = ordered(f.save(c));
        }
    }
    return j;
}

bool isScalarList(const DumpJson& j) {
    // Nine elements, or one nested array or object, put the list on several lines.
    if (!j.is_array() || j.size() > 8) return false;
    for (const DumpJson& e : j)
        if (e.is_structured()) return false;
    return true;
}

// Writes no indentation before its first character, because the caller has already placed the key
// or the padding. At indent 1 the members get four spaces and the closing bracket two.
void format(const DumpJson& j, int indent, std::string& out) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            out += inner + DumpJson(it.key()).dump() + ": ";
            format(it.value(), indent + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !j.empty() && !isScalarList(j)) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += inner;
            format(j[i], indent + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (j.is_array()) {
        // Empty arrays also end up here and print as "[]"; empty objects fall through to dump()
        // below.
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
        out += "]";
    } else {
        out += j.dump();
    }
}

} // namespace

DumpJson dumpObject(SceneObject o) {
    DumpJson j = DumpJson::object();
    // A null handle gives an empty object and not an error.
    if (!o) return j;
    j["name"] = o.name();
    j["path"] = o.path();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    j["shown"] = o.activeInHierarchy();
    if (o.survivesLoads()) j["survivesLoads"] = true;
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.localPosition());
    j["rotation"] = vec(o.eulerAngles());
    DumpJson comps = DumpJson::array();
    for (const Component* c : o.components())
        if (!c->isDestroyed()) comps.push_back(dumpComponent(c));
    j["components"] = std::move(comps);
    DumpJson children = DumpJson::array();
    for (int i = 0; i < o.childCount(); ++i) children.push_back(dumpObject(o.child(i)));
    j["children"] = std::move(children);
    return j;
}

DumpJson dumpWorld() {
    DumpJson j = DumpJson::object();
    const SceneRecord* r = World::instance().currentScene();
    // A current record with neither a build index nor a file counts as no scene, which is written
    // as null and -1.
    const bool loaded = r && (r->buildIndex >= 0 || !r->file.empty());
    j["scene"] = loaded ? DumpJson(r->name) : DumpJson();
    j["buildIndex"] = loaded ? r->buildIndex : -1;
    DumpJson objects = DumpJson::array();
    DumpJson surviving = DumpJson::array();
    for (SceneObject root : World::instance().roots())
        (root.survivesLoads() ? surviving : objects).push_back(dumpObject(root));
    j["objects"] = std::move(objects);
    j["surviving"] = std::move(surviving);
    DumpJson values = DumpJson::object();
    // Static fields have no owner, hence the null component passed to save; the type name in the
    // key keeps equal field names of different types apart.
    for (const TypeInfo* t : TypeRegistry::instance().all())
        for (const FieldInfo& f : t->fields)
            if (f.isStatic && f.save) values[t->name + "." + f.name] = ordered(f.save(nullptr));
    j["values"] = std::move(values);
    return j;
}

std::string formatDump(const DumpJson& j) {
    std::string out;
    format(j, 0, out);
    return out;
}

} // namespace ll::scenario
