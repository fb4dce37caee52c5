/*
 * Turns a scene file's binding object into a checked ButtonBinding, writes it back to JSON and
 * runs it. Loading resolves the path, the type and the method in turn, hands the argument to
 * bindArgument, and fills the result only when all of that has passed. A binding keeps the object
 * and two names, not a component pointer, so invoke looks the component and method up again on
 * each call. callOnObject is a separate route: it takes an already converted Value and calls by
 * method name across an object's components.
 */
#include "platform/ui/binding.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/value.h"
#include "platform/core/world.h"
#include "platform/host/log.h"

namespace ll {
namespace ui {

namespace {
const char* kindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer argument";
        case ArgKind::Float: return "a number argument";
        case ArgKind::String: return "a text argument";
    }
    return "?";
}
} // namespace

// Clears `out` first, so a refused argument leaves monostate behind. A JSON null counts as absent.
// Each error starts with "method ", a prefix that FieldTraits<ButtonBinding>::fromJson relies on
// and cuts off.
bool bindArgument(const MethodInfo& m, const Json* arg, Value& out, std::string& err) {
    out = std::monostate{};
    const bool given = arg && !arg->is_null();
    if (m.arg == ArgKind::None) {
        if (given) { err = "method " + m.name + " takes no argument"; return false; }
        return true;
    }
    if (!given) { err = "method " + m.name + " takes " + std::string(kindName(m.arg)) + " (\"arg\")"; return false; }
    switch (m.arg) {
        case ArgKind::Int:
            if (arg->is_number_integer()) { out = arg->get<int64_t>(); return true; }
            if (arg->is_number_float()) {
                const double d = arg->get<double>();
                // A whole number written with a fraction part is accepted: 3.0 binds 3, while 3.5
                // is refused. The magnitude test keeps the cast in range and also stops infinity,
                // which passes the floor test.
                if (std::floor(d) == d && std::fabs(d) < 2147483648.0) { out = static_cast<int64_t>(d); return true; }
            }
            break;
        case ArgKind::Float:
            // `f` is only a probe: a number that does not convert to float falls through to the
            // error, but the value stored is the double.
            if (float f = 0.0f; arg->is_number() && doubleToFloat(arg->get<double>(), f)) { out = arg->get<double>(); return true; }
            break;
        case ArgKind::String:
            if (arg->is_string()) { out = arg->get<std::string>(); return true; }
            break;
        case ArgKind::None: break;
    }
    err = "method " + m.name + " takes " + std::string(kindName(m.arg)) + ", got " + arg->dump();
    return false;
}

Json argumentToJson(const Value& v) {
    if (std::holds_alternative<int64_t>(v)) return std::get<int64_t>(v);
    if (std::holds_alternative<double>(v)) return std::get<double>(v);
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    if (std::holds_alternative<bool>(v)) return std::get<bool>(v);
    return nullptr;
}

// Components whose type lacks the method are passed over silently, so a result of 0 is the only
// sign that nothing matched. Components added by a called method are not visited in this pass.
int callOnObject(SceneObject o, const std::string& type, const std::string& method, const Value& arg) {
    if (!o) return 0;
    // Copied: a called method may add or remove components.
    const std::vector<Component*> comps = o.components();
    // Handles are taken before the first call, because afterwards a pointer in `comps` may belong
    // to a component that is gone.
    std::vector<ComponentHandle> handles;
    handles.reserve(comps.size());
    for (Component* c : comps) handles.push_back(c->handle());
    int calls = 0;
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = World::instance().component(handles[i]);
        // The stored pointer is only compared, never followed; everything after goes through the
        // pointer the handle gave. A null lookup fails the comparison too, as the entries in
        // `comps` are not null.
        if (c != comps[i] || c->isDestroyed() || !c->type()) continue;
        if (!type.empty() && c->type()->name != type) continue;
        const MethodInfo* m = c->type()->method(method);
        if (!m) continue;
        m->call(c, arg);
        ++calls;
    }
    return calls;
}

} // namespace ui

std::string ButtonBinding::describe() const {
    std::string s = type + "." + method;
    if (!std::holds_alternative<std::monostate>(arg)) s += "(" + valueToString(arg) + ")";
    return s + " on " + (target ? target.path() : std::string("a destroyed object"));
}

// True means the method was called, not that it achieved anything. The lookup goes by type, so a
// component replaced by another of the same type still receives the call.
bool ButtonBinding::invoke(const std::string& where) const {
    const TypeInfo* t = TypeRegistry::instance().find(type);
    Component* c = (target && t) ? target.getComponent(*t) : nullptr;
    const MethodInfo* m = t ? t->method(method) : nullptr;
    if (!c || !m) {
        Log::error(where + ": binding " + type + "." + method + " has lost its target");
        return false;
    }
    m->call(c, arg);
    return true;
}

// On failure `out` keeps its old contents and `err` names the first check that failed.
bool FieldTraits<ButtonBinding>::fromJson(ButtonBinding& out, const Json& j, const LoadContext& ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected a binding {\"target\": PATH, \"type\": TYPE, \"method\": NAME}";
        return false;
    }
    // Unknown keys are errors, so a misspelt "arg" is reported instead of being ignored. A
    // "comment" is accepted but not kept, so toJson does not write it back.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "type" && k != "method" && k != "arg" && k != "comment") {
            err = "unknown key \"" + k + "\" in a binding";
            return false;
        }
    }
    for (const char* k : {"target", "type", "method"}) {
        if (!j.contains(k) || !j[k].is_string() || j[k].get<std::string>().empty()) {
            err = std::string("binding without a \"") + k + "\" text";
            return false;
        }
    }
    const std::string path = j["target"].get<std::string>();
    const std::string type = j["type"].get<std::string>();
    const std::string method = j["method"].get<std::string>();
    SceneObject target = ctx.resolve(path);
    if (!target) { err = "no object at path " + path; return false; }
    const TypeInfo* t = TypeRegistry::instance().find(type);
    if (!t) { err = "unknown component type " + type; return false; }
    if (!target.getComponent(*t)) { err = "object " + path + " has no " + type; return false; }
    const MethodInfo* m = t->method(method);
    if (!m) { err = type + " has no method " + method; return false; }
    Value arg;
    // The key is tested first because operator[] on a const Json must not be used with a missing
    // key.
    if (!ui::bindArgument(*m, j.contains("arg") ? &j["arg"] : nullptr, arg, err)) {
        // Swaps the leading "method " for the type: "method startLevel takes an integer argument"
        // becomes "LevelLockManager.startLevel takes an integer argument".
        err = type + "." + err.substr(std::string("method ").size());
        return false;
    }
    out.target = target;
    out.type = type;
    out.method = method;
    out.arg = std::move(arg);
    return true;
}

void FieldTraits<ButtonBinding>::toJson(const ButtonBinding& v, Json& out) {
    Json j;
    // A target that no longer exists is written as null, which fromJson does not accept as a path.
    j["target"] = v.target ? Json(v.target.path()) : Json();
    j["type"] = v.type;
    j["method"] = v.method;
    if (!std::holds_alternative<std::monostate>(v.arg)) j["arg"] = ui::argumentToJson(v.arg);
    out = std::move(j);
}

} // namespace ll
